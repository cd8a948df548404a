// QtUISupportLayer/Sources/tests/GQUIActionsMenuTest.cpp - the "Actions" button's looks, and its
// menu opened by a real click on a real X server.
#include "GQUIActionsMenu.h"

#include "GQUITestSupport.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(GQUIActionsMenuTest, ALinkLikeButtonThatOpensItsMenuAtOnce)
{
    ScopedLayer layer;  // the layer's texts
    GQUIActionsMenu button;
    EXPECT_EQ(QStringLiteral("Actions"), button.text());
    EXPECT_TRUE(button.font().underline());
    EXPECT_EQ(QColor(123, 90, 255, 255), button.palette().color(QPalette::ButtonText));
    EXPECT_EQ(Qt::ToolButtonTextBesideIcon, button.toolButtonStyle());
    EXPECT_EQ(QSize(10, 10), button.iconSize());
    EXPECT_EQ(QToolButton::InstantPopup, button.popupMode());
    EXPECT_EQ(QStringLiteral("QToolButton { border: none } QToolButton::menu-indicator { "
                             "height:10;width:10;subcontrol-position: right center; }"),
              button.styleSheet());
    EXPECT_EQ(button.sizeHint() + QSize(10, 0), button.minimumSizeHint());

    auto* menu = new QMenu(&button);
    menu->addAction(QStringLiteral("Rename"));
    button.setMenu(menu);
    ASSERT_TRUE(ShowActive(&button));
    SaveScreenshot(&button, "GQUIActionsMenu");

    // The press runs the menu's own loop; the check runs inside it and closes the menu again.
    bool opened = false;
    QTimer::singleShot(0, menu, [&] {
        opened = menu->isVisible() && QApplication::activePopupWidget() == menu;
        menu->close();
    });
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(menu->isVisible());
}

} // namespace
