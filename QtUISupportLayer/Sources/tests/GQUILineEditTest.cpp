// QtUISupportLayer/Sources/tests/GQUILineEditTest.cpp - keys left to a completer's popup, widgets
// inside a line edit's frame through real resizes, and clearing a text entry's focus, on a real X
// server.
#include "GQUILineEdit.h"

#include "GQUISupport.h"
#include "GQUITestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QSpinBox>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// A widget of a fixed size hint, filled with one colour.
class Sized : public QWidget
{
public:
    Sized(int width, int height, const QColor& colour = Qt::red) : mHint(width, height), mColour(colour) {}
    // Only a hint: no fixed size is set, so the line edit under test decides the real geometry.
    QSize sizeHint() const override { return mHint; }

protected:
    // Painted, not filled from the palette, which the line edit's style sheet replaces.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), mColour); }

private:
    QSize mHint;
    QColor mColour;
};

/// A window that records the keys its children leave to it, before its own focus chain would
/// take Tab.
class KeyWindow : public QWidget
{
public:
    // An object's event filter runs before its own event(), where QWidget would use Tab to move
    // the focus.
    KeyWindow() { installEventFilter(this); }
    std::vector<int> keys;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Everything but key presses passes through. Returning true for a key ends its way here,
        // so it can neither move the focus nor travel further up.
        if (watched != this || event->type() != QEvent::KeyPress) return false;
        keys.push_back(static_cast<QKeyEvent*>(event)->key());
        return true;
    }
};

/// The protected focus hand-over, asked directly.
class OpenLineEdit : public GQUILineEdit
{
public:
    using GQUILineEdit::focusNextPrevChild;
    using GQUILineEdit::GQUILineEdit;
};

// Keys that choose in or close a completion popup must not be used up by the edit. An ignored key
// goes to the parent widget, so the window's record shows which ones the edit let go.
TEST(GQUILineEditTest, NavigationKeysGoToAVisibleCompletionPopup)
{
    KeyWindow window;
    auto* edit = new OpenLineEdit(&window);
    auto* next = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(next);
    auto* completer = new QCompleter(QStringList{QStringLiteral("alpha"), QStringLiteral("alpine"), QStringLiteral("beta")}, edit);
    edit->setCompleter(completer);
    ASSERT_TRUE(ShowActive(&window));
    edit->setFocus(Qt::OtherFocusReason);
    // Two of the three entries start with "al", so the popup has something to offer.
    QTest::keyClicks(edit, QStringLiteral("al"));

    const Qt::Key keys[] = {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab};
    for (Qt::Key key : keys) {
        // A key may have closed the popup in the round before, so it is opened again for each one.
        if (!completer->popup()->isVisible()) completer->complete();
        ASSERT_TRUE(completer->popup()->isVisible()) << key;
        window.keys.clear();
        // Sent to the edit itself, not to the popup. The window must get exactly this key once,
        // with text and focus unchanged.
        QTest::keyClick(edit, key);
        EXPECT_EQ(std::vector<int>{key}, window.keys) << key;
        EXPECT_EQ(QStringLiteral("al"), edit->text()) << key;
        EXPECT_EQ(edit, QApplication::focusWidget()) << key;
    }

    if (!completer->popup()->isVisible()) completer->complete();
    ASSERT_TRUE(completer->popup()->isVisible());
    // QWidget asks this for Tab before it calls keyPressEvent. False means that the focus stays,
    // which lets the key go on to the window.
    EXPECT_FALSE(edit->focusNextPrevChild(true));
    window.keys.clear();
    // An editing key is the counterexample: it changes "al" to "a" and never reaches the window,
    // even with the popup open.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("a"), edit->text());
    EXPECT_TRUE(window.keys.empty());

    // Without the popup, Tab moves on as in any line edit.
    completer->popup()->hide();
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(next, QApplication::focusWidget());
}

// A line edit with a red and a blue widget, both hinting 16 by 16, in a window without a layout,
// so that the geometry a test sets stays as it is. The window owns the edit and deletes it.
class GQUILineEditWithWidgetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mEdit = new GQUILineEditWithWidgets(new Sized(16, 16, Qt::red), new Sized(16, 16, Qt::blue), &mWindow);
        // The frame width depends on the platform's style, so the expected positions are computed
        // from it.
        mFrame = mEdit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, mEdit);
        mWindow.resize(300, 60);
    }

    QWidget mWindow;
    GQUILineEditWithWidgets* mEdit = nullptr;
    int mFrame = 0;
};

TEST_F(GQUILineEditWithWidgetsTest, WidgetsSitInsideTheFrameThroughRealResizes)
{
    EXPECT_TRUE(mEdit->IsLeftWidgetHidden());
    EXPECT_TRUE(mEdit->IsRightWidgetHidden());
    mEdit->setGeometry(10, 10, 30, 24);
    mEdit->SetLeftWidgetVisible(true);
    mEdit->SetRightWidgetVisible(true);
    ASSERT_TRUE(ShowActive(&mWindow));
    // Both do not fit in 30 pixels: the left one narrows, but not below 20.
    EXPECT_EQ(20, mEdit->GetLeftWidget()->width());
    EXPECT_TRUE(mEdit->styleSheet().contains(QStringLiteral("padding-left: 20px; padding-right: 16px;")))
        << mEdit->styleSheet().toStdString();

    // Both widgets fit at these widths, so the left one returns from 20 to 16 pixels and the
    // padding follows.
    for (const QSize size : {QSize(200, 24), QSize(120, 31)}) {
        mEdit->resize(size);
        const QRect area = mEdit->rect();
        // Centred vertically: bottom() is the last row, so a height of 24 gives (23 - 16 + 1) / 2
        // = 4, and a height of 31 gives 15 / 2 = 7.
        EXPECT_EQ(QRect(area.left() + mFrame, (area.bottom() - 16 + 1) / 2, 16, 16), mEdit->GetLeftWidget()->geometry());
        // right() is the last column, 199 at a width of 200, so the widget starts at 183 minus the
        // frame. That leaves one pixel more beside it than on the left side.
        EXPECT_EQ(QRect(area.right() - mFrame - 16, (area.bottom() - 16 + 1) / 2, 16, 16),
                  mEdit->GetRightWidget()->geometry());
        EXPECT_TRUE(mEdit->styleSheet().contains(QStringLiteral("padding-left: 16px; padding-right: 16px;")));
    }
    // Child positions are relative to the edit, so moving the edit must not change them.
    mEdit->move(40, 20);
    EXPECT_EQ(QPoint(mFrame, (mEdit->rect().bottom() - 16 + 1) / 2), mEdit->GetLeftWidget()->pos());
    const QImage image = mEdit->grab().toImage();
    EXPECT_EQ(16 * 16, CountPixels(image, mEdit->GetLeftWidget()->geometry(), Qt::red));
    EXPECT_EQ(16 * 16, CountPixels(image, mEdit->GetRightWidget()->geometry(), Qt::blue));
    // Each widget shows all of its 256 pixels, and the total of 512 shows that neither colour
    // appears anywhere else in the edit.
    EXPECT_EQ(2 * 16 * 16, CountPixels(image, image.rect(), Qt::red) + CountPixels(image, image.rect(), Qt::blue));
    SaveScreenshot(&mWindow, "GQUILineEditWithWidgets");

    mEdit->SetLeftWidgetVisible(false);
    EXPECT_TRUE(mEdit->styleSheet().contains(QStringLiteral("padding-left: 0px; padding-right: 16px;")));
    mEdit->SetRightWidgetVisible(false);
    // With both widgets hidden the style sheet is removed altogether, not left with zero paddings.
    EXPECT_TRUE(mEdit->styleSheet().isEmpty());
    EXPECT_TRUE(mEdit->IsLeftWidgetHidden());
}

TEST_F(GQUILineEditWithWidgetsTest, AReplacedWidgetIsDeletedAndTheNewOneStartsHidden)
{
    // A QPointer turns null when its object is destroyed. No event loop runs before the check, so
    // the old widget must be deleted at once, not later.
    QPointer<QWidget> old = mEdit->GetLeftWidget();
    auto* replacement = new Sized(10, 10);
    mEdit->SetLeftWidget(replacement);
    EXPECT_TRUE(old.isNull());
    EXPECT_EQ(mEdit, replacement->parentWidget());
    EXPECT_TRUE(mEdit->IsLeftWidgetHidden());
    // Null takes the widget away for good, and an absent widget counts as hidden.
    mEdit->SetRightWidget(nullptr);
    EXPECT_EQ(nullptr, mEdit->GetRightWidget());
    mEdit->SetRightWidgetVisible(true);  // no widget: nothing to show
    EXPECT_TRUE(mEdit->IsRightWidgetHidden());
}

TEST_F(GQUILineEditWithWidgetsTest, MinimumSizesByModeFromTheFrameAndTheHints)
{
    // The hints differ in both directions, the left one wider and the right one taller, so each
    // mode gives a result of its own.
    mEdit->SetLeftWidget(new Sized(60, 12));
    mEdit->SetRightWidget(new Sized(40, 30));
    const int f = mFrame;
    // A plain line edit supplies the lower limit for the height, which depends on font and style.
    const int minimumHeight = QLineEdit().minimumSizeHint().height();
    struct Case { int mode, width, height; };
    // Mode 1 measures the left widget, 2 the right, 3 both side by side, and 4 the larger of the
    // two in each direction. With a frame of 2, mode 3 needs 4 + 100 + 2 = 106 by 30 + 4 + 2 = 36,
    // and mode 4 needs 66 by 36. Modes 0 and 5 give the plain minimum.
    const Case cases[] = {
        {0, 50, minimumHeight},
        {1, 2 * f + 60 + 2, 12 + 2 * f + 2},
        {2, 2 * f + 40 + 2, 30 + 2 * f + 2},
        {3, 2 * f + 60 + 40 + 2, 30 + 2 * f + 2},
        {4, 2 * f + 60 + 2, 30 + 2 * f + 2},
        {5, 50, minimumHeight},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::max(c.width, 50), mEdit->GetMinimumWidth(c.mode)) << c.mode;
        EXPECT_EQ(std::max(c.height, minimumHeight), mEdit->GetMinimumHeight(c.mode)) << c.mode;
    }
    // Hidden widgets count too: the sizes are for showing them.
    EXPECT_TRUE(mEdit->IsLeftWidgetHidden());
    mEdit->SetLeftWidget(nullptr);
    // A missing widget adds no width, so mode 3 comes down to the right one's 40 pixels.
    EXPECT_EQ(std::max(2 * f + 40 + 2, 50), mEdit->GetMinimumWidth(3));
}

TEST(GQUITextEntryTest, ClearingTheFocusReachesOnlyTextEntriesInsideTheContainer)
{
    QWidget window;
    auto* inside = new QWidget(&window);
    auto* edit = new QLineEdit(inside);
    auto* spin = new QSpinBox(inside);
    auto* outside = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(inside);
    layout->addWidget(outside);
    ASSERT_TRUE(ShowActive(&window));

    struct Case { QWidget* focus; QWidget* container; bool cleared; };
    // The focus is cleared when the container is the entry itself or any ancestor of it. A spin
    // box counts as a text entry too. A sibling or a null container leaves the focus alone.
    const Case cases[] = {
        {edit, inside, true}, {edit, &window, true}, {edit, edit, true},
        {spin, inside, true}, {outside, inside, false}, {edit, outside, false}, {edit, nullptr, false},
    };
    for (const Case& c : cases) {
        // Set anew in each round, since the round before may have cleared it.
        c.focus->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(c.focus, QApplication::focusWidget());
        GQUISupport::ClearTextEntryFocus(c.container);
        EXPECT_EQ(c.cleared, QApplication::focusWidget() != c.focus) << c.focus->metaObject()->className();
    }
}

} // namespace
