// CSPluginUILayer/Sources/tests/GCSPUDialogTestSupport.h - the export dialog over the registry and
// package fixtures, with a recording save-as action and user-message service.
#ifndef CSPLUGINUILAYER_SOURCES_TESTS_GCSPUDIALOGTESTSUPPORT_H
#define CSPLUGINUILAYER_SOURCES_TESTS_GCSPUDIALOGTESTSUPPORT_H
#include "GCSPUSaveAsVeristampPDFDialog.h"

#include "GCSPluginLayer.h"
#include "GDPTSaveAsAction.h"
#include "GDPTSaveAsTool.h"
#include "GDUSTestSupport.h"
#include "GFileSystem.h"
#include "GPackageTestSupport.h"
#include "GParcelonPackage.h"
#include "GPreferences.h"
#include "GPrefMemoryModule.h"
#include "GPrinterProcessorRegistry.h"
#include "GQUISupport.h"
#include "GQtUISupportLayer.h"
#include "GStringSupport.h"
#include "GUnitSupport.h"
#include "GUserMessage.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

/// The host's part replaced: counts the exports and gives each one a PDF path.
class GRecordingSaveAsAction : public GDPTSaveAsAction
{
public:
    bool ExportPDF(GDPTSaveAsProperties&, const GPathName& folder) override
    {
        ++mExports;
        GPathName pdf = folder;
        pdf /= GPathName("doc.pdf");
        SetOutputPath(pdf);
        return true;
    }
    int mExports = 0;
};

/// Notes each error box instead of showing it.
class GRecordingUserMessage : public GUserMessage
{
public:
    void ShowErrorMessage(const GString& caption, const GString& text) const override
    {
        mErrors.push_back(Utf8Of(caption) + " / " + Utf8Of(text));
    }
    mutable std::vector<std::string> mErrors;
};

/// Each test: the plug-in's layer with its texts, a registry of its own, the package password,
/// the plug-in's preference module -3 in memory, the window geometry in a file of the test's, the
/// points as unit, and a tool over a recording action with every option group shown.
class GCSPUDialogTestBase : public ::testing::Test
{
protected:
    static constexpr int32_t cStringsFolder = 22;

    void SetUp() override
    {
        GPathName pattern = GFileSystem::GetSpecialPath(-2);
        pattern /= GPathName("StringsXXXXX");
        GFileSystem::CreateUniqueFolder(pattern, mStrings);
        GFileSystem::AddSpecialPath(cStringsFolder, mStrings);
        GCSPluginLayer::Initialize();
        GPreferences::SetPrefModule(GPreferences::cMemoryModule, new GPrefMemoryModule, true);
        GPreferences::Set(GPreferences::cMemoryModule, cPackagePasswordGroup, cPackagePasswordKey,
                          GStringSupport::Scramble(GString("test-password")));
        GPreferences::SetPrefModule(GPreferences::cUserModule, new GPrefMemoryModule, true);
        GQtUISupportLayer::SetGeometrySettingsFile(mStrings / GPathName("UIGeometrySettings.ini"));
        GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
        mUnit = GUnitSupport::GetDefaultUnitCode();
        GUnitSupport::SetDefaultUnitCode(GUnitSupport::Unit(0));
        mMessages = new GRecordingUserMessage;
        GUserMessage::SetInstance(mMessages);
        for (int32_t group = 0; group < 4; ++group) mOptions.Put(group, true);
        mAction.reset(new GRecordingSaveAsAction);
        mTool.reset(new GDPTSaveAsTool(*mAction, mOptions));
    }
    void TearDown() override
    {
        mTool.reset();
        mAction.reset();
        GUserMessage::SetInstance(nullptr);
        GUnitSupport::SetDefaultUnitCode(mUnit);
        GQtUISupportLayer::SetGeometrySettingsFile(GPathName());
        GPreferences::RemovePrefModule(GPreferences::cUserModule);
        GPreferences::RemovePrefModule(GPreferences::cMemoryModule);
        GCSPluginLayer::Finalize();
        RemoveParcelonFolders();
    }

    static GPathName Fixture(const char* leaf)
    {
        GPathName path;
        path.SetNativePathString(U8(std::string("Z:") + PLUGIN_TEST_DATA + "/" + leaf));
        return path;
    }
    /// An entry offered to the plug-in, under its name; `display` becomes its PDFSettings.
    static void Register(const std::string& name, const std::string& display, const GPathName& package,
                         bool plugin = true)
    {
        GPrinterProcessorEntry entry;
        entry.mIsPlugin = plugin;
        entry.mPDFSettings = U8(display);
        entry.mContextFilePath = package;
        ASSERT_TRUE(GPrinterProcessorRegistry().Add(U8(name), entry));
    }
    /// A package made now with the test's password, its project preferences' "PluginSettings"
    /// given as dictionary lines.
    GPathName MakePackage(const char* leaf, const std::string& pluginSettings)
    {
        const std::string prefs = "#BEGINPREFS\r\n\r\n\"PluginSettings\"\r\n#BEGINDICT\r\n" + pluginSettings +
                                  "#ENDDICT\r\n\r\n#ENDPREFS\r\n";
        const QString folder = GQUISupport::ToQtFilePath(mStrings);
        return MakeTestPackage(folder + QLatin1Char('/') + QLatin1String(leaf), folder + QStringLiteral("/source"),
                               {{"Project/Project.prefs", prefs}, {"PrinterFiles/Test.joboptions", "job options\n"}},
                               "test-password");
    }

    static std::string Remembered()
    {
        return Utf8Of(GPreferences::Get(GPreferences::cUserModule, GBuffer("CSPluginUI"), GBuffer("LastSelectedPDFSetting")));
    }
    static void Remember(const std::string& key)
    {
        GPreferences::Set(GPreferences::cUserModule, GBuffer("CSPluginUI"), GBuffer("LastSelectedPDFSetting"), U8(key));
    }
    /// Folders in the temporary folder: each package read makes one.
    static int TempFolderCount()
    {
        return QDir(GQUISupport::ToQtFilePath(GFileSystem::GetSpecialPath(-2)))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    }
    std::unique_ptr<GCSPUSaveAsVeristampPDFDialog> MakeDialog()
    {
        return std::make_unique<GCSPUSaveAsVeristampPDFDialog>(GString("Export to Parcelon"), mTool.get());
    }
    static QComboBox* List(QWidget* dialog) { return dialog->findChild<QComboBox*>(); }
    static QPushButton* Ok(QWidget* dialog)
    {
        return dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }
    /// The items' texts and keys, in list order.
    static std::vector<std::string> Items(QWidget* dialog)
    {
        std::vector<std::string> items;
        for (int i = 0; i < List(dialog)->count(); ++i)
            items.push_back(List(dialog)->itemText(i).toStdString() + "=" +
                            List(dialog)->itemData(i, Qt::UserRole).toString().toStdString());
        return items;
    }

    GPathName mStrings;
    GUnitSupport::Unit mUnit = GUnitSupport::Unit(0);
    GRecordingUserMessage* mMessages = nullptr;  // owned by GUserMessage
    GDict<int32_t, bool> mOptions;
    std::unique_ptr<GRecordingSaveAsAction> mAction;
    std::unique_ptr<GDPTSaveAsTool> mTool;
};

#endif // CSPLUGINUILAYER_SOURCES_TESTS_GCSPUDIALOGTESTSUPPORT_H
