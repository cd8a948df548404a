// Copying a tree of 2,000 small files and one file of 200 MB: a process that copies through the
// file handler (qtfile-copy) against cp -r, each started the same way and timed as a whole
// process. Both read a source that stays in the page cache, and the target of the previous
// iteration is removed outside the timing, so each side starts from the same state.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace {

QTemporaryDir& Root()
{
    static QTemporaryDir root;
    return root;
}

QString MakeSource(bool small)
{
    const QString source = Root().path() + (small ? QStringLiteral("/small") : QStringLiteral("/large"));
    if (QFileInfo::exists(source)) return source;
    QDir().mkpath(source);
    if (small) {
        const QByteArray content(2000, 'x');
        for (int folder = 0; folder < 20; ++folder) {
            const QString sub = source + QStringLiteral("/f%1").arg(folder);
            QDir().mkpath(sub);
            for (int file = 0; file < 100; ++file) {
                QFile out(sub + QStringLiteral("/%1.dat").arg(file));
                out.open(QIODevice::WriteOnly);
                out.write(content);
            }
        }
    } else {
        QFile out(source + QStringLiteral("/big.dat"));
        out.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 31 + (i >> 9));
        for (int i = 0; i < 200; ++i) out.write(block);
    }
    return source;
}

// Runs the program to its end, with no shell between, and adds the processor time it took (its
// own and the kernel's on its behalf) to `seconds`; true when it exited with 0.
bool Run(std::vector<QByteArray> arguments, double& seconds)
{
    std::vector<char*> argv;
    for (QByteArray& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    struct rusage usage {};
    if (::wait4(child, &status, 0, &usage) != child) return false;
    seconds += usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void Copy(benchmark::State& state, bool small, bool ours)
{
    const QByteArray source = QFile::encodeName(MakeSource(small));
    const QString target = Root().path() + (ours ? QStringLiteral("/ours") : QStringLiteral("/peer"));
    const QByteArray targetName = QFile::encodeName(target);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        const bool copied = ours ? Run({G_QTFILE_COPY_PATH, source, targetName}, seconds)
                                 : Run({"cp", "-r", source, targetName}, seconds);
        if (!copied) state.SkipWithError("copy failed");
    }
    // The copying process's processor time, less disturbed by other work on the machine than the
    // wall time.
    state.counters["process_cpu_ms"] = benchmark::Counter(seconds * 1000, benchmark::Counter::kAvgIterations);
}

void BM_CopyTree_Ours(benchmark::State& state) { Copy(state, true, true); }
void BM_CopyTree_Peer(benchmark::State& state) { Copy(state, true, false); }
void BM_CopyLarge_Ours(benchmark::State& state) { Copy(state, false, true); }
void BM_CopyLarge_Peer(benchmark::State& state) { Copy(state, false, false); }

BENCHMARK(BM_CopyTree_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyTree_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyLarge_Ours)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CopyLarge_Peer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
