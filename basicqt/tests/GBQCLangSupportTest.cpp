// Language folders with translation files that lrelease made, the native names and codes, the
// documentation folders and the start-language file.
#include "GBQCLangSupport.h"
#include "GBQCSystem.h"
#include "MacTypeTestSupport.h"

#include "../../QtSupportLayer/Sources/tests/GQtTestSupport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

namespace {

// Builds a temporary tree of language folders and checks what the static functions of
// GBQCLangSupport report about it. SetUp fills the tree with three languages, and Initialize hands
// its path to the library, which keeps it for later calls, so the tests of names and documentation
// folders call Initialize before they query. The translation test instead loads one of the copied
// files into a translator of its own. The start-language test needs no fixture: it writes small
// files into the common application data folder and reads them back. Lists are compared sorted, so
// the order in which languages are found does not matter.
QStringList Sorted(QStringList list)
{
    list.sort();
    return list;
}

class GBQCLangSupportTest : public ::testing::Test
{
protected:
    // Without compiled translation files the tests of this fixture are skipped: a skip raised in
    // SetUp also keeps the test body from running.
    void SetUp() override
    {
#ifndef G_TEST_LANGUAGES
        GTEST_SKIP() << "lrelease (qttools5-dev-tools) was not found when the tests were configured";
#else
        mLanguages = mFolder.filePath(QStringLiteral("languages"));
        // A failed assertion inside AddLanguage leaves only that call, so the loop goes on, but
        // the recorded fatal failure still keeps the test body from running.
        for (const char* code : {"deDE", "frFR", "enUS"})
            AddLanguage(QLatin1String(code), true);
#endif
    }
    /// The language's folder with its translation file, copied from the build.
    void AddLanguage(const QString& code, bool withFile)
    {
        // mkpath also creates missing parents, so the first language added creates the languages
        // folder itself.
        const QString strings = mLanguages + QLatin1Char('/') + code + QStringLiteral("/Strings");
        ASSERT_TRUE(QDir().mkpath(strings));
#ifdef G_TEST_LANGUAGES
        // arg() replaces both %1 marks, so "deDE" gives deDE/Strings/Common_deDE.qm. QFile::copy
        // does not overwrite, so a language can be added with its file only once per test.
        if (withFile)
            ASSERT_TRUE(QFile::copy(QStringLiteral(G_TEST_LANGUAGES "/%1/Strings/Common_%1.qm").arg(code),
                                    strings + QStringLiteral("/Common_%1.qm").arg(code)));
#endif
    }
    QString Initialize(const QString& languageName, const QString& code)
    {
        // The start value differs from every expected name, so a call that left the output
        // untouched would show up in the comparison.
        QString chosen = QStringLiteral("unset");
        GBQCLangSupport::initialize(QStringLiteral("Product"), QStringLiteral("Sub"), languageName, false, code, chosen, mLanguages);
        return chosen;
    }
    // Deleted with its contents when the fixture object goes. Each test has its own fixture, so
    // folders added in one test do not reach the next.
    QTemporaryDir mFolder;
    QString mLanguages;
};

TEST_F(GBQCLangSupportTest, NamesAndCodesComeFromTheTranslationFiles)
{
    Initialize(QStringLiteral("English"), QString());
    EXPECT_EQ(Sorted(GBQCLangSupport::getAvailableLanguageCodes()), QStringList({"deDE", "enUS", "frFR"}));
    // enUS's file gives no native name: its code stands in, and English is added.
    EXPECT_EQ(Sorted(GBQCLangSupport::getAvailableLanguages()), QStringList({"Deutsch", "English", "Français", "enUS"}));
    EXPECT_EQ(GBQCLangSupport::getLanguageFromCode(QStringLiteral("deDE")), QStringLiteral("Deutsch"));
    // The lookup by code gives "English" even though the list above shows this folder as "enUS".
    EXPECT_EQ(GBQCLangSupport::getLanguageFromCode(QStringLiteral("enUS")), QStringLiteral("English"));
    // At this point itIT has no folder, and an unknown code is answered with English.
    EXPECT_EQ(GBQCLangSupport::getLanguageFromCode(QStringLiteral("itIT")), QStringLiteral("English"));
    EXPECT_EQ(GBQCLangSupport::getCodeFromLanguage(QString::fromUtf8("Français")), QStringLiteral("frFR"));
    // Names are compared with case: "deutsch" does not match "Deutsch", so the English code comes
    // back.
    EXPECT_EQ(GBQCLangSupport::getCodeFromLanguage(QStringLiteral("deutsch")), QStringLiteral("enUS"));
    // The path is put together from the code alone; no folder "xx" exists.
    EXPECT_EQ(GBQCLangSupport::GetLanguageDir(QStringLiteral("xx")).path(), mLanguages + QStringLiteral("/xx/Strings"));

    // A folder without "Strings" is no language; a damaged file gives no name.
    ASSERT_TRUE(QDir().mkpath(mLanguages + QStringLiteral("/docsOnly/Docs")));
    AddLanguage(QStringLiteral("itIT"), false);
    WriteBytes(mLanguages + QStringLiteral("/itIT/Strings/Common_itIT.qm"), "not a translation");
    // Initialize is not called again, so the new folder is seen by a query made after it was
    // created. itIT counts because of its Strings folder, whatever its file holds.
    EXPECT_EQ(Sorted(GBQCLangSupport::getAvailableLanguageCodes()), QStringList({"deDE", "enUS", "frFR", "itIT"}));
    EXPECT_TRUE(GBQCLangSupport::getAvailableLanguages().contains(QStringLiteral("itIT")));
    EXPECT_EQ(GBQCLangSupport::getLanguageFromCode(QStringLiteral("itIT")), QStringLiteral("English"));
}

TEST_F(GBQCLangSupportTest, TheLanguageIsChosenByCodeOrByName)
{
    // When both are given and the code is known, the code wins over the name.
    EXPECT_EQ(Initialize(QStringLiteral("Deutsch"), QStringLiteral("frFR")), QString::fromUtf8("Français"));
    // No Docs folder was created here, so this is the path for the chosen language whether or not
    // it exists.
    EXPECT_EQ(GBQCLangSupport::GetDocumentationDir().path(), mLanguages + QStringLiteral("/frFR/Docs"));
    // Codes are exact; a code without a language falls back to the name, kept as given.
    EXPECT_EQ(Initialize(QStringLiteral("Deutsch"), QStringLiteral("frfr")), QStringLiteral("Deutsch"));
    EXPECT_EQ(GBQCLangSupport::GetDocumentationDir().path(), mLanguages + QStringLiteral("/deDE/Docs"));
    // Neither the code nor the name is known: the name still comes back unchanged, while the
    // documentation path goes to enUS.
    EXPECT_EQ(Initialize(QStringLiteral("Klingon"), QStringLiteral("itIT")), QStringLiteral("Klingon"));
    EXPECT_EQ(GBQCLangSupport::GetDocumentationDir().path(), mLanguages + QStringLiteral("/enUS/Docs"));
}

TEST_F(GBQCLangSupportTest, DocumentationFallsBackToEnglishOrTheLastDocsFolder)
{
    Initialize(QStringLiteral("Deutsch"), QString());
    // No Docs folder anywhere: both folders are the language's own.
    EXPECT_EQ(GBQCLangSupport::GetDocumentation(QStringLiteral("a.pdf")).absoluteFilePath(),
              mLanguages + QStringLiteral("/deDE/Docs/a.pdf"));

    // Neither deDE nor enUS has a Docs folder now, but two others do. Only zzZZ holds a.pdf, and
    // it counts although it has no Strings folder.
    ASSERT_TRUE(QDir().mkpath(mLanguages + QStringLiteral("/frFR/Docs")));
    ASSERT_TRUE(QDir().mkpath(mLanguages + QStringLiteral("/zzZZ/Docs")));
    WriteBytes(mLanguages + QStringLiteral("/zzZZ/Docs/a.pdf"), "z");
    // Initialized again after the folders changed, so the result does not depend on whether they
    // are looked up here or at the query.
    Initialize(QStringLiteral("Deutsch"), QString());
    EXPECT_EQ(GBQCLangSupport::GetDocumentation(QStringLiteral("a.pdf")).absoluteFilePath(),
              mLanguages + QStringLiteral("/zzZZ/Docs/a.pdf"));

    // Once enUS has a Docs folder, its a.pdf is preferred to the one in zzZZ, which still exists.
    ASSERT_TRUE(QDir().mkpath(mLanguages + QStringLiteral("/enUS/Docs")));
    WriteBytes(mLanguages + QStringLiteral("/enUS/Docs/a.pdf"), "en");
    WriteBytes(mLanguages + QStringLiteral("/frFR/Docs/b.pdf"), "fr");
    Initialize(QStringLiteral("Deutsch"), QString());
    EXPECT_EQ(GBQCLangSupport::GetDocumentation(QStringLiteral("a.pdf")).absoluteFilePath(),
              mLanguages + QStringLiteral("/enUS/Docs/a.pdf"));
    // An empty name leaves the choice to the code. b.pdf exists only in frFR, the chosen
    // language's own folder.
    Initialize(QString(), QStringLiteral("frFR"));
    EXPECT_EQ(GBQCLangSupport::GetDocumentation(QStringLiteral("b.pdf")).absoluteFilePath(),
              mLanguages + QStringLiteral("/frFR/Docs/b.pdf"));
}

TEST_F(GBQCLangSupportTest, TranslateUsesTheInstalledTranslatorsAndPlurals)
{
    QTranslator translator;
    ASSERT_TRUE(translator.load(mLanguages + QStringLiteral("/deDE/Strings/Common_deDE.qm")));
    QCoreApplication::installTranslator(&translator);
    // The carriage return is dropped before the lookup, so the text matches the entry for "Open".
    EXPECT_EQ(GBQCLangSupport::Translate(QStringLiteral("LangSupport"), QStringLiteral("Op\ren")), QString::fromUtf8("Öffnen"));
    // The count picks the singular or plural form and replaces %n: 1 gives "1 Datei", 3 gives "3
    // Dateien".
    EXPECT_EQ(GBQCLangSupport::Translate(QStringLiteral("LangSupport"), QStringLiteral("%n file(s)"), 1), QStringLiteral("1 Datei"));
    EXPECT_EQ(GBQCLangSupport::Translate(QStringLiteral("LangSupport"), QStringLiteral("%n file(s)"), 3), QStringLiteral("3 Dateien"));
    // The context is part of the lookup: "Open" has no entry under "Other", so the source text
    // comes back.
    EXPECT_EQ(GBQCLangSupport::Translate(QStringLiteral("Other"), QStringLiteral("Open")), QStringLiteral("Open"));
    // Removed while the object still exists, so later tests in this process do not get German
    // texts.
    QCoreApplication::removeTranslator(&translator);
}

/// Writes the start-language file through the Windows calls, where the shared data folder is.
void WriteStartLanguage(const QString& application, const QByteArray& bytes)
{
    // CreateDirectoryW makes one level at a time, so the outer folder comes first. The results are
    // ignored because the call also fails when an earlier write already made the folder.
    const QString folder = GBQCSystem::GetCommonAppDataPath() + QStringLiteral("\\Harbrix Prefs Folder");
    ::CreateDirectoryW(GBQCWide(folder), nullptr);
    ::CreateDirectoryW(GBQCWide(folder + QStringLiteral("\\TolvexStartLanguage")), nullptr);
    const QString path = folder + QStringLiteral("\\TolvexStartLanguage\\") + application + QStringLiteral(".txt");
    WriteWindowsFile(path, bytes);
}

TEST(GBQCStartLanguageTest, TheCodeIsHandedOverOnce)
{
    WriteStartLanguage(QStringLiteral("Editor"), "deDE\r\n");
    WriteStartLanguage(QStringLiteral("Viewer"), "fr\nFR");
    EXPECT_EQ(GBQCLangSupport::readStartupLanguage(QStringLiteral("Editor")), QStringLiteral("deDE"));
    // The first read used the file up, so the second gives null, the same answer as for an
    // application that never had one.
    EXPECT_TRUE(GBQCLangSupport::readStartupLanguage(QStringLiteral("Editor")).isNull());
    // A line end inside the text is removed too: "fr\nFR" becomes "frFR".
    EXPECT_EQ(GBQCLangSupport::readStartupLanguage(QStringLiteral("Viewer")), QStringLiteral("frFR"));
    EXPECT_TRUE(GBQCLangSupport::readStartupLanguage(QStringLiteral("Missing")).isNull());
    // Only CR and LF go: a file of line ends alone is still handed over, as an empty code.
    WriteStartLanguage(QStringLiteral("Blank"), "\r\n");
    // Kept in a variable because reading uses the file up; a second call could not examine the
    // same result.
    const QString blank = GBQCLangSupport::readStartupLanguage(QStringLiteral("Blank"));
    EXPECT_TRUE(blank.isEmpty());
}

} // namespace
