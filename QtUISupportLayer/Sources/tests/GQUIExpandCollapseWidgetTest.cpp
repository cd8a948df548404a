// QtUISupportLayer/Sources/tests/GQUIExpandCollapseWidgetTest.cpp - the expand/collapse widget's
// lines and header row, and the flat group box's painted header, on a real X server.
#include "GQUIExpandCollapseWidget.h"
#include "GQUIFlatGroupBox.h"

#include "GQUIExpandCollapseButton.h"
#include "GQUITestSupport.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// The grid rows of the widget's sunken lines.
std::vector<int> LineRows(GQUIExpandCollapseWidget& widget)
{
    // Only direct items of the grid are visited. An item that is a nested layout, such as the
    // header row, has no widget, so the cast gives null and its lines are not counted here.
    auto* grid = qobject_cast<QGridLayout*>(widget.layout());
    std::vector<int> rows;
    for (int i = 0; i < grid->count(); ++i) {
        auto* frame = qobject_cast<QFrame*>(grid->itemAt(i)->widget());
        // The shape has to be checked as well, because QLabel is also a QFrame and would pass the
        // cast.
        if (!frame || frame->frameShape() != QFrame::HLine) continue;
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        rows.push_back(row);
    }
    return rows;
}

// The line count is checked twice, by position in the grid and by number in the whole widget, so a
// line that lands in the wrong place or is drawn twice shows up.
TEST(GQUIExpandCollapseWidgetTest, LineModesPlaceTheirLines)
{
    const struct {
        int mode;
        std::vector<int> gridRows; // lines in the grid itself
        int headerLines;           // lines in the header row
    } cases[] = {{0, {}, 0}, {1, {0}, 0}, {2, {}, 1}, {3, {2}, 0}, {7, {}, 0}};
    for (const auto& c : cases) {
        GQUIExpandCollapseWidget widget(new QLabel(QStringLiteral("Content")), true, c.mode, true,
                                        QStringLiteral("Title"));
        EXPECT_EQ(c.gridRows, LineRows(widget)) << c.mode;
        int headerLines = 0;
        // findChildren searches the whole tree, so this loop counts the lines of the grid and of
        // the header together; that is why the expected number is the sum of both, for mode 2 it
        // is 1 + 0 and for mode 3 it is 0 + 1.
        for (QFrame* frame : widget.findChildren<QFrame*>())
            if (frame->frameShape() == QFrame::HLine) ++headerLines;
        EXPECT_EQ(c.headerLines + int(c.gridRows.size()), headerLines) << c.mode;
    }
}

TEST(GQUIExpandCollapseWidgetTest, TheButtonShowsAndHidesTheContent)
{
    auto* content = new QLineEdit;
    // Starts collapsed, so the content must stay hidden even after the widget itself is shown.
    GQUIExpandCollapseWidget widget(content, false, 3, false, QStringLiteral("Margins"));
    QSignalSpy changed(&widget, &GQUIExpandCollapseWidget::StateChanged);
    ASSERT_TRUE(ShowActive(&widget));
    EXPECT_TRUE(content->isHidden());
    auto* button = widget.findChild<GQUIExpandCollapseButton*>();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(widget.IsExpanded());
    EXPECT_TRUE(content->isVisible());
    EXPECT_EQ(1, changed.count());
    SaveScreenshot(&widget, "GQUIExpandCollapseWidget");
    widget.SetTitleBold(true);
    widget.SetTitle(QStringLiteral("Page margins"));
    // The content is a line edit, not a label, so this search can't return it in place of the
    // title.
    QLabel* title = widget.findChild<QLabel*>();
    EXPECT_EQ(QStringLiteral("Page margins"), title->text());
    EXPECT_TRUE(title->font().bold());
    // Toggling by code takes the same way as the click: the content is hidden and StateChanged is
    // sent, the second time in all.
    widget.Toggle();
    EXPECT_FALSE(widget.IsExpanded());
    EXPECT_TRUE(content->isHidden());
    EXPECT_EQ(2, changed.count());
}

TEST(GQUIExpandCollapseWidgetTest, HeaderRowHoldsOnlyWhatWasGiven)
{
    // An empty title and mode 0 leave the header row empty, yet its layout still exists in column
    // 1, beside the button in column 0.
    GQUIExpandCollapseWidget bare(new QLabel(QStringLiteral("Content")), true, 0, true, QString());
    auto* grid = qobject_cast<QGridLayout*>(bare.layout());
    QLayout* header = grid->itemAtPosition(0, 1)->layout();
    ASSERT_NE(nullptr, header);
    EXPECT_EQ(0, header->count());
    EXPECT_NE(nullptr, qobject_cast<GQUIExpandCollapseButton*>(grid->itemAtPosition(0, 0)->widget()));

    auto* edit = new QLineEdit(QStringLiteral("keep"));
    // This constructor takes a widget in place of the title text. SetTitle and SetTitleBold then
    // have no title label to act on and must leave the caller's widget untouched.
    GQUIExpandCollapseWidget custom(new QLabel(QStringLiteral("Content")), true, 0, true, edit);
    custom.SetTitle(QStringLiteral("changed"));
    custom.SetTitleBold(true);
    EXPECT_EQ(QStringLiteral("keep"), edit->text());
    EXPECT_FALSE(edit->font().bold());
}

TEST(GQUIFlatGroupBoxTest, TheHeaderCoversTheTopBetweenTheSides)
{
    QWidget window;
    window.setStyleSheet(QString());
    auto* layout = new QVBoxLayout(&window);
    auto* box = new GQUIFlatGroupBox(QStringLiteral("Output"));
    // One pixel of frame puts the side edges at x = 0 and x = width - 1, which the pixel checks
    // below rely on.
    box->setLineWidth(1);
    auto* inner = new QVBoxLayout(box);
    inner->addWidget(new QLabel(QStringLiteral("Resolution")));
    layout->addWidget(box);
    window.resize(260, 120);
    ASSERT_TRUE(ShowActive(&window));
    const QImage image = box->grab().toImage();
    const QColor window0 = box->palette().color(QPalette::Window);
    // Row 0 is header, not frame edge: the header starts at x = 1 and ends at width - 2, the
    // frame's side edges at x = 0 and width - 1 carry on from the sides below.
    const int middle = box->height() / 2;
    // Each side edge is compared at mid-height, well below the header, and at y = 1 beside it.
    // Equal colours mean that the header did not paint over the edge.
    EXPECT_EQ(ColorAt(image, QPoint(0, middle)), ColorAt(image, QPoint(0, 1)));
    EXPECT_EQ(ColorAt(image, QPoint(box->width() - 1, middle)), ColorAt(image, QPoint(box->width() - 1, 1)));
    // The neighbouring pixel must differ, so the header begins directly next to the edge: in a box
    // 200 wide it covers x = 1 to 198 between edges at 0 and 199.
    EXPECT_NE(ColorAt(image, QPoint(0, 1)), ColorAt(image, QPoint(1, 1)));
    EXPECT_NE(ColorAt(image, QPoint(box->width() - 1, 1)), ColorAt(image, QPoint(box->width() - 2, 1)));
    // If all width - 2 pixels of the top row had the window colour, nothing would have been
    // painted there; at least one has to differ.
    EXPECT_LT(CountPixels(image, QRect(1, 0, box->width() - 2, 1), window0), box->width() - 2);
    // The header takes its room from the top margin, so the size hint must not fall below it.
    EXPECT_GE(box->sizeHint().height(), box->contentsMargins().top());
    box->SetTitle(QStringLiteral("Output settings"));
    EXPECT_EQ(QStringLiteral("Output settings"), box->GetTitle());
    SaveScreenshot(&window, "GQUIFlatGroupBox");
}

} // namespace
