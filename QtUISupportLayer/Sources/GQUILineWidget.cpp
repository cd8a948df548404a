// QtUISupportLayer/Sources/GQUILineWidget.cpp
#include "GQUILineWidget.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>

// Paints a horizontal line with a flat-capped pen; changes of width or colour ask for a repaint.
GQUILineWidget::GQUILineWidget(QWidget* parent) : QWidget(parent) {}

GQUILineWidget::GQUILineWidget(int lineWidth, const QColor& color, QWidget* parent)
    : QWidget(parent), mColor(color), mLineWidth(lineWidth < 1 ? 3 : lineWidth)
{
}

void GQUILineWidget::SetLineWidth(int lineWidth)
{
    if (lineWidth < 1) return;
    mLineWidth = lineWidth;
    // The size hint depends on the line width, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void GQUILineWidget::SetColor(int red, int green, int blue)
{
    mColor = QColor(red, green, blue, 255);
    update();
}

QSize GQUILineWidget::sizeHint() const { return QSize(-1, mLineWidth | 1); }

void GQUILineWidget::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setPen(QPen(QBrush(mColor), mLineWidth, mPenStyle, Qt::FlatCap));
    const QRect area = event->rect();
    // The centre row of the line: width 3 gives top + 1, the middle of three rows.
    const int y = area.top() + (mLineWidth + 1) / 2 - 1;
    painter.drawLine(area.left(), y, area.right() + 1, y);
}
