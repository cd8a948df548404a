// compat/host/tests/HostQtSupportTest.cpp - the host's Qt main window in the window table, and
// the answers to modal runs.
#include "HostQtSupport.h"

#include "HostTestSupport.h"
#include "UtilsBoss.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace standin {
namespace {

/// An application for one test, ended with it.
class Application
{
public:
    // Members are constructed in declaration order, so mArgc and mArgv already hold their values
    // when QApplication receives them; moving mApplication above them would break this.
    Application() : mApplication(mArgc, mArgv) {}

private:
    // QApplication keeps a reference to the argument count and uses the argument array for its
    // whole life. Both are therefore members, and they are destroyed after it.
    int mArgc = 1;
    char mName[16] = "host-qt-tests";
    char* mArgv[2] = {mName, nullptr};
    QApplication mApplication;
};

TEST(HostQtSupportTest, ModulesDisableTheQtMainWindowThroughItsHandle)
{
    Application application;
    InstallQtWindowResolver();
    StandInHost host;
    std::string error;
    ASSERT_TRUE(host.LoadModule(G_TEST_MODULE, error)) << error;
    HostMainWindow window(host);
    window.show();
    HWND handle = host.GetMainWindow();
    // winId() is an integer, widened to pointer size before it becomes a handle. The host must
    // hand out Qt's own window id, or EnableWindow would not reach this widget.
    EXPECT_EQ(reinterpret_cast<HWND>(static_cast<uintptr_t>(window.winId())), handle);
    EnableWindow(handle, FALSE);
    EXPECT_FALSE(window.isEnabled());
    EnableWindow(handle, TRUE);
    EXPECT_TRUE(window.isEnabled());

    // The File menu shows the module's item, disabled without a document.
    QMenu* file = window.menuBar()->findChild<QMenu*>();
    ASSERT_NE(nullptr, file);
    // Nobody opens the menu here, so its signal is emitted by hand before the items and their
    // enabled states are read.
    emit file->aboutToShow();
    ASSERT_LE(1, file->actions().size());
    EXPECT_EQ(QStringLiteral("Export Test..."), file->actions()[0]->text());
    EXPECT_FALSE(file->actions()[0]->isEnabled());
    EXPECT_EQ(QKeySequence(QStringLiteral("Alt+Shift+E")), file->actions()[0]->shortcut());

    // A Qt window that the module embeds is known to the table through its handle.
    QWidget embedded;
    HWND child = reinterpret_cast<HWND>(static_cast<uintptr_t>(embedded.winId()));
    // SetParent returns the previous parent, which is null because the widget was created without
    // one.
    EXPECT_EQ(nullptr, SetParent(child, handle));
    EXPECT_EQ(handle, GetParent(child));
    // The resolver is taken out while the application still exists, so that later window calls in
    // this process do not go through it.
    W32SetWindowResolver(nullptr);
}

TEST(HostQtSupportTest, ModalRunsAreAnsweredAndBoxesRecorded)
{
    Application application;
    StandInHost host;
    const auto folder = MakeTestFolder("shots");
    ModalAutoAnswer answer(host, true, QString::fromStdString(folder.string()));
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());

    QDialog dialog;
    int32 token = modal->BeginModalState();
    // exec() blocks in its own event loop until something closes the dialog, so the answerer has
    // to exist before this call.
    EXPECT_EQ(QDialog::Accepted, dialog.exec());
    modal->EndModalState(token);

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Export"), QStringLiteral("Export failed"), QMessageBox::Ok);
    token = modal->BeginModalState();
    box.exec();
    modal->EndModalState(token);
    EXPECT_EQ(QStringList{QStringLiteral("Export failed")}, answer.GetBoxTexts());
    // Both runs leave a picture, the plain dialog at index 0 and the box at index 1, while only
    // the box adds a text. The assertion guards the index used next.
    ASSERT_EQ(2, answer.GetScreenshots().size());
    EXPECT_TRUE(std::filesystem::exists(answer.GetScreenshots()[1].toStdString()));
    EXPECT_TRUE(host.GetModalStates().IsBalanced()) << host.GetModalStates().Describe();
}

// A dialog with Ok and Cancel is answered through them, so that what its Ok does runs.
TEST(HostQtSupportTest, DialogsAreAnsweredThroughTheirOwnButtons)
{
    Application application;
    StandInHost host;
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
    for (const bool accept : {true, false}) {
        ModalAutoAnswer answer(host, accept, QString());
        QDialog dialog;
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        bool okPressed = false;
        // The flag tells a pressed Ok from a dialog closed directly: calling accept() on the
        // dialog would also return Accepted, but okPressed would stay false.
        QObject::connect(box, &QDialogButtonBox::accepted, &dialog, [&] {
            okPressed = true;
            dialog.accept();
        });
        QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        const int32 token = modal->BeginModalState();
        EXPECT_EQ(accept ? QDialog::Accepted : QDialog::Rejected, dialog.exec());
        modal->EndModalState(token);
        EXPECT_EQ(accept, okPressed);
    }
    EXPECT_TRUE(host.GetModalStates().IsBalanced()) << host.GetModalStates().Describe();
}

} // namespace
} // namespace standin
