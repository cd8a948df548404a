// BasicQtGui/Sources/tests/GBQFileDialogTest.cpp - the choosers in real modal runs of Qt's own
// dialog, and the folder they remember between them.
#include "GBQFileDialog.h"

#include "GBQTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QFileDialog::Options cOwnDialog = QFileDialog::DontUseNativeDialog;

/// Types the name into the dialog's file name field and accepts, as a user would.
void TypeAndAccept(QWidget* modal, const QString& name)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(nullptr, dialog);
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nullptr, field);
    field->setText(name);
    SaveScreenshot(dialog->grab().toImage(), QStringLiteral("chooser-") + dialog->windowTitle());
    static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept checks the name
}

/// Records the folder the dialog opened in, then cancels.
std::function<void(QWidget*)> NoteFolderAndCancel(QString& folder)
{
    return [&folder](QWidget* modal) {
        folder = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
        qobject_cast<QFileDialog*>(modal)->reject();
    };
}

// One test: the last folder belongs to the process, so the steps build on each other.
TEST(GBQFileDialogTest, TheLastChosenFolderIsWhereTheNextChooserOpens)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = QDir(root.path()).absoluteFilePath(QStringLiteral("Ordner Ωμέγα 日本"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString other = QDir(root.path()).absoluteFilePath(QStringLiteral("Andere"));
    ASSERT_TRUE(QDir().mkpath(other));
    QFile file(other + QStringLiteral("/Brief-ü.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    // A folder typed with a trailing slash comes back, and is remembered, without it (Qt's own
    // dialog cleans the name; a system dialog may not).
    GBQModalAnswer chooseFolder([&](QWidget* modal) { TypeAndAccept(modal, folder + QLatin1Char('/')); });
    EXPECT_EQ(folder, GBQFileDialog::getExistingDirectory(nullptr, QStringLiteral("folder"), root.path(), cOwnDialog));
    EXPECT_EQ(1, chooseFolder.seen);

    QString opened;
    GBQModalAnswer cancel(NoteFolderAndCancel(opened));
    QString filter = QStringLiteral("untouched");
    EXPECT_EQ(QString(), GBQFileDialog::getOpenFileName(nullptr, QStringLiteral("open"), QString(),
                                                        QStringLiteral("Texts (*.txt)"), &filter, cOwnDialog));
    EXPECT_EQ(folder, opened);
    EXPECT_EQ(QStringLiteral("untouched"), filter);

    // The cancelled chooser left the folder alone; a chosen file moves it to the file's folder.
    QString openedAgain;
    GBQModalAnswer chooseFile([&](QWidget* modal) {
        openedAgain = qobject_cast<QFileDialog*>(modal)->directory().absolutePath();
        TypeAndAccept(modal, file.fileName());
    });
    EXPECT_EQ(QStringList({file.fileName()}),
              GBQFileDialog::getOpenFileNames(nullptr, QStringLiteral("open-file"), QString(),
                                              QStringLiteral("Texts (*.txt)"), &filter, cOwnDialog));
    EXPECT_EQ(folder, openedAgain);
    EXPECT_EQ(QStringLiteral("Texts (*.txt)"), filter);

    QString afterFile;
    GBQModalAnswer cancelSave(NoteFolderAndCancel(afterFile));
    EXPECT_EQ(QString(), GBQFileDialog::getSaveFileName(nullptr, QStringLiteral("save"), QString(), QString(),
                                                        nullptr, cOwnDialog));
    EXPECT_EQ(other, afterFile);

    // A saved name moves it again; the start folder given wins over the last one.
    const QString saved = folder + QStringLiteral("/Neu.txt");
    GBQModalAnswer save([&](QWidget* modal) { TypeAndAccept(modal, saved); });
    EXPECT_EQ(saved, GBQFileDialog::getSaveFileName(nullptr, QStringLiteral("save-name"), other, QString(), nullptr,
                                                    cOwnDialog));
    QString last;
    GBQModalAnswer cancelFolder(NoteFolderAndCancel(last));
    EXPECT_EQ(QString(), GBQFileDialog::getExistingDirectory(nullptr, QStringLiteral("again"), QString(), cOwnDialog));
    EXPECT_EQ(folder, last);

    // The root keeps its slash: without it the answer would read as a cancel.
    GBQModalAnswer chooseRoot([&](QWidget* modal) { TypeAndAccept(modal, QDir::rootPath()); });
    EXPECT_EQ(QDir::rootPath(), GBQFileDialog::getExistingDirectory(nullptr, QStringLiteral("root"), folder, cOwnDialog));
}

} // namespace
