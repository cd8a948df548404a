// BasicQtGui/Sources/tests/GBQLabelTest.cpp - the two eliding labels, against Qt's own elision.
#include "GBQEllipsisLabel.h"
#include "GBQLabel.h"

#include "GBQTestSupport.h"

#include <QFontMetrics>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Both suites share this text. It has to be wider than the 80 and 90 px the labels get below, or
// nothing would be cut; the ASSERT_NE in the first test stops it if a font ever makes the text
// fit.
const QString cLongText = QStringLiteral("A rather long label text that cannot fit into a narrow label");

TEST(GBQEllipsisLabelTest, AnElidedTextShowsTheFullTextAsToolTipUntilNothingIsCut)
{
    GBQEllipsisLabel label(cLongText);
    label.resize(80, 20);
    label.show();
    // The expected text comes from the label's own font metrics at the label's width of 80, so the
    // comparison holds with whatever font the machine supplies.
    const QString elided = label.fontMetrics().elidedText(cLongText, Qt::ElideRight, 80);
    ASSERT_NE(cLongText, elided);
    EXPECT_EQ(elided, label.text());
    EXPECT_EQ(cLongText, label.toolTip());

    label.setElideMode(Qt::ElideLeft);
    EXPECT_EQ(label.fontMetrics().elidedText(cLongText, Qt::ElideLeft, 80), label.text());

    // With 20 px more than the full text needs, nothing is cut, so the label has to restore the
    // whole text and drop its tool tip.
    label.resize(label.fontMetrics().horizontalAdvance(cLongText) + 20, 20);
    EXPECT_EQ(cLongText, label.text());
    EXPECT_TRUE(label.toolTip().isEmpty());
    SaveScreenshot(label.grab().toImage(), QStringLiteral("ellipsis-label-wide"));
}

TEST(GBQLabelTest, LeavingOrEnteringNoElisionAdjustsTheSizeButAChangeBetweenElidingModesDoesNot)
{
    GBQLabel frame(cLongText);
    // Three full stops, not the single ellipsis character: this is the least width the child label
    // keeps in an eliding mode.
    const int dots = frame.label()->fontMetrics().horizontalAdvance(QStringLiteral("..."));
    EXPECT_EQ(0, frame.label()->minimumWidth());

    // 500 x 80 serves as a marker: if the size is still exactly this after a mode change, the
    // frame was not adjusted.
    frame.resize(500, 80);
    frame.setElideMode(Qt::ElideRight);
    EXPECT_EQ(dots, frame.label()->minimumWidth());
    EXPECT_NE(QSize(500, 80), frame.size()) << "adjustSize was not called";

    // The step before changed the size, so the marker is set again.
    frame.resize(500, 80);
    frame.setElideMode(Qt::ElideMiddle);
    EXPECT_EQ(QSize(500, 80), frame.size());
    EXPECT_EQ(dots, frame.label()->minimumWidth());

    frame.setElideMode(Qt::ElideNone);
    EXPECT_EQ(0, frame.label()->minimumWidth());
    EXPECT_EQ(frame.minimumSize(), frame.sizeHint());
}

TEST(GBQLabelTest, TheChildShowsTheTextElidedToTheFramesWidth)
{
    GBQLabel frame(cLongText);
    frame.setElideMode(Qt::ElideRight);
    frame.resize(90, 20);
    frame.show();
    EXPECT_EQ(frame.label()->fontMetrics().elidedText(cLongText, Qt::ElideRight, 90), frame.label()->text());
    EXPECT_EQ(cLongText, frame.text());
    // A new text is elided afresh without a resize; this one fits into 90 px and shows in full.
    frame.setText(QStringLiteral("Short"));
    EXPECT_EQ(QStringLiteral("Short"), frame.label()->text());
    EXPECT_EQ(frame.label()->sizeHint(), frame.sizeHint());
}

} // namespace
