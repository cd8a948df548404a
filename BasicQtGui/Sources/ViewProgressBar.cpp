/*
 * Keeps a fraction and a label, and paints them as an outline, a row of filled segments and the
 * label to the right. Both value overloads switch paint to the bar and setText switches it to the
 * centred label, so the last of these calls decides what is drawn. None of them asks for a
 * repaint, which is left to the caller.
 */
#include "ViewProgressBar.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>

ViewProgressBar::ViewProgressBar(QWidget* owner) : ViewWidgetBase(owner)
{
    mWidth = 120;
    mHeight = 20;
    value(0.0f);
}

void ViewProgressBar::value(float val)
{
    mValue = std::clamp(val, 0.0f, 1.0f);
    mShowBar = true;
    mText = QString::number(static_cast<int>(mValue * 100)) + QLatin1Char('%');
}

void ViewProgressBar::value(int val)
{
    mValue = static_cast<float>(val) / 100;
    mShowBar = true;
    mText = QString::number(val) + QLatin1Char('%');
}

void ViewProgressBar::setText(const QString& text)
{
    mText = text;
    mShowBar = false;
}

void ViewProgressBar::paint(QPainter* painter)
{
    if (!painter || !mVisible) return;
    const int count = segments();
    const int filled = static_cast<int>(static_cast<float>(count) * mValue);
    const QRectF outline(QPointF(mX, mY), QPointF(mX + static_cast<float>(count * 10 + 1), mY + mHeight - 1));
    painter->drawRect(outline);
    if (!mShowBar) {
        painter->drawText(outline, Qt::AlignCenter, mText);
        return;
    }
    // The int overload can store 1.5 for 150; the outline is already drawn then, but fill and
    // label are left out.
    if (mValue < 0 || mValue > 1) return;
    const QBrush highlight = QApplication::palette().brush(QPalette::Active, QPalette::Highlight);
    for (int k = 0; k < filled; ++k)
        painter->fillRect(QRectF(mX + 2 + 10 * k, mY + 2, 8, mHeight - 3), highlight);
    painter->drawText(QPointF(mX + static_cast<float>(count * 10 + 7), mY + 0.7 * mHeight), mText);
}
