/*
 * Paints a button in one of four looks and turns mouse events into clicks. A press inside arms the
 * button, and a release clicks it only if it is also inside and the button is visible and enabled.
 * Buttons with an owner are listed in a shared registry under that owner, which lets a link button
 * judge the cursor for all links of the owner together. Buttons and owners may be destroyed in
 * either order.
 */
#include "ViewButton.h"

#include <QFont>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

/// The buttons of each owner; an owner's entry goes with the owner.
QMap<QWidget*, QList<ViewButton*>>& Registry()
{
    static QMap<QWidget*, QList<ViewButton*>> registry;
    return registry;
}

} // namespace

ViewButton::ViewButton(QWidget* owner) : ViewWidgetBase(owner)
{
    mWidth = 50;
    mHeight = 15;
    // Needs the owner already set by the base class. The other two constructors delegate here, so
    // each button registers once.
    registerWithOwner();
}

ViewButton::ViewButton(QPixmap* picture, QWidget* owner) : ViewButton(owner) { mPicture = picture; }

ViewButton::ViewButton(const QString& text, QWidget* owner) : ViewButton(owner) { mText = text; }

ViewButton::~ViewButton()
{
    // The owner may be gone by now, so its pointer serves only as a key. Looking it up with find
    // avoids creating a new entry for a dead owner.
    auto found = Registry().find(mRegisteredOwner);
    if (found != Registry().end()) found->removeAll(this);
}

void ViewButton::registerWithOwner()
{
    if (!mOwner) return;
    mRegisteredOwner = mOwner;
    auto& registry = Registry();
    // The owner's destruction is connected once, with its first button. An entry whose list has
    // become empty stays, so a later button adds no second connection.
    if (!registry.contains(mRegisteredOwner)) {
        QWidget* owner = mRegisteredOwner;
        // The lambda captures the owner's pointer and not the button, which may be destroyed
        // before the owner.
        QObject::connect(owner, &QObject::destroyed, [owner] { Registry().remove(owner); });
    }
    registry[mRegisteredOwner].append(this);
}

// Gives a copy of the list, empty for an unknown owner, without adding an entry.
QList<ViewButton*> ViewButton::buttonsOf(QWidget* owner) { return Registry().value(owner); }

void ViewButton::setText(const QString& text)
{
    if (mType == cLink) {
        const QFontMetrics metrics{QFont()};
        setSize(static_cast<float>(metrics.horizontalAdvance(text)), static_cast<float>(metrics.height()));
    }
    mText = text;
}

bool ViewButton::isInside(QMouseEvent* event) const
{
    const QPointF point = event->localPos();
    return contains(static_cast<float>(point.x()), static_cast<float>(point.y()));
}

void ViewButton::mousePress(QMouseEvent* event)
{
    if (!isInside(event)) return;
    mDown = true;
    mPressed = true;
}

void ViewButton::mouseRelease(QMouseEvent* event)
{
    // Directly connected slots run before the flags below are written, so the button has to
    // outlive the signal.
    if (isInside(event) && mVisible && mPressed && mEnabled) Q_EMIT click();
    mDown = false;
    // Cleared for a release outside too, so a press that was dragged away cannot turn a later
    // release into a click.
    mPressed = false;
    mHovered = false;
}

void ViewButton::mouseMove(QMouseEvent* event)
{
    if (isInside(event)) Q_EMIT toolTipStr(QString());
    if (mType != cLink || !mOwner) return;
    bool overLink = false;
    // Looks at all of the owner's links, not just this one; otherwise a link away from the mouse
    // could undo the hand set by the link under it.
    for (const ViewButton* button : Registry().value(mOwner))
        if (button->mType == cLink && button->mEnabled && button->mVisible && button->isInside(event)) overLink = true;
    mOwner->setCursor(overLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void ViewButton::toolTip(int x, int y)
{
    if (contains(static_cast<float>(x), static_cast<float>(y))) Q_EMIT toolTipStr(mToolTip);
}

void ViewButton::paint(QPainter* painter)
{
    if (!painter || !mVisible) return;
    // The pen, brush, font and hint changes below end with the matching restore, so they do not
    // reach the next item.
    painter->save();
    const QRectF r(mX, mY, mWidth, mHeight);
    const QRectF r2 = r.adjusted(-1, -1, 1, 1);
    const QFontMetrics metrics = painter->fontMetrics();
    switch (mType) {
    case cFramedText:
        if (mFramed) {
            if (mDown) painter->drawRect(r2);
            painter->drawRect(r);
        }
        painter->drawText(r, Qt::AlignCenter, metrics.elidedText(mText, Qt::ElideRight, static_cast<int>(mWidth) - 5));
        break;
    case cGradient: {
        painter->setRenderHint(QPainter::Antialiasing, true);
        painter->setPen(QColor(48, 48, 48, 128));
        QLinearGradient gradient(r.topLeft(), QPointF(r.left(), r.bottom() + 1));
        QRectF shape = r;
        // The stronger gradient and the shape one pixel larger on each side appear only while
        // hovered and not pressed.
        if (!mHovered || mDown) {
            gradient.setColorAt(0, QColor(255, 255, 255, 32));
            gradient.setColorAt(1, QColor(1, 1, 1, 32));
        } else {
            gradient.setColorAt(0, QColor(255, 255, 255, 64));
            gradient.setColorAt(1, QColor(1, 1, 1, 16));
            shape = r2;
        }
        painter->setBrush(gradient);
        // Relative radii are percentages of half the side, so the vertical one is scaled to keep
        // the corners round: at 50 by 15, 25% of 25 and 83.3% of 7.5 are both 6.25.
        painter->drawRoundedRect(shape, 25, mHeight > 0 ? 25 * mWidth / mHeight : 25, Qt::RelativeSize);
        // The default pen draws the text in solid black instead of the translucent outline colour.
        painter->setPen(QPen());
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->drawText(mDown ? r2 : r, Qt::AlignCenter,
                          metrics.elidedText(mText, Qt::ElideRight, static_cast<int>(mWidth) - 8));
        break;
    }
    case cLink: {
        painter->setPen(mEnabled ? QColor(75, 140, 230, 255) : QColor(200, 200, 200, 255));
        QFont font = painter->font();
        font.setUnderline(true);
        painter->setFont(font);
        painter->drawText(r, Qt::AlignCenter, mText);
        break;
    }
    case cPicture:
        if (mDown) painter->drawRect(r);
        // The whole picture is stretched to the item, without keeping its aspect ratio.
        if (mPicture) painter->drawPixmap(r, *mPicture, QRectF(mPicture->rect()));
        break;
    default: break;
    }
    painter->restore();
}
