// QtUISupportLayer/Sources/GQUIActionsMenu.cpp
#include "GQUIActionsMenu.h"

#include "GQStringSupport.h"
#include "GStringPool.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPalette>

namespace {

// Everything is set up once in the constructor: the application's font and palette are copied and
// changed only in underline and text colour, then the style sheet removes the border and places
// the arrow.
const int32_t cActionsStringID = 2100;
const int cIconSide = 10;
const int cArrowRoom = 10;

} // namespace

GQUIActionsMenu::GQUIActionsMenu(QWidget* parent) : QToolButton(parent)
{
    QFont font = QApplication::font();
    font.setUnderline(true);
    setFont(font);
    QPalette palette = QApplication::palette(this);
    palette.setColor(QPalette::ButtonText, QColor(123, 90, 255, 255));
    setPalette(palette);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setText(GQStringSupport::ToQString(GStringPool::GetString(cActionsStringID)));
    setIconSize(QSize(cIconSide, cIconSide));
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none } QToolButton::menu-indicator { "
                                 "height:10;width:10;subcontrol-position: right center; }"));
}

// Keeps a layout from squeezing the arrow into the text: a hint of 60 by 16 becomes 70 by 16.
QSize GQUIActionsMenu::minimumSizeHint() const { return sizeHint() + QSize(cArrowRoom, 0); }
