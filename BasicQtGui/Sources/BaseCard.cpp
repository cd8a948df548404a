/*
 * Places a list of items in a rectangle through chained edge lines, then paints them. A concrete
 * card adds its items and anchors them before setting limits or stretching, since those calls read
 * the anchored side. From paint, control goes to setGeometry and layout, which positions the
 * card's edges and relayouts the records in list order. A record reads lines and visibility of
 * other records, so the order of adding counts and setGeometry repeats the pass. With a template
 * card, positions are copied from it instead.
 */
#include "BaseCard.h"

#include "TextColumn.h"
#include "TextString.h"
#include "ViewButton.h"
#include "ViewPixmap.h"
#include "ViewProgressBar.h"

#include <QFontMetrics>
#include <QPainter>

#include <cmath>

BaseCard::BaseCard() = default;

BaseCard::~BaseCard() = default;

// The index finds the record and the pointer comparison confirms it, as an item of another card
// may carry the same index.
ItemRecord* BaseCard::recordOf(const ViewWidgetBase* item) const
{
    if (!item || item->index() < 0 || item->index() >= itemCount()) return nullptr;
    ItemRecord* record = mRecords[static_cast<size_t>(item->index())].get();
    return record->item.get() == item ? record : nullptr;
}

ViewWidgetBase* BaseCard::item(int index) const
{
    return index >= 0 && index < itemCount() ? mRecords[static_cast<size_t>(index)]->item.get() : nullptr;
}

bool BaseCard::isHiddenByLayout(ViewWidgetBase* item) const
{
    const ItemRecord* record = recordOf(item);
    return record && record->hiddenByLayout;
}

void BaseCard::addItem(int kind, QWidget* owner)
{
    std::unique_ptr<ViewWidgetBase> made;
    switch (kind) {
    case cPicture: made = std::make_unique<ViewPixmap>(owner); break;
    case cButton: made = std::make_unique<ViewButton>(owner); break;
    case cProgressBar: made = std::make_unique<ViewProgressBar>(owner); break;
    case cTextColumn: made = std::make_unique<TextColumn>(owner); break;
    case cText: made = std::make_unique<TextString>(owner); break;
    default: return;
    }
    // Read before push_back, so the index equals the record's place in mRecords, which recordOf
    // relies on.
    made->mIndex = itemCount();
    mRecords.push_back(std::make_unique<ItemRecord>(std::move(made)));
}

void BaseCard::setItemVisible(ViewWidgetBase* item, bool visible)
{
    if (ItemRecord* record = recordOf(item)) record->wantedVisible = visible;
}

// The limit is the edge an item meets as it extends away from its anchor: the other's left edge
// for a left-anchored item, its right edge otherwise. The side is read now, and anchor puts the
// card's edge back as the limit, so this call belongs after anchor.
void BaseCard::setHorizontalLimit(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    ItemRecord* limit = recordOf(other);
    if (!record || !limit) return;
    record->horizontalLimit = record->leftAnchored ? &limit->left : &limit->right;
}

void BaseCard::setVerticalLimit(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    ItemRecord* limit = recordOf(other);
    if (!record || !limit) return;
    record->verticalLimit = record->topAnchored ? &limit->top : &limit->bottom;
}

void BaseCard::showOnlyWith(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    if (record && recordOf(other)) record->requiredVisible = other;
}

void BaseCard::showOnlyWithout(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    if (record && recordOf(other)) record->requiredHidden = other;
}

void BaseCard::setAlternative(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    if (record && recordOf(other)) record->alternative = other;
}

void BaseCard::setShowAlways(ViewWidgetBase* item, bool always)
{
    if (ItemRecord* record = recordOf(item)) record->showAlways = always;
}

// Sets up one axis: the named edge follows the target line, and the opposite edge follows the
// named one by the item's width or height. A null other means the card's edge, while an item
// foreign to the card ends the call.
void BaseCard::anchor(ViewWidgetBase* item, int side, float offset, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    ItemRecord* to = recordOf(other);
    if (!record || (other && !to) || side < cLeft || side > cBottom) return;
    ViewWidgetBase* it = record->item.get();
    switch (side) {
    case cLeft:
        record->left.output = &it->mX;
        record->left.setOffset(offset);
        record->left.target = to ? &to->right : &mLeft;
        record->right.setSource(&it->mWidth);
        record->right.target = &record->left;
        record->leftAnchored = true;
        record->horizontalLimit = &mRight;
        record->horizontalAnchorSet = true;
        break;
    case cRight:
        record->left.output = &it->mX;
        record->right.setOffset(-offset);
        record->right.target = to ? &to->left : &mRight;
        record->left.setSource(&it->mWidth);
        record->left.target = &record->right;
        record->leftAnchored = false;
        record->horizontalLimit = &mLeft;
        record->horizontalAnchorSet = true;
        break;
    case cTop:
        record->top.output = &it->mY;
        record->top.setOffset(offset);
        record->top.target = to ? &to->bottom : &mTop;
        record->bottom.setSource(&it->mHeight);
        record->bottom.target = &record->top;
        record->topAnchored = true;
        record->verticalLimit = &mBottom;
        record->verticalAnchorSet = true;
        break;
    default:
        record->top.output = &it->mY;
        record->bottom.setOffset(-offset);
        record->bottom.target = to ? &to->top : &mBottom;
        record->top.setSource(&it->mHeight);
        record->top.target = &record->bottom;
        record->topAnchored = false;
        record->verticalLimit = &mTop;
        record->verticalAnchorSet = true;
        break;
    }
}

// Only the top is anchored here; relayout sets the height to the card's less 6. In a card 40 high
// the item gets 34 and runs from 3 to 37.
void BaseCard::fillHeight(ViewWidgetBase* item)
{
    ItemRecord* record = recordOf(item);
    if (!record) return;
    record->top.output = &record->item->mY;
    record->top.setOffset(3);
    record->top.target = &mTop;
    record->bottom.setSource(&record->item->mHeight);
    record->bottom.target = &record->top;
    record->verticalLimit = &mBottom;
    record->verticalAnchorSet = true;
    record->topAnchored = true;
    record->fillHeight = true;
}

// The width set now is a start from the present line positions; the flag makes relayout measure it
// again in each pass.
void BaseCard::stretchTo(ViewWidgetBase* item, ViewWidgetBase* other)
{
    ItemRecord* record = recordOf(item);
    ItemRecord* to = recordOf(other);
    if (!record || (other && !to)) return;
    float width = 0;
    if (record->leftAnchored) {
        record->widthReference = to ? &to->left : &mRight;
        width = std::fabs(record->widthReference->position() - record->left.position());
    } else {
        record->widthReference = to ? &to->right : &mLeft;
        width = std::fabs(record->right.position() - record->widthReference->position());
    }
    scaleWidth(record->item.get(), width);
    record->widthFromReference = true;
}

QRect BaseCard::geometry() const { return QRect(QPoint(mX1, mY1), QPoint(mX2, mY2)); }

void BaseCard::setGeometry(const QRect& rect, BaseCard* templateCard)
{
    mX1 = rect.left();
    mY1 = rect.top();
    mX2 = rect.right();
    mY2 = rect.bottom();
    layout(rect, templateCard);
    if (templateCard) return;
    updateItems(rect);
    // The first of these passes takes up what updateItems changed. The second lets items that
    // depend on later ones in the list see those in their new state.
    layout(rect);
    layout(rect);
}

void BaseCard::paint(QPainter* painter, const QRect& rect, BaseCard* templateCard)
{
    if (!painter) return;
    // Comes before the layout, so that sizes a card derives from the font height already count in
    // it.
    fontHeightChanged(painter->fontMetrics().height());
    setGeometry(rect, templateCard);
    for (const auto& record : mRecords) record->item->paint(painter);
}

bool BaseCard::hasSameItemCount(const BaseCard* other) const { return other && other->itemCount() == itemCount(); }

bool BaseCard::layout(const QRect& rect, BaseCard* templateCard)
{
    // The shift is measured from the corners the template got in setGeometry, and hiddenByLayout
    // comes from its last relayout, so the template must be laid out first. A template at left 10
    // and a rectangle at left 30 move the items 20 to the right. This card's own anchors are not
    // evaluated.
    if (templateCard) {
        const int dx = rect.left() - templateCard->mX1;
        const int dy = rect.top() - templateCard->mY1;
        if (!hasSameItemCount(templateCard)) return false;
        for (size_t i = 0; i < mRecords.size(); ++i) {
            const ItemRecord& model = *templateCard->mRecords[i];
            ItemRecord& own = *mRecords[i];
            own.item->setVisible(!model.hiddenByLayout && own.wantedVisible);
            own.item->copyGeometry(model.item.get(), dx, dy);
        }
        return true;
    }
    mLeft.setOffset(static_cast<float>(rect.left()));
    // QRect::right() is the last pixel inside, so 1 is added to reach the edge: a rectangle at 10
    // with width 100 has right() 109 and its line at 110.
    mRight.setOffset(static_cast<float>(rect.right() + 1));
    mTop.setOffset(static_cast<float>(rect.top()));
    mBottom.setOffset(static_cast<float>(rect.bottom() + 1));
    for (const auto& record : mRecords) {
        record->cardLeft = &mLeft;
        record->cardRight = &mRight;
        record->cardTop = &mTop;
        record->cardBottom = &mBottom;
        relayout(*record);
    }
    return true;
}

void BaseCard::relayout(ItemRecord& record)
{
    if (!record.cardLeft) return;
    ViewWidgetBase* it = record.item.get();
    const int w = static_cast<int>(record.cardRight->position() - record.cardLeft->position());
    const float h = record.cardBottom->position() - record.cardTop->position();
    // Done before the edges are computed, because they take the height, and with cKeepAspect a
    // changed width too, from the item.
    if (record.fillHeight) scaleHeight(it, h - 6);

    bool overflowAcross = false;
    if (record.leftAnchored) {
        record.left.compute(w);
        record.right.compute(w);
        // An item may pass its limit by up to 3 px: against a limit of 110, a right edge at 113
        // still fits and 114 hides the item.
        overflowAcross = record.horizontalLimit && record.right.position() - record.horizontalLimit->position() > 3;
    } else {
        record.right.compute(w);
        record.left.compute(w);
        overflowAcross = record.horizontalLimit && record.horizontalLimit->position() - record.left.position() > 3;
    }
    bool overflowDown = false;
    if (record.topAnchored) {
        record.top.compute(static_cast<int>(h));
        record.bottom.compute(static_cast<int>(h));
        // Vertically at least 1 px must stay free: against a limit of 40, a bottom at 39 fits and
        // 40 does not.
        overflowDown = record.verticalLimit && record.bottom.position() - record.verticalLimit->position() > -1;
    } else {
        record.bottom.compute(static_cast<int>(h));
        record.top.compute(static_cast<int>(h));
        overflowDown = record.verticalLimit && record.verticalLimit->position() - record.top.position() > -1;
    }
    // With the left edge at 10 and the reference at 110 the width becomes 97. The overflow test
    // above ran with the earlier width; the new one counts from the next pass.
    if (record.widthFromReference && record.widthReference) {
        const float reference = record.widthReference->position();
        scaleWidth(it, record.leftAnchored ? std::fabs(reference - record.left.position() - 3)
                                           : std::fabs(record.right.position() - reference - 3));
    }
    // For items earlier in the list this sees the visibility set in this pass, for later ones the
    // state from before.
    const bool dependenciesPass = (!record.requiredHidden || !record.requiredHidden->isVisible()) &&
                                  (!record.requiredVisible || record.requiredVisible->isVisible());
    record.hiddenByLayout = overflowAcross || overflowDown || !dependenciesPass || !record.horizontalAnchorSet ||
                            !record.verticalAnchorSet;
    // The alternative's own relayout sets its visibility anew, so this lasts to the end of the
    // pass only if the alternative comes earlier in the list.
    if (record.alternative && !record.hiddenByLayout) record.alternative->setVisible(false);
    // showAlways overrules the layout's verdict but not setItemVisible; hiddenByLayout keeps the
    // verdict either way.
    it->setVisible(record.wantedVisible && (record.showAlways || !record.hiddenByLayout));
}

// With cKeepAspect the height follows in proportion: 40 by 20 set to width 80 becomes 80 by 40. An
// old width of 0 gives no ratio, so the height stays.
void BaseCard::scaleWidth(ViewWidgetBase* item, float width)
{
    const float old = item->width();
    if (item->sizeMode() == ViewWidgetBase::cKeepAspect && old != 0) item->setHeight(item->height() * width / old);
    item->setWidth(width);
}

void BaseCard::scaleHeight(ViewWidgetBase* item, float height)
{
    const float old = item->height();
    if (item->sizeMode() == ViewWidgetBase::cKeepAspect && old != 0) item->setWidth(item->width() * height / old);
    item->setHeight(height);
}

void BaseCard::setItemSize(ViewWidgetBase* item, float width, float height)
{
    ItemRecord* record = recordOf(item);
    if (!record) return;
    record->fillHeight = false;
    item->setSize(width, height);
}

void BaseCard::setItemWidth(ViewWidgetBase* item, float width)
{
    if (recordOf(item)) scaleWidth(item, width);
}

void BaseCard::setItemHeight(ViewWidgetBase* item, float height)
{
    if (recordOf(item)) scaleHeight(item, height);
}

// Ends fillHeight, unlike setItemHeight; otherwise the next relayout would replace the height
// given here.
void BaseCard::setItemHeightFixed(ViewWidgetBase* item, float height)
{
    ItemRecord* record = recordOf(item);
    if (!record) return;
    scaleHeight(item, height);
    record->fillHeight = false;
}

void BaseCard::fontHeightChanged(int) {}

bool BaseCard::acceptsValue(int) const { return false; }
