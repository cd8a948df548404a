// The export of a 200-page document: the save-as action from signal 106 to the written PDF
// (package check, the host command's set-up, page selection, font check and the host's run),
// against the host's PDF export command alone, loaded and run through the SDK with the same
// settings, pages and output. The difference is the plug-in's own share of an export.
#include "GDPTSaveAsProperties.h"
#include "GFileSystem.h"
#include "GIDCSPSaveAsAction.h"
#include "GPPIPCSupportLayer.h"
#include "GParcelonPackage.h"
#include "GPreferences.h"
#include "GPrefMemoryModule.h"
#include "GPrinterProcessorRegistry.h"
#include "GStringSupport.h"
#include "GUTF8Encoding.h"
#include "ZipArchiver.h"

#include "CmdUtils.h"
#include "IDocument.h"
#include "IPDFExportPrefs.h"
#include "StandInHost.h"
#include "UtilsBoss.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t cPages = 200;
const char* const cPassword = "bench-password";
const char* const cJobOptions = "%StandInPDFJobOptions 1\nMarkWeight=0.5\n";

std::string Scratch()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/export-bench-" + std::to_string(::getpid());
        // A stand-in root and named objects of this run alone.
        std::filesystem::create_directories(path + "/root/c/Windows");
        ::setenv("W32_ROOT", (path + "/root").c_str(), 1);
        ::setenv("W32_OBJECTS", (path + "/objects").c_str(), 1);
        return path;
    }();
    return folder;
}

GString U8(const std::string& s)
{
    return GString(reinterpret_cast<const unsigned char*>(s.data()), static_cast<int32_t>(s.size()),
                   GUTF8Encoding::GetInstance(), true);
}

std::string OnDriveZ(std::string path)
{
    for (char& c : path)
        if (c == '/') c = '\\';
    return "Z:" + path;
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) throw std::runtime_error("cannot write " + path);
    file.write(bytes.data(), qint64(bytes.size()));
}

/// The framework, the host with the 200-page document, and a Parcelon whose package holds the
/// job options and adjustments with the bleeds of the peer below.
class Setting
{
public:
    Setting()
    {
        const std::string scratch = Scratch();
        GPPIPCSupportLayer::Initialize();
        GPreferences::SetPrefModule(GPreferences::cMemoryModule, new GPrefMemoryModule, true);
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString(cPassword)));
        const std::string prefs = "#BEGINPREFS\r\n\r\n\"PluginSettings\"\r\n#BEGINDICT\r\n"
                                  "\"BleedChoice\" \"BleedValueSet\"\r\n\"BleedTopValue\" \"9\"\r\n"
                                  "\"BleedBottomValue\" \"9\"\r\n\"BleedInsideValue\" \"9\"\r\n"
                                  "\"BleedOutsideValue\" \"9\"\r\n#ENDDICT\r\n\r\n#ENDPREFS\r\n";
        WriteFile(scratch + "/Project.prefs", prefs);
        mJobOptions = scratch + "/Press.joboptions";
        WriteFile(mJobOptions, cJobOptions);
        const QString package = QString::fromStdString(scratch + "/bench.pkg");
        Harbrix::ZipArchiver writer(package);
        writer.StartWriting(false, QString::fromLatin1(cPassword), 6);
        writer.AddFileWithFolders(QString::fromStdString(scratch + "/Project.prefs"), "Project/Project.prefs");
        writer.AddFileWithFolders(QString::fromStdString(mJobOptions), "PrinterFiles/Press.joboptions");
        if (!writer.FinishWriting()) throw std::runtime_error("the package was not written");
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = true;
        entry.mContextFilePath.SetNativePathString(U8("Z:" + package.toStdString()));
        GPrinterProcessorRegistry().Add("Bench", entry);

        mHost = std::make_unique<standin::StandInHost>();
        standin::DocumentDescription d;
        d.name = "Brochure.indd";
        d.pageCount = cPages;
        d.width = 595;
        d.height = 842;
        d.fonts = {{"Minion Pro", false}, {"Myriad Pro", false}};
        mHost->OpenDocument(d);
        mProperties = std::make_unique<GDPTSaveAsProperties>("Bench");
        mAction = std::make_unique<GIDCSPSaveAsAction>();
    }
    ~Setting()
    {
        // The export's own folder in the user's temporary folder.
        GPathName exports;
        GetUserTempFolder(exports);
        exports /= GPathName("Bench");
        GFileSystem::TryToRemoveFolder(exports, 1 | 2 | 8, 2 | 8);
        mAction.reset();
        mProperties.reset();
        mHost.reset();
        RemoveParcelonFolders();
        GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
        GPreferences::RemovePrefModule(GPreferences::cMemoryModule);
        GPPIPCSupportLayer::Finalize();
        std::filesystem::remove_all(Scratch());
    }

    std::string mJobOptions;
    std::unique_ptr<standin::StandInHost> mHost;
    std::unique_ptr<GDPTSaveAsProperties> mProperties;
    std::unique_ptr<GIDCSPSaveAsAction> mAction;
};

Setting* sSetting = nullptr;

Setting& GetSetting() { return *sSetting; }

/// The action from signal 106 to the written PDF; false when the export failed.
bool ExportOurs(Setting& setting)
{
    setting.mAction->Receive(106, *setting.mProperties);
    return setting.mAction->GetErrorID() == 0 && !setting.mAction->GetOutputPath().IsEmpty();
}

/// The same name again next time. Not timed: the peer's file goes the same way.
void RemoveOurs(Setting& setting)
{
    GFileSystem::RemoveFile(setting.mAction->GetOutputPath());
}

/// The host's command alone, loaded through the SDK as the action loads it: the same job
/// options, bleeds, mark weight, pages and a new output file of the same size.
class Peer
{
public:
    Peer()
        : mJobOptions(PMString(OnDriveZ(GetSetting().mJobOptions).c_str())),
          mOutputPath(Scratch() + "/peer.pdf"), mOutput(PMString(OnDriveZ(mOutputPath).c_str()))
    {
    }

    bool Export()
    {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCommandClass));
        InterfacePtr<IPDFExportPrefs> prefs(command.get(), IPDFExportPrefs::kDefaultIID);
        prefs->LoadJobOptions(mJobOptions);
        prefs->SetUseDocumentBleed(0);
        for (auto set : {&IPDFExportPrefs::SetBleedTop, &IPDFExportPrefs::SetBleedInside,
                         &IPDFExportPrefs::SetBleedOutside, &IPDFExportPrefs::SetBleedBottom})
            (prefs.get()->*set)(9);
        prefs->SetMarkWeight(0.25);
        InterfacePtr<ISysFileData>(command.get(), ISysFileData::kDefaultIID)->Set(mOutput);
        InterfacePtr<ILayoutUtils> layout(UtilsBoss::QueryUtils<ILayoutUtils>());
        IDocument* document = layout->GetFrontDocument();
        InterfacePtr<IPageList> pages(document, IPageList::kDefaultIID);
        UIDList list(GetDataBase(document));
        for (int32 i = 0; i < pages->GetPageCount(); ++i) list.Append(pages->GetNthPageUID(i));
        InterfacePtr<IOutputPages> selection(command.get(), IOutputPages::kDefaultIID);
        selection->InitializeFrom(list, prefs->GetExportSpreads() == 1);
        PMString name;
        document->GetName(name);
        selection->SetName(name);
        return CmdUtils::ProcessCommand(command.get()) == kSuccess;
    }
    /// A new file each time, as the action's: overwriting would time the old file's truncation.
    void Remove() { std::filesystem::remove(mOutputPath); }

private:
    const IDFile mJobOptions;
    const std::string mOutputPath;
    const IDFile mOutput;
};

double LoadAverage()
{
    std::ifstream file("/proc/loadavg");
    double load = -1;
    file >> load;
    return load;
}

void BM_ExportPDF_Ours(benchmark::State& state)
{
    Setting& setting = GetSetting();
    for (auto _ : state) {
        const bool exported = ExportOurs(setting);
        state.PauseTiming();
        if (!exported) {
            state.SkipWithError("the export failed");
            break;
        }
        RemoveOurs(setting);
        state.ResumeTiming();
    }
    state.counters["pages"] = cPages;
    state.counters["load"] = LoadAverage();
}

void BM_ExportPDF_Peer(benchmark::State& state)
{
    Peer peer;
    for (auto _ : state) {
        const bool exported = peer.Export();
        state.PauseTiming();
        if (!exported) {
            state.SkipWithError("the host's command failed");
            break;
        }
        peer.Remove();
        state.ResumeTiming();
    }
    state.counters["pages"] = cPages;
    state.counters["load"] = LoadAverage();
}

struct Times
{
    double wall;
    double cpu;
};

Times Now()
{
    timespec cpu{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {std::chrono::duration<double>(wall).count(), double(cpu.tv_sec) + double(cpu.tv_nsec) * 1e-9};
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

/// Ours and the peer's in pairs, each pair in the other order than the last, so that a load that
/// comes and goes meets both alike: the plug-in's share is the median over the pairs of ours less
/// the peer's over the peer's, for wall and for CPU time. The first pairs warm up and are not
/// counted.
void BM_ExportPDF_Share(benchmark::State& state)
{
    constexpr int cWarmUpPairs = 5;
    Setting& setting = GetSetting();
    Peer peer;
    std::vector<double> oursWall, oursCpu, peerWall, peerCpu;
    const double loadBefore = LoadAverage();
    int pair = 0;
    for (auto _ : state) {
        double wall = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool ours = (turn == 0) == (pair % 2 == 0);
            const Times start = Now();
            const bool exported = ours ? ExportOurs(setting) : peer.Export();
            const Times end = Now();
            if (!exported) {
                state.SkipWithError(ours ? "the export failed" : "the host's command failed");
                return;
            }
            if (ours) RemoveOurs(setting); else peer.Remove();
            wall += end.wall - start.wall;
            if (pair < cWarmUpPairs) continue;
            (ours ? oursWall : peerWall).push_back(end.wall - start.wall);
            (ours ? oursCpu : peerCpu).push_back(end.cpu - start.cpu);
        }
        state.SetIterationTime(wall);
        ++pair;
    }
    if (oursWall.empty()) return;
    const auto share = [](const std::vector<double>& ours, const std::vector<double>& peer) {
        std::vector<double> shares;
        for (size_t i = 0; i < ours.size(); ++i) shares.push_back((ours[i] - peer[i]) / peer[i] * 100);
        return Median(shares);
    };
    state.counters["ours_ms"] = Median(oursWall) * 1e3;
    state.counters["peer_ms"] = Median(peerWall) * 1e3;
    state.counters["share_%"] = share(oursWall, peerWall);
    state.counters["ours_cpu_ms"] = Median(oursCpu) * 1e3;
    state.counters["peer_cpu_ms"] = Median(peerCpu) * 1e3;
    state.counters["cpu_share_%"] = share(oursCpu, peerCpu);
    state.counters["pairs"] = double(oursWall.size());
    state.counters["load"] = (loadBefore + LoadAverage()) / 2;
}

BENCHMARK(BM_ExportPDF_Ours)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportPDF_Peer)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.5)->MinTime(1.0)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ExportPDF_Share)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(105)->Repetitions(5)->ReportAggregatesOnly(false);

} // namespace

// The setting lives between the framework's start and end, not among the static objects.
int main(int argc, char** argv)
{
    Scratch();
    benchmark::Initialize(&argc, argv);
    {
        std::ifstream file("/proc/loadavg");
        std::string load;
        std::getline(file, load);
        benchmark::AddCustomContext("loadavg", load);
    }
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sSetting = new Setting;
    benchmark::RunSpecifiedBenchmarks();
    delete sSetting;
    benchmark::Shutdown();
    return 0;
}
