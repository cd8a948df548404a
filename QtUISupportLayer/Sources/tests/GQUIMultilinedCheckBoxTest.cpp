// QtUISupportLayer/Sources/tests/GQUIMultilinedCheckBoxTest.cpp - wrapped labels beside their
// buttons, and real clicks on the labels, on a real X server.
#include "GQUIMultilinedCheckBox.h"

#include "GQUITestSupport.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the two wrapped-label widgets from the outside: findChild gets the inner button and
// label, clicks go to the label, and the result is read from the button and from the outer
// widget's signals. That covers the whole path from label to button to signal. The label width is
// 150 throughout, and this text is long enough to wrap there. The click tests show their window
// first, while the last test measures a widget that is not shown.
const QString cLongText = QStringLiteral("Keep the fonts of the document embedded, even where the output device has "
                                         "fonts of the same names installed already");

TEST(GQUIMultilinedCheckBoxTest, ALongTextWrapsBesideTheButtonAtTheTop)
{
    GQUIMultilinedCheckBox box(150, cLongText);
    ASSERT_TRUE(ShowActive(&box));
    const QCheckBox* check = box.findChild<QCheckBox*>();
    const QLabel* label = box.findChild<QLabel*>();
    ASSERT_TRUE(check && label);
    EXPECT_TRUE(check->text().isEmpty());
    EXPECT_EQ(150, label->width());
    // Taller than two lines of the label's own font, so the text did wrap at 150.
    EXPECT_GT(label->height(), 2 * label->fontMetrics().height());
    EXPECT_EQ(check->y(), label->y());
    EXPECT_LT(check->height(), label->height());
    // QRect::right() is the last column inside the button, x + width - 1.
    EXPECT_LE(check->geometry().right(), label->x());
    SaveScreenshot(&box, "GQUIMultilinedCheckBox");
}

TEST(GQUIMultilinedCheckBoxTest, AClickOnTheLabelTogglesAnEnabledBoxOnce)
{
    GQUIMultilinedCheckBox box(150, cLongText);
    QSignalSpy toggled(&box, &GQUIMultilinedCheckBox::toggled);
    QSignalSpy changed(&box, &GQUIMultilinedCheckBox::stateChanged);
    ASSERT_TRUE(ShowActive(&box));
    QLabel* label = box.findChild<QLabel*>();
    QCheckBox* check = box.findChild<QCheckBox*>();

    // Clicks 5 pixels above the label's lower edge, so the last wrapped line has to react too.
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(10, label->height() - 5));
    EXPECT_TRUE(check->isChecked());
    ASSERT_EQ(1, toggled.count());
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    ASSERT_EQ(1, changed.count());
    EXPECT_EQ(int(Qt::Checked), changed.at(0).at(0).toInt());

    // Disabled, the widget or its button alone: nothing happens.
    box.setEnabled(false);
    QTest::mouseClick(label, Qt::LeftButton);
    box.setEnabled(true);
    // The outer widget and its label are enabled again here, so only the button's own state can
    // stop the next click.
    check->setEnabled(false);
    QTest::mouseClick(label, Qt::LeftButton);
    check->setEnabled(true);
    EXPECT_TRUE(check->isChecked());
    EXPECT_EQ(1, toggled.count());

    // A change from code signals as well: both counts go from 1 to 2, which also shows that the
    // disabled clicks added none.
    box.SetChecked(false);
    EXPECT_EQ(2, toggled.count());
    EXPECT_EQ(2, changed.count());
}

TEST(GQUIMultilinedCheckBoxTest, ARadioLabelInvertsUnlessItsGroupKeepsItChecked)
{
    QWidget window;
    auto* grouped = new GQUIMultilinedRadioButton(150, QStringLiteral("Grouped"), &window);
    auto* other = new QRadioButton(QStringLiteral("Other"), &window);
    auto* alone = new GQUIMultilinedRadioButton(150, QStringLiteral("Alone"), &window);
    grouped->move(0, 0);
    other->move(0, 40);
    alone->move(0, 80);
    window.resize(200, 120);
    QButtonGroup group;
    // The group takes the inner button, as the outer widget is no QAbstractButton. A QButtonGroup
    // is exclusive by default, so a click cannot uncheck its checked button.
    group.addButton(grouped->findChild<QRadioButton*>());
    group.addButton(other);
    ASSERT_TRUE(ShowActive(&window));

    grouped->SetChecked(true);
    QTest::mouseClick(grouped->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_TRUE(grouped->findChild<QRadioButton*>()->isChecked());

    QSignalSpy toggled(alone, &GQUIMultilinedRadioButton::toggled);
    alone->SetChecked(true);
    QTest::mouseClick(alone->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_FALSE(alone->findChild<QRadioButton*>()->isChecked());
    QTest::mouseClick(alone->findChild<QLabel*>(), Qt::LeftButton);
    EXPECT_TRUE(alone->findChild<QRadioButton*>()->isChecked());
    // Three changes: SetChecked turns it on, the first click off, the second on again.
    EXPECT_EQ(3, toggled.count());
    SaveScreenshot(&window, "GQUIMultilinedRadioButton");
}

TEST(GQUIMultilinedCheckBoxTest, TheRadioLabelsHeightFollowsALongerText)
{
    GQUIMultilinedRadioButton radio(150, QStringLiteral("Short"));
    const QLabel* label = radio.findChild<QLabel*>();
    const int before = label->height();
    EXPECT_EQ(label->sizeHint().height(), before);
    radio.SetText(cLongText);
    EXPECT_EQ(label->sizeHint().height(), label->height());
    EXPECT_GT(label->height(), before);
    // Equal limits fix the height, so a layout can neither stretch nor squeeze the label.
    EXPECT_EQ(label->minimumHeight(), label->maximumHeight());
}

} // namespace
