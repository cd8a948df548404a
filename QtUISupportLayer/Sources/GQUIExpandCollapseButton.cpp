// QtUISupportLayer/Sources/GQUIExpandCollapseButton.cpp
#include "GQUIExpandCollapseButton.h"

#include <QPen>
#include <QStyleOption>
#include <QStylePainter>

// Draws the expand or collapse sign over a borderless tool button and keeps the flag that selects
// it. A click does not change the flag here; the owner calls SetExpanded() or Toggle(), and the
// repaint follows.
GQUIExpandCollapseButton::GQUIExpandCollapseButton(bool expanded, QWidget* parent)
    : QToolButton(parent), mExpanded(expanded)
{
    setStyleSheet(QStringLiteral("QToolButton { border: none }"));
}

void GQUIExpandCollapseButton::SetExpanded(bool expanded)
{
    mExpanded = expanded;
    update();
}

void GQUIExpandCollapseButton::Toggle()
{
    SetExpanded(!mExpanded);
}

void GQUIExpandCollapseButton::paintEvent(QPaintEvent* event)
{
    // The base class paints first, so the sign ends up on top.
    QToolButton::paintEvent(event);
    QStylePainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    const int x = option.rect.left();
    const int cy = option.rect.top() + option.rect.height() / 2;
    painter.drawLine(x + 6, cy, x + 10, cy);
    // This upright stroke crosses the minus at x + 8, the middle of the box from x + 4 to x + 12,
    // and makes it a plus.
    if (!mExpanded) painter.drawLine(x + 8, cy - 2, x + 8, cy + 2);
    const QPen pen = painter.pen();
    painter.setPen(option.palette.dark().color());
    painter.drawRect(x + 4, cy - 4, 8, 8);
    painter.setPen(pen);
}
