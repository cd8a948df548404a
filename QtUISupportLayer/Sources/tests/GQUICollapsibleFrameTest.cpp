// QtUISupportLayer/Sources/tests/GQUICollapsibleFrameTest.cpp - the collapsible frame and its
// disclosure button.
#include "GQUICollapsibleFrame.h"
#include "GQUIExpandCollapseButton.h"

#include "GQtTestSupport.h"
#include "GQtUITestSupport.h"

#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QTextEdit>
#include <QPixmap>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

/// A frame with a tall content widget and a header widget, in a window of its own.
struct FrameFixture
{
    // The 7 is the pane ID that StateChanged must report. All members exist before this body runs,
    // so the widgets can be handed to the frame here.
    explicit FrameFixture(bool expanded)
        : frame(nullptr, QStringLiteral("Options (shown)"), QStringLiteral("Options"), expanded, 7)
    {
        // A known minimum height lets a test work out how much the frame has to grow when it
        // expands.
        content->setMinimumHeight(120);
        frame.SetContentWidget(content);
        frame.SetHeaderWidget(header);
    }
    // Finds the title by exclusion: the content is a text edit, so the frame's labels are the
    // title and the header. Returns null if there is no label but the header.
    QLabel* Title() const
    {
        for (QLabel* label : frame.findChildren<QLabel*>())
            if (label != header) return label;
        return nullptr;
    }
    GQUIExpandCollapseButton* Button() const { return frame.findChild<GQUIExpandCollapseButton*>(); }

    GQUICollapsibleFrame frame;
    // Never deleted here: once set, the content becomes a child of the frame, which deletes its
    // children with itself.
    QTextEdit* content = new QTextEdit(QStringLiteral("Bleed and marks"));
    QLabel* header = new QLabel(QStringLiteral("Header"));
};

/// The pane ID and state of each StateChanged.
struct ChangeRecord
{
    // The lambda keeps a pointer to this record and the connection lasts as long as the frame. The
    // record must therefore stay where it is, neither copied nor moved, while the frame can still
    // emit.
    explicit ChangeRecord(GQUICollapsibleFrame& frame)
    {
        QObject::connect(&frame, &GQUICollapsibleFrame::StateChanged,
                         [this](int paneID, bool state) { changes.emplace_back(paneID, state); });
    }
    std::vector<std::pair<int, bool>> changes;
};

TEST(GQUICollapsibleFrameTest, ClickFlipsStateContentTitleAndSizeAndSignalsOnce)
{
    FrameFixture f(false);
    f.frame.show();
    EXPECT_FALSE(f.frame.IsExpanded());
    EXPECT_TRUE(f.content->isHidden());
    EXPECT_TRUE(f.header->isHidden());
    EXPECT_EQ(QStringLiteral("Options"), f.Title()->text());
    // Taken before the first click as the baseline for both the growth on expanding and the return
    // to the old size on collapsing.
    const QSize collapsed = f.frame.sizeHint();
    f.frame.adjustSize();
    SaveScreenshot(&f.frame, "collapsible-frame-collapsed");

    // Connected only now, so the list holds nothing but the changes caused by the clicks below.
    ChangeRecord record(f.frame);
    f.Button()->click();
    // Fatal on purpose, since the next lines read element 0.
    ASSERT_EQ(1u, record.changes.size());
    EXPECT_EQ(7, record.changes[0].first);
    EXPECT_TRUE(record.changes[0].second);
    EXPECT_TRUE(f.frame.IsExpanded());
    EXPECT_TRUE(f.Button()->IsExpanded());
    EXPECT_FALSE(f.content->isHidden());
    EXPECT_FALSE(f.header->isHidden());
    EXPECT_EQ(QStringLiteral("Options (shown)"), f.Title()->text());
    // The content's height joins the hint: the frame grows by at least its minimum.
    const QSize expanded = f.frame.sizeHint();
    // With a collapsed hint 30 high, for example, the expanded one must be at least 150.
    EXPECT_GE(expanded.height(), collapsed.height() + 120);
    f.frame.adjustSize();
    SaveScreenshot(&f.frame, "collapsible-frame-expanded");

    f.Button()->click();
    ASSERT_EQ(2u, record.changes.size());
    EXPECT_FALSE(record.changes[1].second);
    EXPECT_TRUE(f.content->isHidden());
    // Collapsing must give back all of the height, not just hide the content and leave a gap.
    EXPECT_EQ(collapsed, f.frame.sizeHint());
}

TEST(GQUICollapsibleFrameTest, SetStateFromCodeEmitsNothing)
{
    FrameFixture f(true);
    ChangeRecord record(f.frame);
    // The frame starts expanded, so both calls are real changes of state. An empty record thus
    // shows that SetState stays silent where a click on the button signals.
    f.frame.SetState(false);
    f.frame.SetState(true);
    EXPECT_TRUE(record.changes.empty());
    EXPECT_FALSE(f.content->isHidden());
}

TEST(GQUICollapsibleFrameTest, DisplayFlagsDecideWhatShows)
{
    struct Row
    {
        const char* name;
        // A bit mask of the frame's display flags; 0 leaves the decision to the expanded state
        // alone.
        int flags;
        bool expanded;
        bool contentShown;
        bool headerShown;
    };
    // Content shows when the frame is expanded and cNeverShowContent is not set. The header
    // follows the state too, unless a flag overrides it, and cAlwaysShowHeader wins over
    // cNeverShowHeader when both are set, as the last row shows.
    const Row rows[] = {
        {"none, expanded", 0, true, true, true},
        {"none, collapsed", 0, false, false, false},
        {"never content, expanded", GQUICollapsibleFrame::cNeverShowContent, true, false, true},
        {"always header, collapsed", GQUICollapsibleFrame::cAlwaysShowHeader, false, false, true},
        {"never header, expanded", GQUICollapsibleFrame::cNeverShowHeader, true, true, false},
        {"never and always header, collapsed",
         GQUICollapsibleFrame::cNeverShowHeader | GQUICollapsibleFrame::cAlwaysShowHeader, false, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new frame for each row, so no flags carry over from the row before.
        FrameFixture f(row.expanded);
        f.frame.SetDisplayFlags(row.flags);
        // isHidden() asks about the widget's own state. The frame is never shown in this test, so
        // isVisible() would be false for every row.
        EXPECT_EQ(row.contentShown, !f.content->isHidden());
        EXPECT_EQ(row.headerShown, !f.header->isHidden());
    }
}

TEST(GQUICollapsibleFrameTest, WidgetsSetLaterFollowTheStateAndReplaceTheirPredecessors)
{
    GQUICollapsibleFrame frame(nullptr, QStringLiteral("Open"), QStringLiteral("Closed"), false, 1);
    frame.SetContentWidget(nullptr);   // ignored
    QLabel* first = new QLabel(QStringLiteral("first"));
    // Set while the frame is collapsed, the content must be hidden at once and not only at the
    // next change of state.
    frame.SetContentWidget(first);
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(&frame, first->parentWidget());

    QLabel* second = new QLabel(QStringLiteral("second"));
    frame.SetContentWidget(second);
    // The first stays the frame's child, out of the layout.
    EXPECT_EQ(&frame, first->parentWidget());
    // indexOf gives -1 for a widget that is not in the layout. As it is still a child, the
    // replaced widget is deleted along with the frame.
    EXPECT_EQ(-1, frame.layout()->indexOf(first));
    EXPECT_NE(-1, frame.layout()->indexOf(second));
    frame.SetState(true);
    EXPECT_FALSE(second->isHidden());
}

/// The button's sign: a horizontal bar always, a vertical one only when collapsed.
TEST(GQUICollapsibleFrameTest, ButtonPaintsMinusWhenExpandedAndPlusWhenCollapsed)
{
    GQUIExpandCollapseButton button(true);
    button.resize(20, 20);
    EXPECT_TRUE(button.IsExpanded());
    const auto render = [&] {
        QImage image(button.size(), QImage::Format_ARGB32);
        // A new QImage holds uninitialised memory, so it is filled before anything is drawn on it.
        image.fill(Qt::transparent);
        button.render(&image);
        return image;
    };
    // The middle row of the 20 pixel high button, where the horizontal bar lies. Column 8 meets
    // both bars: row 10 hits the horizontal one, while rows 8 and 12 can only hit the vertical
    // one.
    const int cy = 10;
    QImage minus = render();
    const QRgb pen = button.palette().color(QPalette::WindowText).rgb();
    // Setting the alpha bits on the pixel leaves only the colour to compare, because rgb() always
    // returns an opaque value.
    EXPECT_EQ(pen, minus.pixel(8, cy) | 0xFF000000);
    EXPECT_NE(pen, minus.pixel(8, cy - 2) | 0xFF000000);
    // The box around the sign takes the palette's dark colour.
    EXPECT_EQ(button.palette().color(QPalette::Dark).rgb(), minus.pixel(4, cy) | 0xFF000000);

    button.Toggle();
    EXPECT_FALSE(button.IsExpanded());
    QImage plus = render();
    EXPECT_EQ(pen, plus.pixel(8, cy) | 0xFF000000);
    // The same pixel that had to differ from the pen colour in the minus; together with the one
    // below the middle it shows that the vertical bar reaches both ways.
    EXPECT_EQ(pen, plus.pixel(8, cy - 2) | 0xFF000000);
    EXPECT_EQ(pen, plus.pixel(8, cy + 2) | 0xFF000000);
    SaveScreenshot(QPixmap::fromImage(plus), "expand-collapse-button-plus");
}

} // namespace
