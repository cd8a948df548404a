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

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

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

void BM_ExportPDF_Ours(benchmark::State& state)
{
    Setting& setting = GetSetting();
    for (auto _ : state) {
        setting.mAction->Receive(106, *setting.mProperties);
        state.PauseTiming();
        if (setting.mAction->GetErrorID() != 0 || setting.mAction->GetOutputPath().IsEmpty()) {
            state.SkipWithError("the export failed");
            break;
        }
        // The same name again next time, as the peer's overwritten file.
        GFileSystem::RemoveFile(setting.mAction->GetOutputPath());
        state.ResumeTiming();
    }
    state.counters["pages"] = cPages;
}

void BM_ExportPDF_Peer(benchmark::State& state)
{
    Setting& setting = GetSetting();
    const IDFile jobOptions(PMString(OnDriveZ(setting.mJobOptions).c_str()));
    const IDFile output(PMString(OnDriveZ(Scratch() + "/peer.pdf").c_str()));
    for (auto _ : state) {
        InterfacePtr<ICommand> command(CmdUtils::CreateCommand(kPDFExportCommandClass));
        InterfacePtr<IPDFExportPrefs> prefs(command.get(), IPDFExportPrefs::kDefaultIID);
        prefs->LoadJobOptions(jobOptions);
        prefs->SetUseDocumentBleed(0);
        for (auto set : {&IPDFExportPrefs::SetBleedTop, &IPDFExportPrefs::SetBleedInside,
                         &IPDFExportPrefs::SetBleedOutside, &IPDFExportPrefs::SetBleedBottom})
            (prefs.get()->*set)(9);
        prefs->SetMarkWeight(0.25);
        InterfacePtr<ISysFileData>(command.get(), ISysFileData::kDefaultIID)->Set(output);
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
        if (CmdUtils::ProcessCommand(command.get()) != kSuccess) {
            state.SkipWithError("the host's command failed");
            break;
        }
    }
    state.counters["pages"] = cPages;
}

BENCHMARK(BM_ExportPDF_Ours)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ExportPDF_Peer)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// The setting lives between the framework's start and end, not among the static objects.
int main(int argc, char** argv)
{
    Scratch();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sSetting = new Setting;
    benchmark::RunSpecifiedBenchmarks();
    delete sSetting;
    benchmark::Shutdown();
    return 0;
}
