// Copying a tree of 2,000 small files and one file of 200 MB: the file handler against cp -r.
#include "FileHandler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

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

void Copy_Ours(benchmark::State& state)
{
    const QString source = MakeSource(state.range(0) == 0);
    const QString target = Root().path() + QStringLiteral("/ours");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        if (!Harbrix::FileHandler::GetInstance()->copy(source, target, nullptr)) state.SkipWithError("copy failed");
    }
}

void Copy_Peer(benchmark::State& state)
{
    const QString source = MakeSource(state.range(0) == 0);
    const QString target = Root().path() + QStringLiteral("/peer");
    const QByteArray command = "cp -r '" + QFile::encodeName(source) + "' '" + QFile::encodeName(target) + "'";
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        if (std::system(command.constData()) != 0) state.SkipWithError("cp failed");
    }
}

// 0: the tree of small files; 1: the one large file.
BENCHMARK(Copy_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Copy_Peer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
