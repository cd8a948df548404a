// QtUISupportLayer/Sources/tests/GQUITextEditTest.cpp - the placeholder of the text edit, painted
// only while empty and unfocused, with real clicks on a real X server.
#include "GQUITextEdit.h"

#include "GQUITestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

/// Pixels of the placeholder's line that differ from the viewport's background, right of where
/// a text cursor stands.
int PlaceholderPixels(GQUITextEdit* edit)
{
    const QImage image = edit->viewport()->grab().toImage();
    const int margin = static_cast<int>(edit->document()->documentMargin());
    const QRect line(margin + 4, margin, image.width() - 2 * margin - 4, QFontMetrics(edit->document()->defaultFont()).height());
    const QColor background = ColorAt(image, QPoint(image.width() - 2, image.height() - 2));
    return line.width() * line.height() - CountPixels(image, line, background);
}

TEST(GQUITextEditTest, ThePlaceholderShowsWhileEmptyAndUnfocused)
{
    QWidget window;
    auto* edit = new GQUITextEdit(&window);
    auto* other = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.resize(300, 160);
    edit->SetPlaceholderText(QStringLiteral("Notes for the operator go here"));
    EXPECT_TRUE(edit->placeholderText().isEmpty());
    ASSERT_TRUE(ShowActive(&window));
    other->setFocus(Qt::OtherFocusReason);

    EXPECT_GT(PlaceholderPixels(edit), 20);
    SaveScreenshot(&window, "GQUITextEdit-placeholder");

    QTest::mouseClick(edit->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 40));
    ASSERT_EQ(edit, QApplication::focusWidget());
    EXPECT_EQ(0, PlaceholderPixels(edit));
    SaveScreenshot(&window, "GQUITextEdit-focused");

    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EQ(other, QApplication::focusWidget());
    EXPECT_GT(PlaceholderPixels(edit), 20);

    edit->SetPlaceholderText(QString());
    EXPECT_EQ(0, PlaceholderPixels(edit));
}

} // namespace
