// BasicQtGui/Sources/tests/GBQShellTest.cpp - what the shell functions would open, recorded by
// the platform layer's launch hook: nothing is ever opened.
#include "GBQShell.h"

#include "GLaunchSupport.h"
#include "GQFilePathSupport.h"
#include "GQStringSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The hooks are free functions without access to the fixture, so the launches are collected here.
// SetUp empties the list, which keeps one test's launches out of the next.
QStringList sTargets;

// Stores application and target with a bar between them. The expected texts begin with the bar
// because no application is named for these launches. Returning true reports the launch as done.
bool RecordLaunch(const GString& application, const GString& target)
{
    sTargets.append(GQStringSupport::ToQString(application) + QLatin1Char('|') + GQStringSupport::ToQString(target));
    return true;
}

// Reports every launch as failed and records nothing.
bool RefuseLaunch(const GString&, const GString&) { return false; }

class GBQShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sTargets.clear();
        // The hook is in place before the assertion below and before any test body, so no test can
        // reach a real launch.
        GLaunchSupport::SetLaunchHook(RecordLaunch);
        ASSERT_TRUE(mRoot.isValid());
    }
    // Takes the hook out again, so that no recorder of this suite stays behind for later ones. It
    // runs even when the assertion in SetUp has failed.
    void TearDown() override { GLaunchSupport::SetLaunchHook(nullptr); }

    // Creates a real file, since a missing one opens nothing. The QFile closes it on leaving the
    // function, before the path is used.
    QString MakeFile(const QString& name)
    {
        const QString path = mRoot.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("text");
        return path;
    }
    /// What the shell is handed for a document: the Windows form of its canonical path.
    static QString Opened(const QString& path)
    {
        // canonicalFilePath resolves links and is empty for a file that does not exist, so this
        // may be called only after MakeFile has created it.
        const GPathName file = GQFilePathSupport::FromQtFilePath(QFileInfo(path).canonicalFilePath());
        return QStringLiteral("|") + GQStringSupport::ToQString(file.GetNativePathString());
    }

    QTemporaryDir mRoot;
};

TEST_F(GBQShellTest, AnExistingDocumentOpensByItsNativePathWhetherFileOrURL)
{
    const QString notes = MakeFile(QStringLiteral("Notiz-Ωμέγα 日本.txt"));
    GBQShell::openFile(nullptr, QFileInfo(notes));
    GBQShell::openUrl(nullptr, QUrl::fromLocalFile(notes));
    // Two equal entries: the file and its URL reach the shell as the same native path.
    EXPECT_EQ(QStringList({Opened(notes), Opened(notes)}), sTargets);
}

TEST_F(GBQShellTest, AWebURLOpensByItsEncodedText)
{
    // The space has to arrive encoded as %20, while the mail address passes unchanged.
    GBQShell::openUrl(nullptr, QUrl(QStringLiteral("https://example.com/a b?q=1")));
    GBQShell::openUrl(nullptr, QUrl(QStringLiteral("mailto:ana@example.com")));
    EXPECT_EQ(QStringList({QStringLiteral("|https://example.com/a%20b?q=1"), QStringLiteral("|mailto:ana@example.com")}),
              sTargets);
}

TEST_F(GBQShellTest, ProgramsScriptsAndMissingTargetsOpenNothing)
{
    // This file does exist, so it is refused for its kind and not for being absent; missing.txt
    // below covers absence.
    const QString tool = MakeFile(QStringLiteral("tool.exe"));
    GBQShell::openFile(nullptr, QFileInfo(tool));
    GBQShell::openUrl(nullptr, QUrl::fromLocalFile(tool));
    GBQShell::openFile(nullptr, QFileInfo(mRoot.filePath(QStringLiteral("missing.txt"))));
    GBQShell::openUrl(nullptr, QUrl::fromLocalFile(mRoot.filePath(QStringLiteral("missing.txt"))));
    // In turn: a script scheme, a scheme that is not opened, an empty URL, a relative name without
    // a scheme, and a web scheme without a host.
    for (const char* url : {"javascript:alert(1)", "ftp://example.com/x", "", "notes.txt", "http://"})
        GBQShell::openUrl(nullptr, QUrl(QString::fromLatin1(url)));
    EXPECT_TRUE(sTargets.isEmpty()) << sTargets.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GBQShellTest, AFailedOpenIsDroppedSilently)
{
    // Replaces the recorder that SetUp installed. The file is still created, so that the call gets
    // as far as the launch and meets the refusal there.
    GLaunchSupport::SetLaunchHook(RefuseLaunch);
    const QString notes = MakeFile(QStringLiteral("Notes.txt"));
    EXPECT_NO_THROW(GBQShell::openFile(nullptr, QFileInfo(notes)));
    EXPECT_NO_THROW(GBQShell::openUrl(nullptr, QUrl(QStringLiteral("https://example.com/"))));
}

} // namespace
