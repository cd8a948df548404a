// QtUISupportLayer/Sources/tests/GQUIWinWidgetTest.cpp - focus between the host window and the Qt
// widgets, centring and activation, under a real X server.
#include "GQUIWinWidget.h"

#include "GQUITestSupport.h"
#include "GQUIWindow.h"
#include "StandInHost.h"

#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// The layer started, the stand-in host's own main window in the window table.
class GQUIWinWidgetTest : public ::testing::Test
{
protected:
    // The layer is started before the host is built, and TearDown takes them down in the opposite
    // order.
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        mHost = std::make_unique<standin::StandInHost>();
        // Clears the keyboard focus, so that a later expectation of focus on the host window
        // cannot be met by what an earlier test left behind.
        SetFocus(nullptr);
    }
    void TearDown() override
    {
        // Released here rather than in the test that presses it, so that Shift does not stay down
        // for the next test when an assertion leaves the body early.
        W32SetKeyState(VK_SHIFT, FALSE);
        mHost.reset();
        mLayer.reset();
    }
    HWND Host() const { return mHost->GetMainWindow(); }

    std::unique_ptr<ScopedLayer> mLayer;
    std::unique_ptr<standin::StandInHost> mHost;
};

/// Two line edits standing in the host window, shown and active.
class Embedded : public GQUIWinWidget
{
public:
    // Both edits are built as children of this widget in the order first, last, and Qt's tab order
    // follows that order of construction. As members they are destroyed before the base class, so
    // they leave the parent's child list before it would delete its children.
    explicit Embedded(HWND host) : GQUIWinWidget(host), first(this), last(this)
    {
        first.setGeometry(0, 0, 100, 24);
        last.setGeometry(0, 30, 100, 24);
        resize(120, 60);
    }
    // Hands a message straight to the native-event hook, past the message queue. The return value
    // tells whether the hook swallowed the message; false lets normal handling go on.
    bool Deliver(UINT message)
    {
        MSG msg{HandleOf(this), message, 0, 0, 0, {0, 0}};
        long result = 0;
        return nativeEvent("windows_generic_MSG", &msg, &result);
    }

    QLineEdit first;
    QLineEdit last;
};

TEST_F(GQUIWinWidgetTest, TabFromTheLastWidgetHandsTheFocusBackToTheHostWindow)
{
    Embedded embedded(Host());
    EXPECT_EQ(Host(), GetParent(HandleOf(&embedded)));
    embedded.show();
    embedded.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&embedded));

    embedded.first.setFocus(Qt::OtherFocusReason);
    // There is still a widget after the first one, so this Tab stays inside Qt and the host window
    // must not get the focus yet.
    QTest::keyClick(&embedded.first, Qt::Key_Tab);
    EXPECT_EQ(&embedded.last, QApplication::focusWidget());
    EXPECT_NE(Host(), GetFocus());

    // Nothing follows the last widget. Instead of wrapping round to the first one, the focus has
    // to leave for the host window.
    QTest::keyClick(&embedded.last, Qt::Key_Tab);
    EXPECT_EQ(Host(), GetFocus());
}

TEST_F(GQUIWinWidgetTest, FocusFromTheHostLandsOnTheFirstOrWithShiftTheLastWidget)
{
    Embedded embedded(Host());
    embedded.show();
    embedded.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&embedded));

    EXPECT_FALSE(embedded.Deliver(WM_SETFOCUS));
    EXPECT_EQ(&embedded.first, QApplication::focusWidget());
    // The attribute marks the focus as reached by keyboard.
    EXPECT_TRUE(embedded.first.testAttribute(Qt::WA_KeyboardFocusChange));

    // The message is the same as before; the Shift state alone turns the target from the first
    // widget to the last.
    W32SetKeyState(VK_SHIFT, TRUE);
    EXPECT_FALSE(embedded.Deliver(WM_SETFOCUS));
    EXPECT_EQ(&embedded.last, QApplication::focusWidget());
}

TEST_F(GQUIWinWidgetTest, CenterPlacesTheWidgetAtTheHostWindowsCentre)
{
    RECT rect{};
    ASSERT_TRUE(GetWindowRect(Host(), &rect));
    GQUIWinWidget widget(Host());
    widget.center();
    // The expected point is compared with the top left corner, as pos() gives it. A host rectangle
    // from (100, 50) to (500, 350) gives (300, 200).
    EXPECT_EQ(QPoint(rect.left + (rect.right - rect.left) / 2, rect.top + (rect.bottom - rect.top) / 2), widget.pos());
}

class CentredWindow : public GQUIWindow
{
    Q_OBJECT

public:
    CentredWindow() : GQUIWindow(GString("Centred"), false) { resize(300, 180); }
};

/// The host's deactivation message, as Windows delivers it to the window's native-event hook.
class DeactivatedWindow : public CentredWindow
{
public:
    bool Deactivate()
    {
        // The window is still active on screen at this point; the forged message alone has to make
        // Qt drop its active window.
        MSG msg{HandleOf(this), WM_ACTIVATE, WA_INACTIVE, 0, 0, {0, 0}};
        long result = 0;
        return nativeEvent("windows_generic_MSG", &msg, &result);
    }
};

TEST_F(GQUIWinWidgetTest, DeactivationFromTheHostClearsQtsActiveWindow)
{
    DeactivatedWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(&window, QApplication::activeWindow());
    EXPECT_FALSE(window.Deactivate());
    EXPECT_EQ(nullptr, QApplication::activeWindow());
}

struct EventRecord
{
    // Static because the callback is a plain function pointer without a context argument. The
    // codes outlive a test, so they are cleared before use.
    static inline std::vector<long> sCodes;
    static void Event(HWND, long code) { sCodes.push_back(code); }
};

TEST_F(GQUIWinWidgetTest, AWindowWithoutStoredGeometryOpensCentredOnTheCursorsScreenAndIsActivated)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // The cursor stands near a corner, so a window placed relative to the cursor itself would miss
    // the expected centre.
    QCursor::setPos(screen->geometry().topLeft() + QPoint(50, 50));
    EventRecord::sCodes.clear();
    GQtUISupportLayer::SetWindowEventCallback(&EventRecord::Event);
    {
        CentredWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QRect frame = window.frameGeometry();
        const QRect s = screen->geometry();
        // The frame is measured, decoration included. Each half is rounded by itself: a screen
        // 1280 wide and a frame 301 wide give 640 - 150 = 490, where halving the difference would
        // give 489.
        EXPECT_EQ(QPoint(s.x() + s.width() / 2 - frame.width() / 2, s.y() + s.height() / 2 - frame.height() / 2),
                  frame.topLeft());
        SaveScreenshot(&window, "gqtui-centred-window");
        window.hide();
    }
    // Taken out only after the window is destroyed, so codes sent during destruction would be
    // recorded too, and the last one must still be the hidden code.
    GQtUISupportLayer::SetWindowEventCallback(nullptr);
    EXPECT_NE(std::find(EventRecord::sCodes.begin(), EventRecord::sCodes.end(), GQtUISupportLayer::cActivated),
              EventRecord::sCodes.end());
    EXPECT_EQ(GQtUISupportLayer::cHidden, EventRecord::sCodes.back());
}

} // namespace

#include "GQUIWinWidgetTest.moc"
