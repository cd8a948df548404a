// QtUISupportLayer/Sources/GQUINinePointControl.h - a dragged marker that anchors a small object
// on a larger area by one of nine points of each.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUININEPOINTCONTROL_H
#define QTUISUPPORTLAYER_SOURCES_GQUININEPOINTCONTROL_H
#include <QPoint>
#include <QRect>
#include <QWidget>

/// At least 100 × 100: a frame, an inner area and a square marker that the left button drags
/// over the area; it snaps so that one of its nine points lies on one of the area's, the pair
/// closest together. Points are flags (GQUIAnchorPoints: 1 centre, 2 top left, ... 256 right);
/// masks limit the points that may be chosen, and in same-point mode the two must be the same
/// point (the marker is larger and the area's margin smaller). A release after a snap commits
/// the shown pair and emits ValueChanged once.
class GQUINinePointControl : public QWidget
{
    Q_OBJECT

public:
    GQUINinePointControl(QWidget* parent, int areaMask, int markerMask, int areaPoint, int markerPoint,
                         bool samePointMode);

    /// Committed and shown at once; no signal.
    void SetValue(int areaPoint, int markerPoint);
    void GetValue(int& areaPoint, int& markerPoint) const;
    /// Same-point mode: the two are equal; otherwise each has a bit of its mask.
    bool IsAllowed(int markerPoint, int areaPoint) const;

Q_SIGNALS:
    void ValueChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The rectangles of painting and of dragging alike, for the shown (pending) pair.
    static QRect GetFrameRect();
    QRect GetAreaRect() const;
    QRect GetMarkerRect() const { return MarkerRectFor(mPendingAreaPoint, mPendingMarkerPoint); }
    int Margin() const;
    int MarkerSide() const;
    /// The point of the area for an area flag; (0, 0) for anything else.
    QPoint AreaPointFor(int areaPoint) const;
    /// The marker square whose point `markerPoint` lies on the area's point `areaPoint`.
    QRect MarkerRectFor(int areaPoint, int markerPoint) const;

    int mMarkerMask;
    int mAreaMask;
    bool mSamePointMode;
    int mAreaPoint;
    int mMarkerPoint;
    int mPendingAreaPoint;
    int mPendingMarkerPoint;
    QPoint mDragOrigin;
    bool mPressedInside = false;
    bool mMoved = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUININEPOINTCONTROL_H
