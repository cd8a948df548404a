// CSPluginUILayer/Sources/tests/GCSPluginLayerTest.cpp - the plug-in layer's count, its texts
// and the choice of language and translators.
#include "GCSPluginLayer.h"
#include "GCSPTranslators.h"

#include "GBasicFrameworkCoreLayer.h"
#include "GFileSystem.h"
#include "GPPIPCManager.h"
#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GQtTestSupport.h"
#include "GStringPool.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int32_t cStringsFolder = 22;

/// Special folder 22 made new for each test with the files the test asks for; the system's UI
/// language set through the stand-in. The plug-in's German string file is always there, so that
/// whichever test first asks for German reads it.
class GCSPluginLayerTest : public ::testing::Test
{
protected:
    // The folder has to exist and be registered before any file is written, since HostPath builds
    // on mFolder. The layer is not started here: each test first chooses its files and language,
    // then calls Initialize itself.
    void SetUp() override
    {
        GPathName pattern = GFileSystem::GetSpecialPath(-2);
        pattern /= GPathName("StringsXXXXX");
        GFileSystem::CreateUniqueFolder(pattern, mFolder);
        GFileSystem::AddSpecialPath(cStringsFolder, mFolder);
        WriteFile("CSP_deDE.lng", "StringTable deDE WinAnsiEncoding\r\n String 30060001 \"Kein aktuelles Dokument\"\r\n");
        // German is the default for each test; one that wants another language calls SetLanguageID
        // again before Initialize.
        SetLanguageID("0x0407");
    }
    // Drains the use count rather than calling Finalize once, because a test may end with the
    // layer still started, by design or at a failed ASSERT. The count, the environment variable
    // and the string pool's language outlive the fixture object, so anything left here would reach
    // the next test.
    void TearDown() override
    {
        while (GCSPluginLayer::GetUseCount() > 0) GCSPluginLayer::Finalize();
        ::unsetenv("W32_LANGID");
        GStringPool::SetLanguage(GString("enUS"));
    }

    // The last argument lets a later call replace the value, which the loops over several ids rely
    // on.
    static void SetLanguageID(const char* id) { ::setenv("W32_LANGID", id, 1); }
    QString HostPath(const char* name) const { return GQUISupport::ToQtFilePath(mFolder / GPathName(name)); }
    void WriteFile(const char* name, const char* text) const
    {
        // The file is opened without the Text flag, so the \r\n in the text is written as it
        // stands. The QFile closes itself on return, which puts the content on disk before a test
        // starts the layer.
        QFile file(HostPath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    /// A translation file that the build made with lrelease.
    void CopyTranslation(const char* name) const
    {
        // QFile::copy refuses to overwrite an existing file; the new folder made for each test
        // keeps the name free. A failed ASSERT in this helper leaves only the helper: the test is
        // marked as failed but runs on.
        ASSERT_TRUE(QFile::copy(QStringLiteral(G_TEST_TRANSLATIONS "/") + QLatin1String(name), HostPath(name)));
    }

    /// What Qt's own buttons and the plug-in's dialog show now.
    static QString QtCancel()
    {
        // The box is built anew for each call and never shown, so the button's text reflects the
        // translators installed at that moment.
        QMessageBox box(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
        return box.button(QMessageBox::Cancel)->text();
    }
    static QString PluginOptions()
    {
        // translate gives back the source text when no installed translator knows it, so "Options"
        // means that the plug-in's translation is not in effect.
        return QCoreApplication::translate("GCSPUSaveAsVeristampPDFDialog", "Options");
    }

    GPathName mFolder;
};

TEST_F(GCSPluginLayerTest, LanguagesAreOfferedInOrderAndOthersGiveEnglish)
{
    GTable<GBuffer> languages;
    // An entry put in beforehand shows that the function appends to the table and does not clear
    // it: 1 entry plus 8 languages make the 9 expected.
    languages.Append(GBuffer("xxXX"));
    GetPluginUILanguages(languages);
    // ASSERT rather than EXPECT, because the loop below indexes all nine entries.
    ASSERT_EQ(9, languages.GetCount());
    const char* const expected[] = {"xxXX", "enUS", "deDE", "esES", "frFR", "itIT", "nlNL", "jaJA", "plPL"};
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(GBuffer(expected[i]), languages[i]) << i;

    struct Row
    {
        const char* languageID;
        const char* language;
    };
    // The low ten bits of a Windows language id are the primary language: 0x0407 and 0x0807 share
    // 0x07, and both rows expect deDE.
    const Row rows[] = {
        {"0x0407", "deDE"}, {"0x0807", "deDE"},   // German, Swiss German
        {"0x0411", "jaJA"}, {"0x0415", "plPL"}, {"0x040C", "frFR"},
        {"0x041D", "enUS"},                       // Swedish is not offered
        {"0x0419", "enUS"},                       // nor Russian
        {"0x0409", "enUS"},
    };
    // The layer is not started here, and only the variable changes between rows. The rows can pass
    // only if the language is worked out again on each call.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.languageID);
        SetLanguageID(row.languageID);
        EXPECT_EQ(std::string(row.language), GQStringSupport::ToQString(GetPluginUILanguage()).toStdString());
    }
}

TEST_F(GCSPluginLayerTest, BothTranslationFilesTranslateQtAndThePlugIn)
{
    // The files must be in the folder before Initialize, as the translators are checked right
    // after it.
    CopyTranslation("qt_deDE.qm");
    CopyTranslation("Plugin_deDE.qm");
    GCSPluginLayer::Initialize();
    EXPECT_FALSE(GCSPluginLayer::GetTranslators()->GetQtTranslator().isEmpty());
    EXPECT_FALSE(GCSPluginLayer::GetTranslators()->GetPluginTranslator().isEmpty());
    EXPECT_EQ(QStringLiteral("Abbrechen"), QtCancel());
    EXPECT_EQ(QStringLiteral("Optionen"), PluginOptions());
    // The plug-in's string file gives its German text; the built-in table the rest.
    EXPECT_EQ(QStringLiteral("Kein aktuelles Dokument"), GQStringSupport::StringIDToQString(30060001));
    EXPECT_EQ(QStringLiteral("Export to Parcelon error"), GQStringSupport::StringIDToQString(30060014));

    // The last Finalize takes the translators out of the application.
    GCSPluginLayer::Finalize();
    EXPECT_EQ(nullptr, GCSPluginLayer::GetTranslators());
    // The English source texts come back only once no installed translator answers for them.
    EXPECT_EQ(QStringLiteral("Cancel"), QtCancel());
    EXPECT_EQ(QStringLiteral("Options"), PluginOptions());
}

TEST_F(GCSPluginLayerTest, QtsFileAloneTranslatesOnlyQt)
{
    CopyTranslation("qt_deDE.qm");
    GCSPluginLayer::Initialize();
    EXPECT_EQ(QStringLiteral("Abbrechen"), QtCancel());
    EXPECT_EQ(QStringLiteral("Options"), PluginOptions());
    // The translators object exists even when one of its two translators has nothing loaded.
    EXPECT_TRUE(GCSPluginLayer::GetTranslators()->GetPluginTranslator().isEmpty());
}

TEST_F(GCSPluginLayerTest, ThePlugInsFileWithoutQtsInstallsNoTranslator)
{
    // The plug-in's translator is expected to stay empty although its file is in the folder: its
    // use depends on Qt's file being there too.
    CopyTranslation("Plugin_deDE.qm");
    GCSPluginLayer::Initialize();
    EXPECT_EQ(QStringLiteral("Cancel"), QtCancel());
    EXPECT_EQ(QStringLiteral("Options"), PluginOptions());
    EXPECT_TRUE(GCSPluginLayer::GetTranslators()->GetQtTranslator().isEmpty());
    EXPECT_TRUE(GCSPluginLayer::GetTranslators()->GetPluginTranslator().isEmpty());
}

TEST_F(GCSPluginLayerTest, AnOfferedLanguageWithoutFilesAndAnUnofferedOneStayEnglish)
{
    // The German files are there on purpose: a wrong fall back to German would show as "Abbrechen"
    // or "Optionen" instead of passing unnoticed.
    CopyTranslation("qt_deDE.qm");
    CopyTranslation("Plugin_deDE.qm");
    for (const char* id : {"0x040C", "0x041D"}) {   // French has no files here; Swedish is not offered
        SCOPED_TRACE(id);
        SetLanguageID(id);
        GCSPluginLayer::Initialize();
        EXPECT_EQ(QStringLiteral("Cancel"), QtCancel());
        EXPECT_EQ(QStringLiteral("Options"), PluginOptions());
        EXPECT_EQ(QStringLiteral("No current document"), GQStringSupport::StringIDToQString(30060001));
        // Without this the count would stay at 1, and the next round's Initialize would only raise
        // it without looking at the new language.
        GCSPluginLayer::Finalize();
    }
}

/// Translation files are outside data: a damaged one is installed, translates nothing and
/// harms nothing.
TEST_F(GCSPluginLayerTest, DamagedTranslationFilesTranslateNothing)
{
    // The good file is read from the build's folder and damaged in memory, so the original stays
    // whole for the other tests.
    QFile good(QStringLiteral(G_TEST_TRANSLATIONS "/qt_deDE.qm"));
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    const QByteArray bytes = good.readAll();
    QByteArray flipped = bytes;
    // Bytes 16, 23, 30 and so on change, while the first 16 stay as they were. XOR with a value
    // other than zero is sure to alter each byte it touches.
    for (int i = 16; i < flipped.size(); i += 7) flipped[i] = char(flipped[i] ^ 0x5A);
    const QByteArray damaged[] = {bytes.left(bytes.size() / 2), flipped, QByteArray("not a translation file"),
                                  QByteArray()};
    for (const QByteArray& content : damaged) {
        // The size tells the cases apart in a failure message, for example 22 for the plain text
        // and 0 for the empty file.
        SCOPED_TRACE(content.size());
        QFile file(HostPath("qt_deDE.qm"));
        // Each round writes the same name again, so the old content has to go: the 22 bytes of
        // text follow a file of full length.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closed before Initialize, so that the layer finds the whole content and not a part still
        // in the buffer.
        file.close();
        GCSPluginLayer::Initialize();
        QtCancel();   // whatever the damaged file gives, reading it stays in bounds
        GCSPluginLayer::Finalize();
    }
}

TEST_F(GCSPluginLayerTest, FifteenTextsAreRegisteredInEnglish)
{
    SetLanguageID("0x0409");
    GCSPluginLayer::Initialize();
    GTable<GString> texts;
    GStringPool::GetStringList(GCSPStringID::cCantAcquirePlugIn, texts);
    // Must stop the test on a wrong count, since the rows below index up to 14.
    ASSERT_EQ(15, texts.GetCount());
    // A sample by index. The index is kept as text so that it serves as the trace message too;
    // "%1" is expected still unfilled.
    const char* const some[][2] = {
        {"0", "Can't acquire plug-in"},
        {"3", "Unable to automatically launch Parcelon. Launch the Parcelon manually and try again."},
        {"5", "Plug-in Error: %1"},
        {"9", "Unable to read job options. Reselect the job options setting under the Printer tab and recreate the "
              "Parcelon again."},
        {"12", "Fonts are Missing! Correct the following fonts and try again:"},
        {"14", "Export to Parcelon error"},
    };
    for (const auto& row : some) {
        SCOPED_TRACE(row[0]);
        EXPECT_EQ(QString::fromUtf8(row[1]), GQStringSupport::ToQString(texts[std::atoi(row[0])]));
    }
}

TEST_F(GCSPluginLayerTest, OnlyTheFirstInitializeAndTheLastFinalizeAct)
{
    // Taken as a baseline, since other code may already hold shares of the core layer. From a
    // baseline of 1, the count goes to 3, stays 3 through the nested start and returns to 1.
    const int32_t coreCount = GBasicFrameworkCoreLayer::GetUseCount();
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());

    // Without an Initialize, a Finalize changes nothing.
    GCSPluginLayer::Finalize();
    EXPECT_EQ(0, GCSPluginLayer::GetUseCount());
    EXPECT_EQ(coreCount, GBasicFrameworkCoreLayer::GetUseCount());

    GCSPluginLayer::Initialize();
    // Kept to compare addresses later: the nested Initialize and the first of two Finalize calls
    // must leave this very object in place.
    const GCSPTranslators* translators = GCSPluginLayer::GetTranslators();
    ASSERT_NE(nullptr, translators);
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
    // A share of the layer's own and one of the channel's.
    const int32_t startedCount = GBasicFrameworkCoreLayer::GetUseCount();
    EXPECT_EQ(coreCount + 2, startedCount);
    GCSPluginLayer::Initialize();
    EXPECT_EQ(2, GCSPluginLayer::GetUseCount());
    EXPECT_EQ(translators, GCSPluginLayer::GetTranslators());
    EXPECT_EQ(startedCount, GBasicFrameworkCoreLayer::GetUseCount());

    GCSPluginLayer::Finalize();
    EXPECT_EQ(translators, GCSPluginLayer::GetTranslators());
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
    GCSPluginLayer::Finalize();
    EXPECT_EQ(nullptr, GCSPluginLayer::GetTranslators());
    EXPECT_EQ(nullptr, GPPIPCManager::GetInstance());
    EXPECT_EQ(coreCount, GBasicFrameworkCoreLayer::GetUseCount());

    // One Finalize too many leaves the next start whole.
    GCSPluginLayer::Finalize();
    GCSPluginLayer::Initialize();
    // Had the extra Finalize taken the count to -1, this would be 0. TearDown releases this last
    // start.
    EXPECT_EQ(1, GCSPluginLayer::GetUseCount());
    EXPECT_NE(nullptr, GPPIPCManager::GetInstance());
}

} // namespace
