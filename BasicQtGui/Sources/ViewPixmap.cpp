/*
 * Owns one picture and paints it centred, shrunk where needed, with an optional outline on its
 * edge.
 */
#include "ViewPixmap.h"

#include <QPainter>

ViewPixmap::ViewPixmap(QWidget* owner) : ViewPixmap(nullptr, owner) {}

// The picture must come from new and have no other owner, since the unique pointer deletes it.
ViewPixmap::ViewPixmap(QPixmap* picture, QWidget* owner) : ViewWidgetBase(owner), mPicture(picture)
{
    mWidth = 2;
    mHeight = 2;
}

void ViewPixmap::setPixmap(const QPixmap& picture) { mPicture = std::make_unique<QPixmap>(picture); }

void ViewPixmap::assignPixmap(const QPixmap& picture) { setPixmap(picture); }

QRect ViewPixmap::pictureRect() const
{
    if (!mPicture) return QRect();
    float w = static_cast<float>(mPicture->width());
    float h = static_cast<float>(mPicture->height());
    // A 400 by 200 picture in a 100 by 40 item first becomes 100 by 50, then 80 by 40, and starts
    // 10 pixels from the left.
    if (w > mWidth) {
        h = h * mWidth / w;
        w = mWidth;
    }
    if (h > mHeight) {
        w = w * mHeight / h;
        h = mHeight;
    }
    const int width = static_cast<int>(w);
    const int height = static_cast<int>(h);
    const int left = static_cast<int>(mX) + (static_cast<int>(mWidth) - width) / 2;
    const int top = static_cast<int>(mY) + (static_cast<int>(mHeight) - height) / 2;
    return QRect(left, top, width, height);
}

void ViewPixmap::paint(QPainter* painter)
{
    if (!mPicture || !painter || !mVisible || static_cast<int>(mWidth) == 0 || static_cast<int>(mHeight) == 0) return;
    const QRect target = pictureRect();
    painter->drawPixmap(target, *mPicture);
    if (!mFramed) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(QColor(1, 1, 1, 160), 1));
    painter->setBrush(Qt::NoBrush);
    // A one pixel outline reaches one pixel past the rectangle at the right and bottom, so
    // shrinking it keeps the frame on the picture.
    painter->drawRect(target.adjusted(0, 0, -1, -1));
    painter->restore();
}
