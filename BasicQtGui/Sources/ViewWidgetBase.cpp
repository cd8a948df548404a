/*
 * Holds the geometry and hover state of card items and the arithmetic of the lines that place
 * them. A line starts from its target's position, adds an offset or a size read through its
 * source, and writes the sum through its output pointer. Because it reads the target's current
 * position, targets have to be computed before the lines that depend on them.
 */
#include "ViewWidgetBase.h"

#include <QMouseEvent>

ViewWidgetBase::ViewWidgetBase(QWidget* owner) : mOwner(owner) {}

void ViewWidgetBase::setSize(float width, float height)
{
    setWidth(width);
    setHeight(height);
}

void ViewWidgetBase::setPos(float x, float y)
{
    mX = x;
    mY = y;
}

bool ViewWidgetBase::copyGeometry(const ViewWidgetBase* other, int dx, int dy)
{
    if (!other) return false;
    mX = other->mX + dx;
    mY = other->mY + dy;
    if (!mSlave) {
        setWidth(other->mWidth);
        setHeight(other->mHeight);
    }
    return true;
}

bool ViewWidgetBase::setHighlightWords(QStringList*) { return false; }

void ViewWidgetBase::linkTo(ViewWidgetBase*) {}

bool ViewWidgetBase::contains(float px, float py) const
{
    return mX < px && px < mX + mWidth && mY < py && py < mY + mHeight;
}

bool ViewWidgetBase::updateHover(QMouseEvent* event)
{
    const QPointF point = event->localPos();
    if (contains(static_cast<float>(point.x()), static_cast<float>(point.y()))) {
        // Leaving clears mDown but not mPressed, so coming back with the press still held sets it
        // again.
        if (mPressed) mDown = true;
        if (mHovered) return false;
        mHovered = true;
        return true;
    }
    mDown = false;
    if (!mHovered) return false;
    mHovered = false;
    return true;
}

void AnchorLine::setOffset(float value)
{
    absolute = value > 1 || value < -1;
    offset = value;
    storage = value;
}

void AnchorLine::setSource(float* value)
{
    absolute = *value > 1 || *value < -1;
    source = value;
    offset = *value;
    storage = absolute ? *value : *value * factor;
}

void AnchorLine::compute(int span)
{
    if (span != 0) factor = static_cast<float>(span);
    const float base = target ? target->position() : 0.0f;
    float value = offset;
    // Behind a target with a negative offset the size is subtracted: 290 with a 40 px source gives
    // 250.
    if (source) value = target && target->offset < 0 ? -*source : *source;
    *output = absolute ? base + value : base + factor * value;
}

ItemRecord::ItemRecord(std::unique_ptr<ViewWidgetBase> wrapped) : item(std::move(wrapped)) { item->setVisible(false); }
