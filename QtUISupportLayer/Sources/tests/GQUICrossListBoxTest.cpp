// QtUISupportLayer/Sources/tests/GQUICrossListBoxTest.cpp - crosses set by real double clicks, and
// the checkable composite's box set by real clicks and keys, on a real X server.
#include "GQUICrossListBox.h"
#include "GQUICustomCheckableWidget.h"

#include "GQUITestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

void DoubleClickRow(GQUICrossListBox& list, int row)
{
    // As the mouse gives it: a click, then the press that makes it a double click.
    const QPoint center = list.visualItemRect(list.topLevelItem(row)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, center);
}

TEST(GQUICrossListBoxTest, ADoubleClickCrossesAnEditableRow)
{
    GQUICrossListBox list;
    list.AddItem(GString("Cyan"), false);
    list.AddItem(GString("Magenta"), true);
    list.AddItem(GString("Yellow"), false);
    QSignalSpy changed(&list, &GQUICrossListBox::CrossStateChanged);
    ASSERT_TRUE(ShowActive(&list));
    EXPECT_EQ(QStringLiteral("+"), list.topLevelItem(1)->text(0));
    EXPECT_EQ(QStringLiteral("Magenta"), list.topLevelItem(1)->text(1));
    EXPECT_EQ(20, list.columnWidth(0));

    DoubleClickRow(list, 2);
    EXPECT_EQ(2, list.GetCurrentRow());
    EXPECT_EQ(QStringLiteral("+"), list.topLevelItem(2)->text(0));
    EXPECT_TRUE(list.IsCurrentCrossed());
    EXPECT_EQ(1, changed.count());
    DoubleClickRow(list, 1);
    EXPECT_TRUE(list.topLevelItem(1)->text(0).isEmpty());
    EXPECT_EQ(2, changed.count());
    SaveScreenshot(&list, "GQUICrossListBox");

    list.SetCrossEditable(false);
    DoubleClickRow(list, 0);
    EXPECT_TRUE(list.topLevelItem(0)->text(0).isEmpty());
    list.SetCurrentRow(2);
    list.SetCurrentCrossed(false);
    EXPECT_EQ(QStringLiteral("+"), list.topLevelItem(2)->text(0));
    EXPECT_EQ(2, changed.count());
}

TEST(GQUICustomCheckableWidgetTest, UsingTheCustomWidgetChecksTheBox)
{
    auto* box = new QCheckBox;
    auto* label = new QLabel(QStringLiteral("Crop marks"));
    GQUICustomCheckableWidget composite(box, label);
    auto* edit = new QLineEdit;
    composite.AddCustomWidget(edit);
    ASSERT_TRUE(ShowActive(&composite));

    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(label, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());

    // A press on the composite's free part toggles against the box's state at that press, not
    // against the state saved at an earlier label click.
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(label, Qt::LeftButton); // saves "checked", leaves it unchecked
    EXPECT_FALSE(box->isChecked());
    const QPoint freePart(composite.width() - 2, composite.height() / 2);
    QTest::mouseClick(&composite, Qt::LeftButton, Qt::NoModifier, freePart);
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(&composite, Qt::LeftButton, Qt::NoModifier, freePart);
    EXPECT_FALSE(box->isChecked());

    // A line edit takes its press: typing into it checks the box, which stays checked.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClicks(edit, QStringLiteral("3 mm"));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(edit, Qt::LeftButton);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(QStringLiteral("3 mm"), edit->text());
    SaveScreenshot(&composite, "GQUICustomCheckableWidget");
    delete box; // placed here, not owned
}

} // namespace
