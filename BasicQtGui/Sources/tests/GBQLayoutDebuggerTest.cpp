// BasicQtGui/Sources/tests/GBQLayoutDebuggerTest.cpp - the guides, read back from grabbed pixels.
#include "GBQLayoutDebugger.h"

#include "GBQTestSupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QImage>
#include <QPaintEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

/// One debugger on the run's application, for this suite only: the guides would cover what the
/// other suites read back.
class GBQLayoutDebuggerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sDebugger = new GBQLayoutDebugger;
        qApp->installEventFilter(sDebugger);
    }
    static void TearDownTestSuite()
    {
        qApp->removeEventFilter(sDebugger);
        delete sDebugger;
    }

    /// A plain widget paints nothing of its own, so the guides stay visible.
    static QImage Grab(QWidget& widget, const QString& name) { return GrabAndSave(widget, name); }

    static inline GBQLayoutDebugger* sDebugger = nullptr;
};

const QRgb cRed = qRgb(255, 0, 0);
const QRgb cBlue = qRgb(0, 0, 255);

TEST_F(GBQLayoutDebuggerTest, AWidgetWithoutLayoutGetsOnlyItsBlueOutline)
{
    QWidget widget;
    widget.resize(60, 40);
    const QImage image = Grab(widget, "no-layout");
    EXPECT_TRUE(Is(image, 0, 0, cBlue));
    EXPECT_TRUE(Is(image, 30, 0, cBlue));
    EXPECT_TRUE(Is(image, 0, 20, cBlue));
    EXPECT_FALSE(Is(image, 30, 20, cBlue));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ASSERT_FALSE(Is(image, x, y, cRed)) << x << "," << y;
}

TEST_F(GBQLayoutDebuggerTest, AGridLayoutGetsDottedCellOutlinesInsideItsSolidOutline)
{
    // Nested, so that the grid's own outline lies inside the widget's blue one.
    QWidget widget;
    auto* outer = new QVBoxLayout(&widget);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(20);
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) grid->addItem(new QSpacerItem(40, 30), row, column);
    widget.resize(220, 140);
    const QImage image = Grab(widget, "grid");
    const QRect outline = grid->geometry();
    // The solid outline of the grid's geometry: every pixel of its top edge is red.
    for (int x = outline.left(); x <= outline.right(); ++x) ASSERT_TRUE(Is(image, x, outline.top(), cRed)) << x;
    // The top edge of a first-row cell is dotted: red and background alternate along it.
    const QRect cell = grid->cellRect(0, 1);
    EXPECT_LE(4, CountRowRuns(image.copy(cell.left(), cell.top(), cell.width(), 1), 0, cRed));
    // Six cells: three dotted runs of tops in the first row, between the gaps of the spacing.
    EXPECT_LE(3, CountRowRuns(image, grid->cellRect(1, 0).top(), cRed));
}

TEST_F(GBQLayoutDebuggerTest, AHiddenChildGetsNoGuidesButItsLayoutsOutlineStays)
{
    QWidget widget;
    auto* outer = new QVBoxLayout(&widget);
    outer->setContentsMargins(6, 6, 6, 6);
    auto* layout = new QVBoxLayout;
    outer->addLayout(layout);
    layout->setContentsMargins(8, 8, 8, 8);
    auto* shown = new QWidget;
    auto* hidden = new QWidget;
    shown->setFixedHeight(30);
    hidden->setFixedHeight(30);
    layout->addWidget(shown);
    layout->addWidget(hidden);
    layout->addStretch();
    widget.resize(120, 100);
    widget.show();
    const QRect hiddenPlace = hidden->geometry();
    hidden->hide();
    outer->activate();
    const QImage image = Grab(widget, "hidden-child");
    EXPECT_TRUE(Is(image, shown->x(), shown->y() + shown->height() / 2, cBlue));
    EXPECT_FALSE(Is(image, hiddenPlace.x(), hiddenPlace.y() + hiddenPlace.height() / 2, cBlue));
    EXPECT_TRUE(Is(image, layout->geometry().left(), layout->geometry().center().y(), cRed));
}

TEST_F(GBQLayoutDebuggerTest, TheFilterNeverConsumesAnEvent)
{
    QWidget widget;
    widget.resize(10, 10);
    QPaintEvent paint(widget.rect());
    QEvent other(QEvent::User);
    EXPECT_FALSE(sDebugger->eventFilter(&widget, &other));
    QObject plain;
    EXPECT_FALSE(sDebugger->eventFilter(&plain, &paint));
}

} // namespace
