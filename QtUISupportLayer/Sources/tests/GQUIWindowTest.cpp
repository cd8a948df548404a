// QtUISupportLayer/Sources/tests/GQUIWindowTest.cpp - dialogs inside the stand-in host: the host
// window disabled around modal runs, the host's hooks balanced, the geometry file, the visible
// state.
#include "GQUIWindow.h"

#include "GQUITestSupport.h"
#include "GQUIWinWidget.h"
#include "StandInHost.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QSettings>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A dialog class of its own, so that its geometry has a key of its own.
class ExportWindow : public GQUIWindow
{
    Q_OBJECT

public:
    // Without a parent the base class puts the dialog under the layer's main window wrapper; with
    // one it keeps the parent given. The size set at the end is what a window shows when no stored
    // geometry replaces it.
    explicit ExportWindow(bool modal = true, QWidget* parent = nullptr) : GQUIWindow(GString("Export"), modal, parent)
    {
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(QStringLiteral("A dialog of the host, run by the Qt UI layer."));
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        resize(320, 200);
    }
};

/// Dialogs of the layer inside the stand-in host.
class GQUIWindowTest : public GQUIHostedTest
{
protected:
    // Asks both the native window and its Qt counterpart. The result is true only when both are
    // enabled, so a false result means that at least one of them is disabled.
    bool HostEnabled() const { return IsWindowEnabled(sHostWindow) && mMainWindow->isEnabled(); }
    // QSettings cannot be copied, so the return relies on the object being built directly in the
    // caller. Each call opens the file through an object of its own.
    QSettings Geometry() const
    {
        return QSettings(QString::fromStdString(mLayer->GetGeometryFile().string()), QSettings::IniFormat);
    }
};

TEST_F(GQUIWindowTest, AModalRunDisablesTheHostWindowAndEveryRunIsAnnouncedOnce)
{
    ExportWindow window;
    EXPECT_EQ(GQtUISupportLayer::GetMainWindowWrapper(), window.parentWidget());
    // The same object is run twice, so the begin count has to follow the loop: 1 after the first
    // run, 2 after the second. A window that announced itself only once in its life would fail in
    // the second round.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        bool disabledWhileRunning = true;
        // Posted before exec, because exec blocks until the dialog ends. The timer fires inside
        // the dialog's own event loop, which is where the disabled host can be seen and the dialog
        // accepted.
        QTimer::singleShot(0, [&] {
            disabledWhileRunning = !HostEnabled() && Modal().GetOutstanding() == 1;
            if (run == 1) {
                EXPECT_TRUE(SaveScreenshot(QApplication::activeModalWidget(), "gqtui-modal-window"));
            }
            static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
        });
        EXPECT_EQ(QDialog::Accepted, window.exec());
        EXPECT_TRUE(disabledWhileRunning);
        EXPECT_TRUE(HostEnabled());
        EXPECT_EQ(run, Modal().GetBeginCount());
        EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
    }
}

TEST_F(GQUIWindowTest, NestedModalRunsBalanceAndTheHostWindowIsDisabledOnce)
{
    ExportWindow outer;
    bool innerRan = false;
    QTimer::singleShot(0, [&] {
        // Built inside the outer dialog's timer callback, so the outer run is still going on when
        // the inner one begins.
        ExportWindow inner(true, &outer);
        QTimer::singleShot(0, [&] {
            // Two runs are open here. The result is kept in a flag and checked after both have
            // ended.
            innerRan = QApplication::activeModalWidget() == &inner && Modal().GetOutstanding() == 2 && !HostEnabled();
            inner.reject();
        });
        // Blocks until the inner timer rejects the dialog, so the outer one is accepted only after
        // the inner run is over.
        EXPECT_EQ(QDialog::Rejected, inner.exec());
        outer.accept();
    });
    EXPECT_EQ(QDialog::Accepted, outer.exec());
    EXPECT_TRUE(innerRan);
    EXPECT_TRUE(HostEnabled());
    EXPECT_EQ(2, Modal().GetBeginCount());
    EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
    // The order matters as well as the count: the inner run must end before the outer one.
    EXPECT_EQ((std::vector<std::string>{"begin 1", "begin 2", "end 2", "end 1"}), Modal().GetEvents());
}

TEST_F(GQUIWindowTest, AModalWindowDeletedWhileShownEnablesTheHostAndEndsItsRun)
{
    // The guarded pointer turns null once the window is deleted.
    QPointer<ExportWindow> window = new ExportWindow;
    window->show();
    // The window was shown with show, not exec, so disabling the host and announcing the run
    // depend on the window being shown and not on a modal event loop.
    EXPECT_FALSE(HostEnabled());
    EXPECT_TRUE(window->IsRunAnnounced());
    // No hide comes first, so destruction itself has to enable the host and end the run; otherwise
    // the host would stay disabled with no dialog left to release it.
    delete window.data();
    EXPECT_TRUE(HostEnabled());
    EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
}

TEST_F(GQUIWindowTest, ASecondModalWindowDoesNotDisableTwiceAndTheFirstHideEnables)
{
    ExportWindow first;
    ExportWindow second;
    first.show();
    second.show();
    EXPECT_FALSE(HostEnabled());
    // Disabling is not counted per window. Two shows are followed by one hide, and the host is
    // enabled although the first window is still visible; the later hide of the first one changes
    // nothing.
    second.hide();
    EXPECT_TRUE(HostEnabled());
    first.hide();
    EXPECT_TRUE(HostEnabled());
}

TEST_F(GQUIWindowTest, AWizardPageOfTheWrapperShownOrHiddenChangesNothing)
{
    ExportWindow window;
    window.show();
    ASSERT_FALSE(HostEnabled());
    // The page has the same parent as the dialog, yet its show and hide must not be taken for
    // those of a dialog. The host stays disabled until the dialog itself hides.
    QWizardPage page(GQtUISupportLayer::GetMainWindowWrapper());
    page.show();
    page.hide();
    EXPECT_FALSE(HostEnabled());
    window.hide();
    EXPECT_TRUE(HostEnabled());
}

TEST_F(GQUIWindowTest, ClosingADeleteOnCloseDialogActivatesTheHostAndAFreshWrapperServesTheNextOne)
{
    // Watched through a guarded pointer, since the test expects the wrapper to be destroyed.
    QPointer<GQUIWidgetWrapper> wrapper = GQtUISupportLayer::GetMainWindowWrapper();
    auto* dialog = new ExportWindow(false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    // No window is active before the close, so the active host found afterwards can only come from
    // closing the dialog.
    SetActiveWindow(nullptr);
    dialog->close();
    EXPECT_EQ(sHostWindow, GetActiveWindow());
    // A delete-on-close dialog is deleted through a deferred event. No event loop runs in this
    // test, so the event is delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The wrapper went with its delete-on-close child, as a hosting widget does; the layer
    // wraps the host window again rather than hand out the deleted one.
    EXPECT_TRUE(wrapper.isNull());
    GQUIWidgetWrapper* fresh = GQtUISupportLayer::GetMainWindowWrapper();
    ASSERT_NE(nullptr, fresh);
    EXPECT_EQ(sHostWindow, fresh->parentWindow());
    // A dialog built without a parent must pick up the new wrapper, not a pointer kept from before
    // the deletion.
    ExportWindow next;
    EXPECT_EQ(fresh, next.parentWidget());
}

TEST_F(GQUIWindowTest, AHiddenModalChildThatLosesActivationBringsTheHostWindowToTheTop)
{
    ExportWindow window;
    SetActiveWindow(nullptr);
    QEvent deactivate(QEvent::WindowDeactivate);
    // The window was never shown, so no real deactivation would reach it; the event is sent to it
    // directly.
    QCoreApplication::sendEvent(&window, &deactivate);
    EXPECT_EQ(sHostWindow, GetActiveWindow());
}

TEST_F(GQUIWindowTest, AModalWindowWithAParentOfItsOwnStillAnnouncesItself)
{
    QWidget owner;
    // The parent is a plain widget, so the announcement has to come from the dialog and cannot
    // depend on the wrapper being its parent.
    ExportWindow window(true, &owner);
    EXPECT_EQ(&owner, window.parentWidget());
    QTimer::singleShot(0, [&] { window.accept(); });
    window.exec();
    EXPECT_EQ(1, Modal().GetBeginCount());
    EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
}

struct ModelessRecord
{
    // One list shared by the three callbacks, so that the order between them can be checked. It
    // keeps its content from test to test, and a test clears it before installing a callback.
    static inline std::vector<std::string> sCalls;
    static void Shown(HWND) { sCalls.push_back("shown"); }
    static void Hidden(HWND) { sCalls.push_back("hidden"); }
    static void Event(HWND, long code) { sCalls.push_back("event " + std::to_string(code)); }
};

TEST_F(GQUIWindowTest, AModelessWindowIsAnnouncedOnceAndEndsItsRunOnlyAtDestruction)
{
    ModelessRecord::sCalls.clear();
    GQtUISupportLayer::SetModelessShownCallback(&ModelessRecord::Shown);
    GQtUISupportLayer::SetModelessHiddenCallback(&ModelessRecord::Hidden);
    {
        ExportWindow window(false);
        EXPECT_EQ(Qt::Tool, window.windowType());
        window.show();
        // A repeated show, and then a hide followed by another show, must add no second
        // announcement.
        window.show();
        window.hide();
        window.show();
        // Checked while the window still lives: the hide above has not been reported as the end of
        // its run. That entry comes when the block ends and the window is destroyed.
        EXPECT_EQ((std::vector<std::string>{"shown"}), ModelessRecord::sCalls);
    }
    EXPECT_EQ((std::vector<std::string>{"shown", "hidden"}), ModelessRecord::sCalls);
    // Modeless windows report through their own two callbacks and must leave the modal hooks
    // untouched.
    EXPECT_EQ(0, Modal().GetBeginCount());
    GQtUISupportLayer::SetModelessShownCallback(nullptr);
    GQtUISupportLayer::SetModelessHiddenCallback(nullptr);
}

TEST_F(GQUIWindowTest, WindowFlagsFollowTheModalAndToolWindowChoices)
{
    ExportWindow tool(false);
    EXPECT_EQ(Qt::Tool, tool.windowType());
    // Compared with a plain QDialog instead of a fixed value, because Qt's default for this hint
    // depends on its version and on application attributes.
    EXPECT_EQ(bool(QDialog().windowFlags() & Qt::WindowContextHelpButtonHint),
              bool(tool.windowFlags() & Qt::WindowContextHelpButtonHint));  // the hints stay
    ExportWindow modal(true);
    EXPECT_EQ(Qt::ApplicationModal, modal.windowModality());
    EXPECT_FALSE(modal.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(modal.isSizeGripEnabled());
    EXPECT_EQ(QStringLiteral("Export"), modal.windowTitle());
    // The choice is read when a window is built, so it needs to be off only around this one
    // constructor. It is put back before the checks, as it is shared by the whole layer.
    GQtUISupportLayer::SetUseToolWindows(false);
    ExportWindow plain(false);
    GQtUISupportLayer::SetUseToolWindows(true);
    EXPECT_EQ(Qt::Dialog, plain.windowType());
    EXPECT_FALSE(plain.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_EQ(Qt::NonModal, plain.windowModality());
}

TEST_F(GQUIWindowTest, ShowAndHideAreToldToTheWindowEventCallback)
{
    ModelessRecord::sCalls.clear();
    GQtUISupportLayer::SetWindowEventCallback(&ModelessRecord::Event);
    {
        ExportWindow window(false);
        window.show();
        window.hide();
    }
    GQtUISupportLayer::SetWindowEventCallback(nullptr);
    std::vector<std::string> shownAndHidden;
    // Activation codes may arrive in between, depending on the window system, so only the two
    // codes for show and hide are compared. The list also proves that destroying the hidden window
    // sends neither of them again.
    for (const std::string& call : ModelessRecord::sCalls)
        if (call == "event 2" || call == "event 3") shownAndHidden.push_back(call);
    EXPECT_EQ((std::vector<std::string>{"event 2", "event 3"}), shownAndHidden);
}

TEST_F(GQUIWindowTest, GeometrySurvivesDestroyAndRecreateThroughTheFile)
{
    const QRect placed(140, 120, 360, 240);
    {
        // The window is destroyed while still visible, so its geometry has to be written without a
        // hide called by the test.
        ExportWindow window(false);
        window.show();
        window.setGeometry(placed);
    }
    EXPECT_TRUE(Geometry().contains(QStringLiteral("Geometry/ExportWindow")));
    // A second object of the same class has the same key. The stored 360 by 240 must win over the
    // 320 by 200 set in its constructor.
    ExportWindow again(false);
    again.show();
    EXPECT_EQ(placed, again.geometry());
}

TEST_F(GQUIWindowTest, ADamagedGeometryFileOpensTheWindowCentredAndIsWrittenAnew)
{
    // Damages the file in two ways: the window's own value is no usable geometry, and a broken
    // line follows it.
    standin::WriteText(mLayer->GetGeometryFile(), "[Geometry]\nExportWindow=@ByteArray(\\x1\\xd9garbage)\n\x01\xff[[\n");
    ExportWindow centred(false);
    centred.show();
    ExportWindow fresh(false);  // one that the file has never seen opens centred
    fresh.SetGeometryKeySuffix(GString("Fresh"));
    fresh.show();
    // Both windows have the same size, so equal positions mean that the damaged entry was treated
    // like a missing one.
    EXPECT_EQ(fresh.pos(), centred.pos());
    centred.setGeometry(60, 70, 340, 210);
    // Hiding saves the geometry. The next window can read it back only if the damaged content did
    // not stop the file from being written.
    centred.hide();
    ExportWindow again(false);
    again.show();
    EXPECT_EQ(QRect(60, 70, 340, 210), again.geometry());
}

TEST_F(GQUIWindowTest, BuildingAWindowWithoutItsGeometryFolderThrows)
{
    // Resets the explicitly set file, and the next line removes the registered folder. The failure
    // has to show in the constructor, before a window is ever shown.
    GQtUISupportLayer::SetGeometrySettingsFile(GPathName());
    GFileSystem::RemoveSpecialPath(36);
    EXPECT_ANY_THROW(ExportWindow window);
}

TEST_F(GQUIWindowTest, AWindowThatDoesNotRememberItsGeometryNeitherReadsNorWritesIt)
{
    {
        // Leaves a geometry in the file under the plain class name, so the file is in use when the
        // next window opens.
        ExportWindow window(false);
        window.show();
        window.setGeometry(140, 120, 360, 240);
    }
    ExportWindow forgetful(false);
    // Set before the first show, since that is when a stored geometry would be applied.
    forgetful.SetRememberGeometry(false);
    forgetful.SetGeometryKeySuffix(GString("Forgetful"));
    forgetful.show();
    EXPECT_NE(QSize(360, 240), forgetful.size());
    forgetful.setGeometry(10, 10, 500, 400);
    // For a window that remembers its geometry, this hide would write the key checked below.
    forgetful.hide();
    EXPECT_FALSE(Geometry().contains(QStringLiteral("Geometry/ExportWindowForgetful")));
}

TEST_F(GQUIWindowTest, KeySuffixesKeepSeparateGeometriesAndSplittersAreSubKeys)
{
    // Builds a splitter with two panes as a child of the window, which owns it, and registers it.
    // The fixed width gives the panes room to be divided before a layout has run.
    const auto addSplitter = [](GQUIWindow& window, const QString& name) {
        auto* splitter = new QSplitter(&window);
        splitter->setObjectName(name);
        splitter->addWidget(new QWidget);
        splitter->addWidget(new QWidget);
        splitter->resize(300, 100);
        window.AddSplitter(splitter);
        return splitter;
    };
    QList<int> sizes;
    {
        ExportWindow left(false);
        left.SetGeometryKeySuffix(GString("Left"));
        QSplitter* pane = addSplitter(left, QStringLiteral("pane"));
        addSplitter(left, QString());
        left.show();
        left.setGeometry(20, 30, 300, 200);
        pane->setSizes({70, 230});
        // Read back instead of assumed: 70 + 230 already fills the width of 300, and the handle
        // between the panes needs some of it.
        sizes = pane->sizes();
        // Both windows are alive at once, and both are destroyed at the end of the block. Each
        // must write under its own suffix without touching the other's entry.
        ExportWindow right(false);
        right.SetGeometryKeySuffix(GString("Right"));
        right.show();
        right.setGeometry(400, 30, 330, 220);
    }
    // The key is made of the class name, the window's suffix and, after a slash, the splitter's
    // object name.
    EXPECT_TRUE(Geometry().contains(QStringLiteral("Geometry/ExportWindowLeft/pane")));
    ExportWindow left(false);
    // The suffix and the splitters are in place before the show, in the same order as when the
    // state was saved, so the same keys are found.
    left.SetGeometryKeySuffix(GString("Left"));
    QSplitter* pane = addSplitter(left, QStringLiteral("pane"));
    addSplitter(left, QString());
    left.show();
    ExportWindow right(false);
    right.SetGeometryKeySuffix(GString("Right"));
    right.show();
    // The unnamed splitter, whose key would be the window's own, leaves the geometry intact.
    EXPECT_EQ(QRect(20, 30, 300, 200), left.geometry());
    EXPECT_EQ(sizes, pane->sizes());
    EXPECT_EQ(QRect(400, 30, 330, 220), right.geometry());
}

TEST_F(GQUIWindowTest, RemovingASplitterSavesItsStateAndADeletedOneIsSkipped)
{
    ExportWindow window(false);
    window.SetGeometryKeySuffix(GString("Split"));
    auto* kept = new QSplitter(&window);
    kept->setObjectName(QStringLiteral("kept"));
    auto* gone = new QSplitter(&window);
    gone->setObjectName(QStringLiteral("gone"));
    window.AddSplitter(kept);
    window.AddSplitter(gone);
    window.show();  // the class name, and so the key, is known from the first show on
    // The window still has this splitter registered. Its list must notice the deletion, or the
    // save on hide would reach a destroyed object.
    delete gone;
    // Removing saves at once. The key is checked while the window is still visible, so the later
    // hide cannot have written it.
    window.RemoveSplitter(kept);
    EXPECT_TRUE(Geometry().contains(QStringLiteral("Geometry/ExportWindowSplit/kept")));
    window.hide();
    EXPECT_FALSE(Geometry().contains(QStringLiteral("Geometry/ExportWindowSplit/gone")));
}

TEST_F(GQUIWindowTest, AWindowHiddenBeforeItsFirstShowWithoutSuffixSavesNothing)
{
    {
        ExportWindow window(false);
        // Without a first show the class name is not known, and no suffix stands in for it, so
        // there is no key to save under. Neither this hide nor the destructor may leave an entry.
        window.hide();
    }
    EXPECT_TRUE(Geometry().allKeys().isEmpty());
}

TEST_F(GQUIWindowTest, TheVisibleStateFollowsTheWindowAndShowsAndHidesIt)
{
    ModelessRecord::sCalls.clear();
    GQtUISupportLayer::SetModelessShownCallback(&ModelessRecord::Shown);
    // Declared outside the block so that it outlives the window, which has to remove its observer
    // on destruction.
    GSimpleBoolState state;
    {
        ExportWindow window(false);
        window.SetVisibleState(&state);
        EXPECT_EQ(1, state.GetNumObservers());
        window.show();
        EXPECT_TRUE(state.Get());
        window.hide();
        EXPECT_FALSE(state.Get());
        // The link now works the other way: changing the state shows and hides the window.
        state.Set(true);
        EXPECT_TRUE(window.isVisible());
        state.Set(false);
        EXPECT_FALSE(window.isVisible());
        window.SetVisibleState(&state);  // a new link replaces the owned one
        // Still one observer and not two, although the same state was linked twice.
        EXPECT_EQ(1, state.GetNumObservers());
    }
    EXPECT_EQ(0, state.GetNumObservers());
    // The window was shown twice, once directly and once through the state, yet it is one run and
    // is announced once.
    EXPECT_EQ((std::vector<std::string>{"shown"}), ModelessRecord::sCalls);
    GQtUISupportLayer::SetModelessShownCallback(nullptr);
}

} // namespace

#include "GQUIWindowTest.moc"
