// QtUISupportLayer/Sources/GQUINinePointControl.cpp
#include "GQUINinePointControl.h"

#include "GPositionSupport.h"
#include "GQPositionSupport.h"
#include "GQUIAnchorPoints.h"
#include "GTable.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Lets the user drag a square marker over an inner area, where it jumps from one pair of anchor
// points to the next. The pending pair of flags is what painting and dragging use; the committed
// pair is what GetValue returns. A press resets pending to committed, a move may replace pending
// with the closest allowed pair, and a release after a jump commits it and emits ValueChanged. All
// geometry is in fixed pixels and does not grow with the widget.
const int cMinimumSide = 100;
const int cFrameOffset = 2;
const int cFrameSide = 96;

/// The screen positions of the mask's flags, in flag order; empty for mask 0, which the search
/// reads as all nine.
GTable<GPositionSupport::Position> CandidatesOf(int mask)
{
    // The flag doubles each time round, so the order is ascending: mask 10 gives the points of
    // flags 2 and 8.
    GTable<GPositionSupport::Position> candidates;
    for (int flag = 1; flag <= GQUIAnchorPoints::cAllFlags; flag <<= 1)
        if (mask & flag) candidates.Append(GQUIAnchorPoints::ScreenPositionOfIndex(GQUIAnchorPoints::IndexOfFlag(flag)));
    return candidates;
}

int FlagOfScreenPosition(int position)
{
    // The reverse of the mapping in CandidatesOf, so that a search result can be compared with the
    // masks and the stored flags.
    return GQUIAnchorPoints::FlagOfIndex(GQUIAnchorPoints::IndexOfScreenPosition(position));
}

void DrawClosedPath(QPainter& painter, const QPoint& a, const QPoint& b, const QPoint& c, const QPoint& d)
{
    QPainterPath path(a);
    path.lineTo(b);
    path.lineTo(c);
    path.lineTo(d);
    path.closeSubpath();
    painter.drawPath(path);
}

} // namespace

GQUINinePointControl::GQUINinePointControl(QWidget* parent, int areaMask, int markerMask, int areaPoint,
                                           int markerPoint, bool samePointMode)
    : QWidget(parent),
      mMarkerMask(markerMask),
      mAreaMask(areaMask),
      mSamePointMode(samePointMode),
      mAreaPoint(areaPoint),
      mMarkerPoint(markerPoint),
      mPendingAreaPoint(areaPoint),
      mPendingMarkerPoint(markerPoint)
{
    setMinimumSize(cMinimumSide, cMinimumSide);
}

void GQUINinePointControl::SetValue(int areaPoint, int markerPoint)
{
    // Both pairs change together because painting reads only the pending one. Neither value is
    // checked against the masks.
    mAreaPoint = mPendingAreaPoint = areaPoint;
    mMarkerPoint = mPendingMarkerPoint = markerPoint;
    update();
}

void GQUINinePointControl::GetValue(int& areaPoint, int& markerPoint) const
{
    areaPoint = mAreaPoint;
    markerPoint = mMarkerPoint;
}

bool GQUINinePointControl::IsAllowed(int markerPoint, int areaPoint) const
{
    // The masks play no part here: area 2 with marker 8 is refused, even if both bits are set.
    if (mSamePointMode) return markerPoint == areaPoint;
    return (areaPoint & mAreaMask) != 0 && (markerPoint & mMarkerMask) != 0;
}

QRect GQUINinePointControl::GetFrameRect() { return QRect(cFrameOffset, cFrameOffset, cFrameSide, cFrameSide); }

// At 23 the area starts at 25, so an 18-pixel marker hanging off its top left corner covers 7 to
// 24 and stays within the frame. In same-point mode the marker lies inside the area, and 10 is
// enough.
int GQUINinePointControl::Margin() const { return mSamePointMode ? 10 : 23; }

int GQUINinePointControl::MarkerSide() const { return mSamePointMode ? 30 : 18; }

QRect GQUINinePointControl::GetAreaRect() const
{
    const QRect frame = GetFrameRect();
    const int m = Margin();
    return QRect(frame.left() + m, frame.top() + m, frame.width() - 2 * m, frame.height() - 2 * m);
}

QPoint GQUINinePointControl::AreaPointFor(int areaPoint) const
{
    const QRect area = GetAreaRect();
    // QRect counts its last pixel as right() and bottom(): an area from 25 to 74 has its centre at
    // 49, rounded down, and its bottom right at 74.
    const QPoint centre = area.center();
    switch (areaPoint) {
    case 1: return centre;
    case 2: return area.topLeft();
    case 4: return QPoint(centre.x(), area.top());
    case 8: return area.topRight();
    case 16: return area.bottomLeft();
    case 32: return QPoint(centre.x(), area.bottom());
    case 64: return area.bottomRight();
    case 128: return QPoint(area.left(), centre.y());
    case 256: return QPoint(area.right(), centre.y());
    default: return QPoint(0, 0);
    }
}

QRect GQUINinePointControl::MarkerRectFor(int areaPoint, int markerPoint) const
{
    const int s = MarkerSide();
    const int h = s / 2;
    // Start at the area point and step back by the marker point's offset within the square. With
    // side 18, area point 1 is (49, 49): marker point 1 gives the origin (40, 40), marker point 64
    // gives (31, 31).
    QPoint origin = AreaPointFor(areaPoint);
    switch (markerPoint) {
    case 1: origin += QPoint(-h, -h); break;
    case 4: origin += QPoint(-h, 0); break;
    case 8: origin += QPoint(-s, 0); break;
    case 16: origin += QPoint(0, -s); break;
    case 32: origin += QPoint(-h, -s); break;
    case 64: origin += QPoint(-s, -s); break;
    case 128: origin += QPoint(0, -h); break;
    case 256: origin += QPoint(-s, -h); break;
    default: break;  // 2 and unknown values: the origin is the point
    }
    return QRect(origin, QSize(s, s));
}

void GQUINinePointControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect frame = GetFrameRect();
    painter.setPen(QPen(Qt::black, 1));
    DrawClosedPath(painter, frame.topLeft(), frame.topRight(), frame.bottomRight(), frame.bottomLeft());
    // Inset by one pixel, or the fill would cover the frame line just drawn.
    painter.fillRect(frame.adjusted(1, 1, -1, -1), isEnabled() ? Qt::white : Qt::lightGray);

    const QPen areaPen(QColor(50, 50, 50, 255), 1);
    painter.setPen(areaPen);
    const int m = Margin();

    // The restore() below brings areaPen back for the area's outline, which comes last so that the
    // marker and guide lines do not hide it.
    painter.save();
    const QPoint p = AreaPointFor(mPendingAreaPoint);
    const QRect marker = GetMarkerRect();
    painter.setPen(QPen(Qt::darkBlue, 2));
    painter.drawRect(marker);
    painter.fillRect(marker.adjusted(1, 1, -1, -1), QBrush(Qt::darkBlue, Qt::Dense7Pattern));
    painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
    painter.drawLine(3, p.y(), 96, p.y());
    painter.drawLine(p.x(), 3, p.x(), 96);
    painter.setPen(QPen(Qt::gray, 6, Qt::SolidLine));
    painter.drawLine(p.x(), p.y() - 1, p.x(), p.y() + 1);
    painter.restore();

    DrawClosedPath(painter, QPoint(frame.left() + m, frame.top() + m), QPoint(frame.right() - m, frame.top() + m),
                   QPoint(frame.right() - m, frame.bottom() - m), QPoint(frame.left() + m, frame.bottom() - m));
}

void GQUINinePointControl::mousePressEvent(QMouseEvent* event)
{
    mPressedInside = GetFrameRect().contains(event->pos());
    mDragOrigin = event->globalPos();
    mPendingAreaPoint = mAreaPoint;
    mPendingMarkerPoint = mMarkerPoint;
    mMoved = false;
}

void GQUINinePointControl::mouseMoveEvent(QMouseEvent* event)
{
    if (!mPressedInside || !(event->buttons() & Qt::LeftButton)) return;
    const QPoint cursor = event->globalPos();
    // The offset is measured from the last jump, not from the press, because GetMarkerRect()
    // already stands at the pending pair.
    const QRect moved = GetMarkerRect().translated(cursor - mDragOrigin);
    GPositionSupport::Position areaPosition = GPositionSupport::cCenter;
    GPositionSupport::Position markerPosition = GPositionSupport::cCenter;
    double dx = 0.0, dy = 0.0;
    GPositionSupport::GetClosestCorners(GQPositionSupport::ToGRect(GetAreaRect()), CandidatesOf(mAreaMask),
                                        GQPositionSupport::ToGRect(moved), CandidatesOf(mMarkerMask), areaPosition,
                                        markerPosition, dx, dy);
    const int areaFlag = FlagOfScreenPosition(areaPosition);
    const int markerFlag = FlagOfScreenPosition(markerPosition);
    // A refused pair leaves both the marker and the drag origin alone, so the offset keeps growing
    // and the cursor can pass over a forbidden point to an allowed one.
    if (IsAllowed(markerFlag, areaFlag)) {
        if (markerFlag != mPendingMarkerPoint) {
            mPendingMarkerPoint = markerFlag;
            // Without this the distance already covered by the jump would be added again on the
            // next move.
            mDragOrigin = cursor;
            mMoved = true;
        }
        if (areaFlag != mPendingAreaPoint) {
            mPendingAreaPoint = areaFlag;
            mDragOrigin = cursor;
            mMoved = true;
        }
    }
    update();
}

void GQUINinePointControl::mouseReleaseEvent(QMouseEvent*)
{
    // mMoved records that a jump happened, not that the pair differs: a drag that returns to its
    // starting pair still emits.
    if (mPressedInside && mMoved) {
        mAreaPoint = mPendingAreaPoint;
        mMarkerPoint = mPendingMarkerPoint;
        mMoved = false;
        Q_EMIT ValueChanged();
    }
    mPressedInside = false;
}
