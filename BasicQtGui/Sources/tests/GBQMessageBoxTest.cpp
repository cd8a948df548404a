// BasicQtGui/Sources/tests/GBQMessageBoxTest.cpp - the width spacer, across Qt's rebuilds of the grid.
#include "GBQMessageBox.h"

#include "GBQTestSupport.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>

#include <gtest/gtest.h>

namespace {

// Counts the spacer items whose hint has exactly this width. spacerItem() gives null for an item
// that holds a widget or a layout, so those are passed over.
int SpacersOfWidth(const QMessageBox& box, int width)
{
    int count = 0;
    for (int i = 0; i < box.layout()->count(); ++i)
        if (QSpacerItem* spacer = box.layout()->itemAt(i)->spacerItem())
            if (spacer->sizeHint().width() == width) ++count;
    return count;
}

TEST(GBQMessageBoxTest, TheWidthOnlyGrows)
{
    GBQMessageBox box(QMessageBox::Information, QStringLiteral("Title"), QStringLiteral("Text"), QMessageBox::Ok);
    EXPECT_EQ(nullptr, box.widthSpacer());
    box.setMinimumTextWidth(300);
    // The smaller request after the larger one must change nothing: 300 then 200 leaves 300, while
    // the 400 further down is taken.
    box.setMinimumTextWidth(200);
    ASSERT_NE(nullptr, box.widthSpacer());
    EXPECT_EQ(300, box.widthSpacer()->sizeHint().width());
    // The spacer has an effect only if the layout counts it, so the layout's minimum is checked as
    // well as the spacer's own hint.
    EXPECT_LE(300, box.layout()->minimumSize().width());
    box.setMinimumTextWidth(400);
    EXPECT_EQ(400, box.widthSpacer()->sizeHint().width());
    SaveScreenshot(box.grab().toImage(), QStringLiteral("message-box-400"));
}

// Qt deletes the grid, and the spacer in it, when the informative text or the icon changes.
TEST(GBQMessageBoxTest, TheWidthSurvivesTheRebuildsOfTheGrid)
{
    GBQMessageBox box;
    box.setText(QStringLiteral("Text"));
    box.setMinimumTextWidth(300);
    box.setInformativeText(QStringLiteral("More"));
    box.setIcon(QMessageBox::Warning);
    // Asking for less after the rebuilds shows that the 300 is still known: a box that had
    // forgotten it would end at 200.
    box.setMinimumTextWidth(200);
    ASSERT_NE(nullptr, box.widthSpacer());
    EXPECT_EQ(300, box.widthSpacer()->sizeHint().width());
    // Exactly one, so a rebuild neither loses the spacer nor leaves a second one beside it.
    EXPECT_EQ(1, SpacersOfWidth(box, 300));
    EXPECT_LE(300, box.layout()->minimumSize().width());
}

TEST(GBQMessageBoxTest, FittingMakesRoomForTheWidestLinePlusFifty)
{
    GBQMessageBox box;
    const QString wide = QStringLiteral("The widest line of all the lines here");
    // The widest line comes last, behind a short and an empty one, so measuring just the first
    // line would fail.
    box.fitToText(QStringLiteral("short\n\n") + wide);
    ASSERT_NE(nullptr, box.widthSpacer());
    EXPECT_EQ(box.fontMetrics().horizontalAdvance(wide) + 50, box.widthSpacer()->sizeHint().width());

    GBQMessageBox empty;
    // Lines without any text ask for no width at all, so no spacer is made, not even one of the
    // extra 50 px.
    empty.fitToText(QStringLiteral("\n"));
    EXPECT_EQ(nullptr, empty.widthSpacer());
}

} // namespace
