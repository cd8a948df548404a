// BasicQtGui/Sources/ViewWidgetBase.h - the painted items of a card, the anchor lines that place
// them and the card's record of each item.
#ifndef BASICQTGUI_SOURCES_VIEWWIDGETBASE_H
#define BASICQTGUI_SOURCES_VIEWWIDGETBASE_H
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QStringList>
#include <QWidget>

#include <memory>

class QMouseEvent;
class QPainter;

/// A lightweight item that paints itself into its own rectangle on the owner widget, with the
/// painter of the view that shows its card; it is no widget and gets its events from that view.
class ViewWidgetBase : public QObject
{
    Q_OBJECT

public:
    /// 0 fixed size, 1 keep the aspect ratio when the layout changes one side, 2 fit to the text.
    enum SizeMode { cFixedSize = 0, cKeepAspect = 1, cFitText = 2 };

    explicit ViewWidgetBase(QWidget* owner);

    virtual void setSizeMode(int mode) { mSizeMode = mode; }
    virtual void setSize(float width, float height);
    virtual void setWidth(float width) { mWidth = width; }
    virtual void setHeight(float height) { mHeight = height; }
    virtual QSize size() const { return QSize(static_cast<int>(mWidth), static_cast<int>(mHeight)); }
    virtual void setPos(float x, float y);
    /// The other's position moved by (dx, dy) and, unless this is a slave, its size.
    virtual bool copyGeometry(const ViewWidgetBase* other, int dx, int dy);
    virtual void setVisible(bool visible) { mVisible = visible; }
    virtual bool isVisible() const { return mVisible; }
    virtual void paint(QPainter* painter) = 0;
    virtual bool setHighlightWords(QStringList* words);
    virtual void linkTo(ViewWidgetBase* other);
    /// Tracks whether the point is inside (strictly); true when the hover state changed and the
    /// view should repaint.
    virtual bool updateHover(QMouseEvent* event);
    virtual bool contentFlag() const { return false; }
    virtual bool isEnabled() const { return mEnabled; }

    void setEnabled(bool enabled) { mEnabled = enabled; }
    int sizeMode() const { return mSizeMode; }
    float x() const { return mX; }
    float y() const { return mY; }
    float width() const { return mWidth; }
    float height() const { return mHeight; }
    /// The position in its card's item list; -1 outside a card.
    int index() const { return mIndex; }
    bool isHovered() const { return mHovered; }
    bool isDown() const { return mDown; }
    bool isSlave() const { return mSlave; }
    QWidget* owner() const { return mOwner; }

protected:
    /// Strictly inside: x < px < x + width and y < py < y + height.
    bool contains(float px, float py) const;

    int mSizeMode = cFixedSize;
    bool mVisible = true;
    bool mEnabled = true;
    float mX = 0;
    float mY = 0;
    float mWidth = 0;
    float mHeight = 0;
    int mIndex = -1;
    bool mHovered = false;
    bool mDown = false;
    bool mPressed = false;
    bool mSlave = false;
    QPointer<QWidget> mOwner;

private:
    friend class BaseCard;
};

/// A line of the anchor layout: its position is the float `output` points to, its own word or an
/// item's x or y. A value (offset or source) above 1 or below -1 is in pixels, any other a
/// fraction of the span it is computed with. Lines point into each other and into items, so they
/// are never copied.
class AnchorLine
{
public:
    AnchorLine() = default;
    AnchorLine(const AnchorLine&) = delete;
    AnchorLine& operator=(const AnchorLine&) = delete;

    float position() const { return *output; }
    /// A fixed value; a line that is not computed reports it at once.
    void setOffset(float value);
    /// The value is read from `value` (an item's width or height) at each computation.
    void setSource(float* value);
    /// From the target's position; a span of 0 keeps the old factor.
    void compute(int span);

    AnchorLine* target = nullptr;
    bool absolute = false;
    float factor = 1.0f;
    float offset = 0.0f;
    float* source = nullptr;
    float* output = &storage;
    float storage = 0.0f;
};

/// What a card knows of one of its items: the item itself (owned), the lines of its four edges,
/// its limits and the items it depends on.
struct ItemRecord
{
    explicit ItemRecord(std::unique_ptr<ViewWidgetBase> wrapped);
    ItemRecord(const ItemRecord&) = delete;
    ItemRecord& operator=(const ItemRecord&) = delete;

    std::unique_ptr<ViewWidgetBase> item;
    // The card's lines, given at each layout.
    AnchorLine* cardLeft = nullptr;
    AnchorLine* cardRight = nullptr;
    AnchorLine* cardTop = nullptr;
    AnchorLine* cardBottom = nullptr;
    AnchorLine left;   // A
    AnchorLine right;  // B
    AnchorLine top;    // C
    AnchorLine bottom; // D
    AnchorLine* horizontalLimit = nullptr;
    AnchorLine* verticalLimit = nullptr;
    AnchorLine* widthReference = nullptr;
    ViewWidgetBase* requiredVisible = nullptr;
    ViewWidgetBase* requiredHidden = nullptr;
    ViewWidgetBase* alternative = nullptr;
    bool leftAnchored = false;
    bool topAnchored = false;
    bool fillHeight = false;
    bool widthFromReference = false;
    bool horizontalAnchorSet = false;
    bool verticalAnchorSet = false;
    bool wantedVisible = true;
    bool hiddenByLayout = false;
    bool showAlways = false;
};

#endif // BASICQTGUI_SOURCES_VIEWWIDGETBASE_H
