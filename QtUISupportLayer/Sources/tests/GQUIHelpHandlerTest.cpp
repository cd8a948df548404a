// QtUISupportLayer/Sources/tests/GQUIHelpHandlerTest.cpp - hover help under a real X server: the
// pointer moved by the test, time passed by the test's clock, each step one idle signal.
#include "GQUIHelpHandler.h"

#include "GQUITestSupport.h"
#include "GQStringSupport.h"
#include "GSignal.h"

#include <QCursor>
#include <QDialog>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

/// A help area with its pane, and an outer registered widget that holds an inner one.
class GQUIHelpHandlerTest : public ::testing::Test
{
protected:
    // The order matters. The layer comes first, because the listener does not exist while it is
    // stopped, and the window must be exposed before the pointer is placed by global coordinates.
    // The last two calls park the pointer on the pane, which has no help text, so each test starts
    // with an empty pane and no help widget under the mouse.
    void SetUp() override
    {
        mLayer = std::make_unique<ScopedLayer>();
        // The clock is static and outlives a test, so it is set back here. Only the differences
        // made by Pass matter, not the 100.
        sNow = 100.0;
        GQUIHelpHandler::SetClock(&Now);
        mArea = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(mArea.get());
        mOuter = new QWidget;
        mOuter->setFixedSize(200, 120);
        mInner = new QWidget(mOuter);
        // In the outer widget's coordinates this covers x 100 to 179 and y 20 to 99. The outer
        // point (5, 5) stays free, while (120, 40) falls on the inner widget.
        mInner->setGeometry(100, 20, 80, 80);
        mPane = new QTextEdit;
        mPane->setFixedHeight(60);
        layout->addWidget(mOuter);
        layout->addWidget(mPane);
        mArea->move(200, 200);
        mArea->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mArea.get()));
        GQUIHelpHandler::RegisterWidget(mArea.get(), mPane);
        GQUIHelpHandler::AddHelpText(mOuter, GString("Outer help"));
        GQUIHelpHandler::AddHelpText(mInner, GString("Inner help"));
        MoveTo(mPane);
        Idle();
    }
    // The area is unregistered while its widgets still exist, and the layer goes last because the
    // handler calls before it need it running.
    void TearDown() override
    {
        GQUIHelpHandler::UnregisterWidget(mArea.get());
        mArea.reset();
        GQUIHelpHandler::SetClock(nullptr);
        mLayer.reset();
    }

    static double Now() { return sNow; }
    static void Pass(double seconds) { sNow += seconds; }
    // No real time is waited for. After moving the pointer or passing time, a test runs one such
    // round before it looks at the result.
    static void Idle() { GBasicSignals::DevoteTimeToIdlers(); }
    /// Puts the pointer on a point of the widget that no child covers.
    static void MoveTo(QWidget* widget, QPoint at = QPoint(5, 5))
    {
        QCursor::setPos(widget->mapToGlobal(at));
        // A failed assertion returns from this helper only; the calling test goes on.
        ASSERT_EQ(widget->mapToGlobal(at), QCursor::pos());
    }
    QString Shown() const { return mPane->toPlainText(); }

    static inline double sNow = 0.0;
    std::unique_ptr<ScopedLayer> mLayer;
    std::unique_ptr<QWidget> mArea;
    // The raw pointers are owned through Qt parents below mArea and are dead once it is reset.
    QWidget* mOuter = nullptr;
    QWidget* mInner = nullptr;
    QTextEdit* mPane = nullptr;
};

TEST_F(GQUIHelpHandlerTest, TheInnerTextShowsAfterTheDelayAndTheOuterOneAfterLeaving)
{
    MoveTo(mOuter);
    Idle();
    // The time idler exists only while a text is waiting for its delay, and is gone once the text
    // is shown.
    EXPECT_TRUE(GQUIHelpHandler::HasTimeIdler());
    Pass(0.5);
    Idle();
    EXPECT_EQ(QStringLiteral("Outer help"), Shown());
    EXPECT_FALSE(GQUIHelpHandler::HasTimeIdler());

    MoveTo(mInner);
    Idle();
    // After 0.3 seconds the old text still stands; the second 0.3 makes 0.6, which is past the
    // delay. Together with the test that rests for 0.4, this places the delay above 0.4 and at no
    // more than 0.5 seconds.
    Pass(0.3);
    Idle();
    EXPECT_EQ(QStringLiteral("Outer help"), Shown());
    Pass(0.3);
    Idle();
    EXPECT_EQ(QStringLiteral("Inner help"), Shown());
    SaveScreenshot(mArea.get(), "gqtui-hover-help");

    MoveTo(mOuter);
    Idle();
    // Going back to the outer widget waits as well: the inner text stays until the delay is over.
    EXPECT_EQ(QStringLiteral("Inner help"), Shown());
    Pass(0.5);
    Idle();
    EXPECT_EQ(QStringLiteral("Outer help"), Shown());

    // Leaving the last widget of the area leaves its text in the pane.
    MoveTo(mPane);
    Idle();
    Pass(1.0);
    Idle();
    EXPECT_EQ(QStringLiteral("Outer help"), Shown());
    EXPECT_EQ(0, GQUIHelpHandler::GetActiveCount());
    EXPECT_FALSE(GQUIHelpHandler::HasTimeIdler());
}

TEST_F(GQUIHelpHandlerTest, JumpingStraightOntoTheInnerWidgetShowsTheInnerText)
{
    // The point is (105, 25) in the outer widget, so both registered widgets contain it, and the
    // inner one must win.
    MoveTo(mInner);
    Idle();
    Pass(0.5);
    Idle();
    EXPECT_EQ(QStringLiteral("Inner help"), Shown());
}

TEST_F(GQUIHelpHandlerTest, RestingForLessThanTheDelayShowsNothingNew)
{
    MoveTo(mInner);
    Idle();
    Pass(0.4);
    Idle();
    // Leaving after 0.4 seconds drops the waiting text. Without that, the full second passed next
    // would bring it up.
    MoveTo(mPane);
    Idle();
    Pass(1.0);
    Idle();
    EXPECT_EQ(QString(), Shown());
}

TEST_F(GQUIHelpHandlerTest, AHiddenRegisteredWidgetUnderTheMouseIsNotEntered)
{
    mInner->hide();
    // This point lies inside the hidden inner widget's rectangle, so a lookup by geometry alone
    // would find the wrong widget.
    MoveTo(mOuter, QPoint(120, 40));
    Idle();
    EXPECT_FALSE(GQUIHelpHandlerListener::GetInstance()->IsEntered(mInner));
    EXPECT_TRUE(GQUIHelpHandlerListener::GetInstance()->IsEntered(mOuter));
}

TEST_F(GQUIHelpHandlerTest, AWidgetDestroyedWhileRegisteredAndEnteredIsDroppedFirst)
{
    MoveTo(mInner);
    Idle();
    Pass(0.5);
    Idle();
    ASSERT_EQ(QStringLiteral("Inner help"), Shown());
    // The address is kept only to ask whether it is still registered; it is never dereferenced.
    // The pointer does not move after the delete, so the idle calls have to find the outer widget
    // at the same spot.
    QWidget* gone = mInner;
    delete mInner;
    mInner = nullptr;
    EXPECT_FALSE(GQUIHelpHandlerListener::GetInstance()->IsRegistered(gone));
    // The next idle calls read only live widgets (AddressSanitizer watches); the outer text is
    // back after the delay, as after leaving.
    Idle();
    Pass(0.5);
    Idle();
    EXPECT_EQ(QStringLiteral("Outer help"), Shown());
}

TEST_F(GQUIHelpHandlerTest, InAModalWindowTheTextChangesAtOnce)
{
    QDialog dialog;
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* button = new QWidget;
    button->setFixedSize(120, 60);
    auto* pane = new QTextEdit;
    layout->addWidget(button);
    layout->addWidget(pane);
    dialog.move(600, 200);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The dialog is a second area with its own pane, so the fixture's pane plays no part here.
    GQUIHelpHandler::RegisterWidget(&dialog, pane);
    GQUIHelpHandler::AddHelpText(button, GString("Modal help"));
    MoveTo(button);
    Idle();
    // One idle round was enough, with no time passed; the same move in the fixture's window needs
    // half a second.
    EXPECT_EQ(QStringLiteral("Modal help"), pane->toPlainText());
    EXPECT_FALSE(GQUIHelpHandler::HasTimeIdler());
    // The dialog lives on the stack, so it is unregistered before it is destroyed at the end of
    // the test.
    GQUIHelpHandler::UnregisterWidget(&dialog);
}

TEST_F(GQUIHelpHandlerTest, SetHelpTextShowsAtOnceAndWidgetsOutsideEveryAreaAreIgnored)
{
    MoveTo(mOuter);
    Idle();
    // The outer text is still waiting at this point. The direct text takes its place, and the wait
    // is cancelled with it.
    GQUIHelpHandler::SetHelpText(mInner, GString("Direct"));
    EXPECT_EQ(QStringLiteral("Direct"), Shown());
    EXPECT_FALSE(GQUIHelpHandler::HasTimeIdler());
    // This widget has no registered area above it, so entering it must not add to the active
    // count.
    QWidget stray;
    GQUIHelpHandler::EnterWidget(&stray, GString("Nowhere"));
    GQUIHelpHandler::LeaveWidget(&stray);
    EXPECT_EQ(0, GQUIHelpHandler::GetActiveCount());
}

// No fixture, and so no running layer: GetInstance gives null, and both calls have to return
// quietly although the widget is null too.
TEST(GQUIHelpHandlerStoppedTest, NothingIsRegisteredWhileTheLayerIsStopped)
{
    EXPECT_EQ(nullptr, GQUIHelpHandlerListener::GetInstance());
    QWidget* none = nullptr;
    GQUIHelpHandler::AddHelpText(none, GString("ignored"));
    GQUIHelpHandler::RemoveHelpText(none);
}

} // namespace
