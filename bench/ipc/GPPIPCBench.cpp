// The printer-processor channel against a live stand-in printer processor (a second process that
// polls every 50 ms): the hand-off of a print job from SendToPrinterProcessors to "taken", and the
// whole send-print-job process, framework start-up and the Parcelon look-up included; and the
// channel's own part of the hand-off, a message sent to the processor that is known already. Each
// reports the median and the worst of its runs, wall time and CPU time (the sender's own; for a
// process, what it used). The peers: the same bytes through a pipe to a blocking reader (the floor
// of a hand-off between two processes), and a process that does nothing (the floor of a process).
#include "GPPIPCManager.h"
#include "GPPIPCSupportLayer.h"
#include "GPathName.h"
#include "GPrinterJob.h"
#include "GPrinterProcessorRegistry.h"
#include "PSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int cSends = 100;
constexpr int cProcesses = 20;

std::string Scratch()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/ipc-bench-" + std::to_string(::getpid());
        std::filesystem::create_directories(path);
        // Named objects, a stand-in root (registry, preferences) and a temporary folder of this run
        // alone, inherited by the processes it starts: what others left in the machine's
        // temporary folder never weighs on a start-up.
        ::setenv("W32_OBJECTS", (path + "/objects").c_str(), 1);
        ::setenv("W32_ROOT", (path + "/root").c_str(), 1);
        ::setenv("TMPDIR", (path + "/tmp").c_str(), 1);
        std::filesystem::create_directories(path + "/root/c/Windows");
        std::filesystem::create_directories(path + "/tmp");
        return path;
    }();
    return folder;
}

std::string OnDriveZ(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

pid_t Spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : 0;
}

/// The exit code; `cpuMilliseconds` gets the user and system time the process used.
int Wait(pid_t pid, double* cpuMilliseconds = nullptr)
{
    int status = 0;
    struct rusage usage = {};
    ::wait4(pid, &status, 0, &usage);
    if (cpuMilliseconds)
        *cpuMilliseconds = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// This process's CPU time so far.
double ProcessCpuMilliseconds()
{
    struct timespec now = {};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

/// The stand-in printer processor for the whole run.
class StandIn
{
public:
    StandIn() : mFolder(Scratch() + "/processor")
    {
        std::filesystem::create_directories(mFolder);
        mPid = Spawn({G_PRINTER_PROCESSOR_PATH, OnDriveZ(mFolder)});
        struct stat info;
        for (int i = 0; i < 500 && ::stat((mFolder + "/ready.txt").c_str(), &info) != 0; ++i) PSystem::MilliSleep(20);
    }
    pid_t GetProcessID() const { return mPid; }

    ~StandIn()
    {
        std::fclose(std::fopen((mFolder + "/stop").c_str(), "w"));
        Wait(mPid);
        std::filesystem::remove_all(Scratch());
    }

private:
    std::string mFolder;
    pid_t mPid = 0;
};

StandIn& TheStandIn()
{
    static StandIn standIn;
    return standIn;
}

std::string SamplePdf()
{
    const std::string path = Scratch() + "/sample.pdf";
    std::fclose(std::fopen(path.c_str(), "w"));
    return path;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(benchmark::State& state, const std::vector<double>& milliseconds, const std::vector<double>& cpu = {})
{
    state.counters["median_ms"] = Median(milliseconds);
    state.counters["worst_ms"] = *std::max_element(milliseconds.begin(), milliseconds.end());
    if (!cpu.empty()) state.counters["cpu_median_ms"] = Median(cpu);
}

double Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_PrintJobHandOff_Ours(benchmark::State& state)
{
    TheStandIn();
    GPPIPCSupportLayer::Initialize();
    GPathName pdf;
    pdf.SetNativePathString(GString(OnDriveZ(SamplePdf()).c_str()));
    const GPrinterJob job(GString("bench"), pdf, GString("Parcelon"), GString("10987"), 1);
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        if (!job.SendToPrinterProcessors()) state.SkipWithError("the printer processor did not take the job");
        times.push_back(Since(start));
        cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
        state.SetIterationTime(times.back() / 1000);
    }
    GPPIPCSupportLayer::Finalize();
    Report(state, times, cpu);
}
void BM_ChannelSend_Ours(benchmark::State& state)
{
    const int32_t processor = static_cast<int32_t>(TheStandIn().GetProcessID());
    GPPIPCSupportLayer::Initialize();
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        if (!GPPIPCManager::GetInstance()->Send(processor, 146, GBuffer("x")))
            state.SkipWithError("the printer processor did not take the message");
        times.push_back(Since(start));
        cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
        state.SetIterationTime(times.back() / 1000);
    }
    GPPIPCSupportLayer::Finalize();
    Report(state, times, cpu);
}
BENCHMARK(BM_ChannelSend_Ours)->Iterations(cSends)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK(BM_PrintJobHandOff_Ours)->Iterations(cSends)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PrintJobHandOff_Peer(benchmark::State& state)
{
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) return state.SkipWithError("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        char buffer[4096];
        for (ssize_t n; (n = ::read(toChild[0], buffer, sizeof buffer)) > 0;) ::write(fromChild[1], "t", 1);
        ::_exit(0);
    }
    ::close(toChild[0]);
    ::close(fromChild[1]);
    const std::string text(300, 'j');
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuMilliseconds();
        const Clock::time_point start = Clock::now();
        char taken = 0;
        ::write(toChild[1], text.data(), text.size());
        ::read(fromChild[0], &taken, 1);
        times.push_back(Since(start));
        cpu.push_back(ProcessCpuMilliseconds() - cpuStart);
        state.SetIterationTime(times.back() / 1000);
    }
    ::close(toChild[1]);
    ::close(fromChild[0]);
    Wait(child);
    Report(state, times, cpu);
}
BENCHMARK(BM_PrintJobHandOff_Peer)->Iterations(cSends)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SendPrintJobProcess_Ours(benchmark::State& state)
{
    TheStandIn();
    const std::string pdf = OnDriveZ(SamplePdf());
    {
        // The tool looks the Parcelon up in the registry, as it must be installed.
        const GPPIPCSupportLayer::Scope framework;
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        if (!GPrinterProcessorRegistry().Get(GString("Bench Press"), entry))
            GPrinterProcessorRegistry().Add(GString("Bench Press"), entry);
    }
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t pid = Spawn({G_SEND_PRINT_JOB_PATH, pdf, "Bench Press"});
        double used = 0;
        if (pid == 0 || Wait(pid, &used) != 0) state.SkipWithError("send-print-job failed");
        times.push_back(Since(start));
        cpu.push_back(used);
        state.SetIterationTime(times.back() / 1000);
    }
    Report(state, times, cpu);
}
BENCHMARK(BM_SendPrintJobProcess_Ours)->Iterations(cProcesses)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SendPrintJobProcess_Peer(benchmark::State& state)
{
    std::vector<double> times, cpu;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        double used = 0;
        Wait(Spawn({"/bin/true"}), &used);
        times.push_back(Since(start));
        cpu.push_back(used);
        state.SetIterationTime(times.back() / 1000);
    }
    Report(state, times, cpu);
}
BENCHMARK(BM_SendPrintJobProcess_Peer)->Iterations(cProcesses)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
