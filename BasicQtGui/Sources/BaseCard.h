// BasicQtGui/Sources/BaseCard.h - a card of painted items placed by an anchor layout.
#ifndef BASICQTGUI_SOURCES_BASECARD_H
#define BASICQTGUI_SOURCES_BASECARD_H
#include "ViewWidgetBase.h"

#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QPainter;

/// Owns its items and places them inside its rectangle: each item edge is an anchor line on a
/// card edge or on another item's edge. An item is shown only while it is wanted, anchored both
/// ways, inside its limits and its dependencies hold. A concrete card makes its items, anchors
/// them once and fills them in updateItems. Calls naming an item that is not one of the card's
/// (null, of another card, or with a stale index) change nothing.
class BaseCard : public QObject
{
    Q_OBJECT

public:
    enum ItemKind { cPicture = 0, cButton = 1, cProgressBar = 2, cTextColumn = 3, cText = 4 };
    enum Side { cLeft = 0, cRight = 1, cTop = 2, cBottom = 3 };

    BaseCard();
    ~BaseCard() override;
    BaseCard(const BaseCard&) = delete;
    BaseCard& operator=(const BaseCard&) = delete;

    /// Lays the card out in the rectangle (or copies the template's positions) and paints every
    /// visible item in list order.
    virtual void paint(QPainter* painter, const QRect& rect, BaseCard* templateCard = nullptr);
    /// With a template of the same item count, its positions moved to the rectangle; false and
    /// nothing moved for another count.
    virtual bool layout(const QRect& rect, BaseCard* templateCard = nullptr);
    virtual bool hasSameItemCount(const BaseCard* other) const;
    /// One of ItemKind; any other kind adds nothing.
    virtual void addItem(int kind, QWidget* owner);
    virtual void updateItems(const QRect& rect) = 0;
    virtual void setItemVisible(ViewWidgetBase* item, bool visible);
    virtual void setHorizontalLimit(ViewWidgetBase* item, ViewWidgetBase* other);
    virtual void setVerticalLimit(ViewWidgetBase* item, ViewWidgetBase* other);
    virtual void showOnlyWith(ViewWidgetBase* item, ViewWidgetBase* other);
    virtual void showOnlyWithout(ViewWidgetBase* item, ViewWidgetBase* other);
    /// Side is one of Side; the edge goes to the other item's facing edge, or to the card's.
    virtual void anchor(ViewWidgetBase* item, int side, float offset, ViewWidgetBase* other = nullptr);
    /// The alternative is hidden while the item is shown.
    virtual void setAlternative(ViewWidgetBase* item, ViewWidgetBase* other);
    virtual void setShowAlways(ViewWidgetBase* item, bool always);
    /// From 3 px below the card's top to 3 px above its bottom.
    virtual void fillHeight(ViewWidgetBase* item);
    /// Widens the item to the other item's facing edge, or the card's, less 3 px.
    virtual void stretchTo(ViewWidgetBase* item, ViewWidgetBase* other = nullptr);
    virtual QRect geometry() const;
    /// Lays out three times (updateItems between the first and second); with a template only the
    /// copy, without updateItems.
    virtual void setGeometry(const QRect& rect, BaseCard* templateCard = nullptr);
    virtual void fontHeightChanged(int height);
    virtual bool acceptsValue(int value) const;
    virtual QString text() const { return mText; }

    int itemCount() const { return static_cast<int>(mRecords.size()); }
    ViewWidgetBase* item(int index) const;
    /// Whether the last layout hid the item (limits, dependencies or missing anchors).
    bool isHiddenByLayout(ViewWidgetBase* item) const;

protected:
    /// Size changes for concrete cards; with size mode 1 the other side follows.
    void setItemSize(ViewWidgetBase* item, float width, float height);
    void setItemWidth(ViewWidgetBase* item, float width);
    void setItemHeight(ViewWidgetBase* item, float height);
    void setItemHeightFixed(ViewWidgetBase* item, float height);

    QString mText;

private:
    ItemRecord* recordOf(const ViewWidgetBase* item) const;
    void relayout(ItemRecord& record);
    static void scaleWidth(ViewWidgetBase* item, float width);
    static void scaleHeight(ViewWidgetBase* item, float height);

    AnchorLine mLeft;
    AnchorLine mRight;
    AnchorLine mTop;
    AnchorLine mBottom;
    int mX1 = 0;
    int mY1 = 0;
    int mX2 = 0;
    int mY2 = 0;
    // Records stay where they are: lines of other records point into them.
    std::vector<std::unique_ptr<ItemRecord>> mRecords;
};

#endif // BASICQTGUI_SOURCES_BASECARD_H
