// QtUISupportLayer/Sources/tests/GQUIFileChooserTest.cpp - filter texts of file types, and the
// choosers' dialogs answered as a user would.
#include "GQUIFileChooser.h"

#include "GFileType.h"
#include "GQUISupport.h"
#include "GQUIUserMessage.h"
#include "GQtTestSupport.h"
#include "GQtUIModalAnswers.h"
#include "GQtUISupportLayer.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

/// Registered once: types whose user IDs are theirs alone.
const GFileType* Type(const char* descriptor, const char* extension, int32_t userID)
{
    // The registry outlives a single test, so the type is looked up before it is added. Several
    // tests ask for the same ID and get the entry made by the first call; a later call with
    // another descriptor or extension for that ID would not change it.
    if (!GFileType::GetFromUserID(userID))
        GFileType::AddFileType(GString(descriptor), GString(extension), GBuffer("????"), GBuffer("????"), userID);
    return GFileType::GetFromUserID(userID);
}

/// The layer started: its texts ("All Files") and hooks.
class GQUIFileChooserTest : public ::testing::Test
{
protected:
    // A member of the fixture, so it is built before SetUp and destroyed after TearDown; path
    // conversion and dialogs in both run with the layer started.
    ScopedLayer mLayer;
};

TEST_F(GQUIFileChooserTest, FiltersGroupExtensionsByDescriptor)
{
    const GFileType* pdf = Type("Portable Documents", "pdf", 94001);
    const GFileType* ai = Type("Portable Documents", "ai", 94002);
    const GFileType* jpg = Type("Images", "jpg", 94003);
    const GFileType* tif = Type("Images", "tif", 94004);
    const GFileType* txt = Type("Text", "txt", 94005);

    struct Case { std::vector<const GFileType*> types; QStringList entries; };
    // Extensions of one descriptor are gathered in one entry, in the order given, even when
    // another type stands between them. A type given twice is listed twice, a null type is
    // skipped, and no types at all leave only the all-files entry.
    const Case cases[] = {
        {{}, {}},
        {{pdf}, {"Portable Documents (*.pdf)"}},
        {{pdf, jpg, ai}, {"Portable Documents (*.pdf *.ai)", "Images (*.jpg)"}},
        {{tif, txt, jpg, txt}, {"Images (*.tif *.jpg)", "Text (*.txt *.txt)"}},
        {{ai, nullptr, pdf}, {"Portable Documents (*.ai *.pdf)"}},
    };
    for (const Case& c : cases) {
        GTable<const GFileType*> types;
        for (const GFileType* type : c.types) types.Append(type);
        // The old text must be gone afterwards: the filter is replaced, not appended to.
        QString filter = QStringLiteral("left over");
        GQUISupport::BuildFileFilter(types, filter);
        // Qt separates the entries of a filter list by two semicolons.
        QStringList entries = filter.split(QStringLiteral(";;"));
        // The all-files entry comes last; the groups in the dictionary's order before it.
        ASSERT_FALSE(entries.isEmpty());
        // takeLast also removes the all-files entry, so that only the groups are left for the
        // comparison.
        EXPECT_EQ(QStringLiteral("All Files(*.*)"), entries.takeLast()) << filter.toStdString();
        QStringList expected = c.entries;
        // The order of the groups is not fixed, so both lists are sorted. The order of the
        // extensions is still checked, as it is part of each entry's text.
        std::sort(entries.begin(), entries.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, entries) << filter.toStdString();
    }
}

TEST_F(GQUIFileChooserTest, ExtensionsAndNativePaths)
{
    struct Case { const char* path; bool extension; };
    // Only a dot inside the last path component, with something on both sides, makes an extension.
    // A dot in a folder name, at the end, or at the start of the name doesn't count.
    const Case cases[] = {{"C:/a/b.pdf", true}, {"C:/a.b/c", false}, {"a.", false}, {".profile", false}, {"x.tar.gz", true}, {"", false}};
    for (const Case& c : cases) EXPECT_EQ(c.extension, GQUISupport::HasExtension(GString(c.path))) << c.path;
    GPathName path("C:/old");
    // The former path is replaced as a whole, and the backslashes come back as slashes in the
    // cross-platform form.
    GQUISupport::SetNativePath(GString("C:\\dir\\file.txt"), path);
    EXPECT_EQ(GString("C:/dir/file.txt"), path.GetCrossPlatformString());
}


/// The choosers' dialogs, answered, on files of a folder of drive C.
class GQUIChooserDialogTest : public GQUIFileChooserTest
{
protected:
    void SetUp() override
    {
        // The folder on drive C is turned into the path Qt uses on this machine. The tests hand
        // mFolder to the choosers and compare what the dialog shows with mHost.
        mHost = GQUISupport::ToQtFilePath(mFolder);
        ASSERT_TRUE(QDir().mkpath(mHost));
        // The files have to exist on disk, because the open dialogs accept only existing ones.
        for (const char* name : {"a.pdf", "b.txt", "c.pdf"}) {
            QFile file(mHost + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    void TearDown() override
    {
        QDir(mHost).removeRecursively();
    }

    /// Checks one balanced pair.
    static void ExpectOnePair(const GQtUIModalAnswers& answers)
    {
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_EQ(0, answers.GetUnanswered());
        // The recorder must have seen exactly one begin, matched by its end; a chooser that
        // returned early on rejection without closing the pair would fail here.
        EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
        EXPECT_EQ(1, answers.GetRecorder().GetBeginCount());
    }

    const GPathName mFolder = GPathName("C:/Chooser Test");
    QString mHost;
};

/// What the file dialog showed; then it is answered.
struct Seen
{
    // The defaults for mode, accept mode and folders-only differ from what the open, save and
    // folder tests expect, so those checks can't pass by accident when no dialog was seen.
    QString folder, selection, title;
    QStringList filters;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode accept = QFileDialog::AcceptOpen;
    bool dirsOnly = false;
};

// Builds the answer that runs while the chooser's modal dialog is open. It holds a reference to
// seen, which must therefore outlive the chooser call, while the answer function is copied into
// it.
GQtUIModalAnswers::Answer Dialog(Seen& seen, std::function<void(QFileDialog*)> answer, const char* screenshot = nullptr)
{
    return [&seen, answer, screenshot](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // The assertion leaves only this lambda, not the test; the cast guards against some other
        // modal window, such as a message box, turning up first.
        ASSERT_NE(nullptr, dialog) << modal->metaObject()->className();
        seen.folder = dialog->directory().absolutePath();
        // value(0) gives an empty string if nothing is selected, where indexing an empty list
        // would not be allowed.
        seen.selection = dialog->selectedFiles().value(0);
        seen.title = dialog->windowTitle();
        seen.filters = dialog->nameFilters();
        seen.mode = dialog->fileMode();
        seen.accept = dialog->acceptMode();
        seen.dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
        if (screenshot) {
            EXPECT_TRUE(SaveScreenshot(dialog, screenshot));
        }
        // Comes last because the answer closes the dialog; what it showed has to be read before.
        answer(dialog);
    };
}

void Reject(QFileDialog* dialog)
{
    dialog->reject();
}

// Three rounds, each with its own answers and record: rejected with a list of types, accepted with
// a single type, and rejected through the message service without folder or type.
TEST_F(GQUIChooserDialogTest, OpenChooserRejectedAndAccepted)
{
    const GFileType* pdf = Type("Portable Documents", "pdf", 94001);
    GTable<const GFileType*> types;
    types.Append(pdf);
    {
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, Reject, "chooser-open"));
        GPathName chosen("C:/unchanged.txt");
        EXPECT_FALSE(GQUISupport::ChooseOpenFile(chosen, GString("Choose a package"), types, mFolder));
        // A rejected open chooser leaves the caller's path as it was.
        EXPECT_EQ(GString("C:/unchanged.txt"), chosen.GetCrossPlatformString());
        ExpectOnePair(answers);
        EXPECT_EQ(QFileInfo(mHost).absoluteFilePath(), seen.folder);
        EXPECT_EQ(QStringLiteral("Choose a package"), seen.title);
        EXPECT_EQ((QStringList{"Portable Documents (*.pdf)", "All Files(*.*)"}), seen.filters);
        EXPECT_EQ(QFileDialog::ExistingFile, seen.mode);
    }
    {
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, [&](QFileDialog* dialog) {
            dialog->selectFile(QStringLiteral("c.pdf"));
            // QFileDialog redeclares accept() as protected, while it is public in QDialog. The
            // call through the base class compiles and, being virtual, still runs the file
            // dialog's own version.
            static_cast<QDialog*>(dialog)->accept();
        }));
        GPathName chosen;
        EXPECT_TRUE(GQUISupport::ChooseOpenFile(chosen, GString("Choose"), pdf, mFolder));
        // The dialog yields a path of the host; the chooser has to bring it back to the drive C
        // form for this to match.
        EXPECT_TRUE(chosen == mFolder / GPathName("c.pdf")) << GQUISupport::PathToQString(chosen).toStdString();
        ExpectOnePair(answers);
    }
    {
        // Without a start folder the home folder; the service's chooser is this one.
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, Reject));
        GPathName chosen("C:/unchanged.txt");
        GQUIUserMessage service;
        EXPECT_EQ(GUserMessage::cRefused,
                  service.ShowFileChooserDialog(GString("Choose"), static_cast<const GFileType*>(nullptr), chosen));
        EXPECT_EQ(GString("C:/unchanged.txt"), chosen.GetCrossPlatformString());
        EXPECT_EQ(QFileInfo(QDir::homePath()).absoluteFilePath(), seen.folder);
        EXPECT_EQ(QStringList{"All Files(*.*)"}, seen.filters);
        ExpectOnePair(answers);
    }
}

TEST_F(GQUIChooserDialogTest, OpenFilesAreAppended)
{
    GQtUIModalAnswers answers;
    Seen seen;
    answers.Add(Dialog(seen, [](QFileDialog* dialog) {
        // This is the object name of the name field in Qt's own file dialog; a native system
        // dialog would have no such child.
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nullptr, name);
        // Several files are entered as quoted names separated by a space, the form the dialog
        // itself uses for a multiple selection.
        name->setText(QStringLiteral("\"a.pdf\" \"b.txt\""));
        static_cast<QDialog*>(dialog)->accept();
    }, "chooser-open-files"));
    GTable<GPathName> chosen;
    // The entry already present must keep its place at index 0, with the chosen files behind it in
    // the order typed.
    chosen.Append(GPathName("C:/already.txt"));
    GTable<const GFileType*> none;
    EXPECT_TRUE(GQUISupport::ChooseOpenFiles(chosen, GString("Choose files"), none, mFolder));
    // Asserted rather than expected, because the lines below index into the table.
    ASSERT_EQ(3, chosen.GetCount());
    EXPECT_EQ(GString("C:/already.txt"), chosen[0].GetCrossPlatformString());
    EXPECT_TRUE(chosen[1] == mFolder / GPathName("a.pdf"));
    EXPECT_TRUE(chosen[2] == mFolder / GPathName("b.txt"));
    EXPECT_EQ(QFileDialog::ExistingFiles, seen.mode);
    ExpectOnePair(answers);

    GQtUIModalAnswers again;
    again.Add(Dialog(seen, Reject));
    EXPECT_FALSE(GQUISupport::ChooseOpenFiles(chosen, GString("Choose files"), static_cast<const GFileType*>(nullptr)));
    // Rejection adds nothing and removes nothing: the three entries of the first round remain.
    EXPECT_EQ(3, chosen.GetCount());
}

// The offered name always stays inside the start folder. Each case is rejected, so only the name
// put forward is examined; the acceptance follows after the loop.
TEST_F(GQUIChooserDialogTest, SaveChooserOffersTheDefaultNameInTheFolder)
{
    const QString home = QFileInfo(QDir::homePath()).absoluteFilePath();
    struct Case { const char* name; bool inFolder; QString offered; };
    // A slash inside a plain name becomes a dash, so "2026/03 Brochure.pdf" is offered as "2026-03
    // Brochure.pdf" and makes no subfolder. Names with backslashes or a drive letter are cut to
    // their last part. From "a\b:" no usable name is left, and the folder alone is offered. Where
    // inFolder is false, the home folder takes the place of the chosen one.
    const Case cases[] = {
        {"Brochure.pdf", true, mHost + QStringLiteral("/Brochure.pdf")},
        {"2026/03 Brochure.pdf", true, mHost + QStringLiteral("/2026-03 Brochure.pdf")},
        // Names that would leave the folder keep their leaf alone.
        {"..\\..\\Windows\\x.pdf", true, mHost + QStringLiteral("/x.pdf")},
        {"C:\\Windows\\y.pdf", true, mHost + QStringLiteral("/y.pdf")},
        {"\\\\server\\share\\z.pdf", true, mHost + QStringLiteral("/z.pdf")},
        {"D:w.pdf", true, mHost + QStringLiteral("/w.pdf")},
        {"a\\b:", true, mHost},
        {"Report/2026.pdf", false, home + QStringLiteral("/Report-2026.pdf")},
        {"..\\up.pdf", false, home + QStringLiteral("/up.pdf")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, Reject, c.inFolder ? "chooser-save" : nullptr));
        GPathName chosen("C:/left over.pdf");
        const GString name(c.name);
        EXPECT_FALSE(c.inFolder ? GQUISupport::ChooseSaveFile(chosen, GString("Save as"), name, mFolder, nullptr)
                                : GQUISupport::ChooseSaveFile(chosen, GString("Save as"), name, nullptr));
        // Unlike the open choosers, a rejected save chooser empties the path, so the old value
        // can't be mistaken for a choice.
        EXPECT_TRUE(chosen.IsEmpty());
        EXPECT_EQ(c.offered, seen.selection) << seen.selection.toStdString();
        EXPECT_EQ(QFileDialog::AcceptSave, seen.accept);
        ExpectOnePair(answers);
    }
    GQtUIModalAnswers answers;
    Seen seen;
    // Accepts without typing anything, so the result is exactly the name that was offered.
    answers.Add(Dialog(seen, [](QFileDialog* dialog) { static_cast<QDialog*>(dialog)->accept(); }));
    GPathName chosen;
    GQUIUserMessage service;
    const GFileType* pdf = Type("Portable Documents", "pdf", 94001);
    EXPECT_TRUE(service.ChooseSave(GString("Save as"), GString("Out.pdf"), pdf, chosen));
    // The expected path is built from Qt's form of the home folder and converted, as the chooser
    // does with the dialog's result.
    EXPECT_TRUE(chosen == GQUISupport::FromQtFilePath(home + QStringLiteral("/Out.pdf")))
        << GQUISupport::PathToQString(chosen).toStdString();
    EXPECT_EQ((QStringList{"Portable Documents (*.pdf)", "All Files(*.*)"}), seen.filters);
}

// The two overloads differ on rejection: the one with a start folder empties the path, the one
// with options leaves it alone.
TEST_F(GQUIChooserDialogTest, FolderChoosers)
{
    {
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, Reject, "chooser-folder"));
        GPathName folder("C:/left over");
        EXPECT_FALSE(GQUISupport::ChooseFolder(folder, GString("Choose a folder"), mFolder));
        EXPECT_TRUE(folder.IsEmpty());
        // The overload with a start folder shows directories only.
        EXPECT_TRUE(seen.dirsOnly);
        EXPECT_EQ(QFileDialog::DirectoryOnly, seen.mode);
        EXPECT_EQ(QFileInfo(mHost).absoluteFilePath(), seen.folder);
        ExpectOnePair(answers);
    }
    {
        GQtUIModalAnswers answers;
        Seen seen;
        answers.Add(Dialog(seen, Reject));
        GPathName folder("C:/left over");
        // Empty options switch off the folders-only display, and without a start folder the dialog
        // opens in the home folder.
        EXPECT_FALSE(GQUISupport::ChooseFolder(folder, GString("Choose a folder"), QFileDialog::Options()));
        EXPECT_EQ(GString("C:/left over"), folder.GetCrossPlatformString());
        EXPECT_FALSE(seen.dirsOnly);
        EXPECT_EQ(QFileInfo(QDir::homePath()).absoluteFilePath(), seen.folder);
    }
    GQtUIModalAnswers answers;
    Seen seen;
    answers.Add(Dialog(seen, [&](QFileDialog* dialog) {
        // Moving the dialog into the folder and accepting without selecting an entry chooses the
        // folder itself.
        dialog->setDirectory(mHost);
        static_cast<QDialog*>(dialog)->accept();
    }));
    GPathName folder;
    // An empty start folder is allowed; the result depends only on where the dialog was moved, and
    // it comes back in the drive C form.
    EXPECT_TRUE(GQUISupport::ChooseFolder(folder, GString("Choose a folder"), GPathName()));
    EXPECT_TRUE(folder == mFolder) << GQUISupport::PathToQString(folder).toStdString();
    ExpectOnePair(answers);
}

} // namespace
