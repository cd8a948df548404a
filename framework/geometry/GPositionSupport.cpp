/*
 * Names nine points of a rectangle by number and uses them to line rectangles up. One table gives
 * each position its two alignments and its place after quarter turns; corner lookup goes through
 * that table, and the matrix builders go through corner lookup. Those builders share a pattern:
 * apply the turn or matrix, find where the anchor landed, then append the translation that carries
 * it to where it belongs. Nothing is kept between calls, the tables being constant.
 */
#include "GPositionSupport.h"

#include "GNumericSupport.h"

#include <algorithm>
#include <cmath>

namespace {

// Row 1, {1, 5, {3, 4, 2}}, reads: min x side, min y side, and the bottom left corner lands bottom
// right (3) after 90 degrees, top right (4) after 180 and top left (2) after 270.
struct PositionRow { int32_t horizontal, vertical; int32_t rotated[3]; };

// Per position: its alignments and where it moves at 90, 180 and 270 degrees.
const PositionRow cPositions[9] = {
    {2, 2, {0, 0, 0}}, {1, 5, {3, 4, 2}}, {1, 4, {1, 3, 4}}, {3, 5, {4, 2, 1}}, {3, 4, {2, 1, 3}},
    {1, 2, {8, 7, 6}}, {2, 4, {5, 8, 7}}, {3, 2, {6, 5, 8}}, {2, 5, {7, 6, 5}},
};

bool IsPosition(int32_t position) { return position >= 0 && position <= 8; }

// The rotation about the origin by whole degrees.
GMatrixBase<double> Rotation(double degrees) { return GMatrixBase<double>(GMatrixBase<double>::cRotation, degrees); }

GMatrixBase<double> Translation(double x, double y) { return GMatrixBase<double>(1, 0, 0, 1, x, y); }

// The alignment (min side, middle or max side, preferred in that order on ties) nearest to the
// other's, within 0.001; `before` when the other starts beyond the min side, `after` when it ends
// before the max side.
int32_t Dock(double min, double max, double otherMin, double otherMax, int32_t minCode, int32_t maxCode)
{
    // These two exits leave only the case where the other span covers this one. For 0..10 against
    // 0..4 the second exit answers maxCode, although the min sides coincide.
    if (otherMin > min) return minCode;
    if (otherMax < max) return maxCode;
    const double dl = std::fabs(min - otherMin), dc = std::fabs((otherMin + otherMax) / 2 - (min + max) / 2),
                 dr = std::fabs(max - otherMax);
    const double m = std::min({dl, dc, dr});
    // With 0..10 inside -6..14 the distances are 6, 1 and 4, so the middle wins. The order of the
    // tests settles ties within 0.001 in favour of the min side, then the middle.
    if (std::fabs(dl - m) <= 0.001) return minCode;
    if (std::fabs(dc - m) <= 0.001) return GPositionSupport::cMiddle;
    if (std::fabs(dr - m) <= 0.001) return maxCode;
    // Finite distances always match one test above, since m is one of them; this is reached when
    // infinite sides make the differences NaN or infinite.
    return minCode;
}

} // namespace

int32_t GPositionSupport::RotateCorner(int32_t angle, int32_t position)
{
    const int32_t remainder = angle % 360;
    // A whole turn returns the position before it is checked, so a number outside 0-8 passes
    // through and callers must test the result, as GetCorner does.
    if (remainder == 0) return position;
    if (!IsPosition(position)) return -1;
    int32_t step;
    // The remainder keeps the sign of the angle: 450 gives 90 and -450 gives -90, which shares a
    // column with 270.
    switch (remainder) {
    case 90: case -270: step = 0; break;
    case 180: case -180: step = 1; break;
    case 270: case -90: step = 2; break;
    default: return -1;
    }
    return cPositions[position].rotated[step];
}

int32_t GPositionSupport::GetHorizontalAlignment(int32_t position)
{
    return IsPosition(position) ? cPositions[position].horizontal : cMiddle;
}

int32_t GPositionSupport::GetVerticalAlignment(int32_t position)
{
    return IsPosition(position) ? cPositions[position].vertical : cMiddle;
}

int32_t GPositionSupport::GetCornerFromHorAndVertAlignment(int32_t horizontal, int32_t vertical)
{
    // No two rows hold the same pair, so the order of the search does not matter.
    for (int32_t p = 0; p < 9; ++p)
        if (cPositions[p].horizontal == horizontal && cPositions[p].vertical == vertical) return p;
    return cCenter;
}

GPointBase<double> GPositionSupport::GetCorner(const GRectBase<double>& r, int32_t position, int32_t angle)
{
    const int32_t p = RotateCorner(angle, position);
    if (!IsPosition(p)) return GPointBase<double>();
    // The x codes (1, 3) and y codes (5, 4) do not overlap and share 2 for the middle, so one
    // function serves both axes.
    const auto side = [](int32_t alignment, double min, double mid, double max) {
        return alignment == cMinX || alignment == cMinY ? min : alignment == cMiddle ? mid : max;
    };
    return GPointBase<double>(side(cPositions[p].horizontal, r.GetMinX(), r.GetMidX(), r.GetMaxX()),
                              side(cPositions[p].vertical, r.GetMinY(), r.GetMidY(), r.GetMaxY()));
}

int32_t GPositionSupport::GetDockingCorner(const GRectBase<double>& r, const GRectBase<double>& o, bool centreAllowed)
{
    const int32_t horizontal = Dock(r.GetMinX(), r.GetMaxX(), o.GetMinX(), o.GetMaxX(), cMinX, cMaxX);
    int32_t vertical = Dock(r.GetMinY(), r.GetMaxY(), o.GetMinY(), o.GetMaxY(), cMinY, cMaxY);
    // A forbidden centre moves to the y side whose edges lie nearer, the min side on a tie. With y
    // spans 0..10 and -6..14 the gaps are 6 and 4, giving cMaxY and so position 6.
    if (!centreAllowed && horizontal == cMiddle && vertical == cMiddle)
        vertical = std::fabs(r.GetMinY() - o.GetMinY()) > std::fabs(r.GetMaxY() - o.GetMaxY()) ? cMaxY : cMinY;
    return GetCornerFromHorAndVertAlignment(horizontal, vertical);
}

bool GPositionSupport::IsPortrait(const GSizeBase<double>& s) { return s.GetHeight() >= s.GetWidth(); }

bool GPositionSupport::IsPortrait(const GRectBase<double>& r) { return r.GetHeight() >= r.GetWidth(); }

GSizeBase<double> GPositionSupport::EnsurePortrait(const GSizeBase<double>& s)
{
    return s.GetWidth() > s.GetHeight() ? GSizeBase<double>(s.GetHeight(), s.GetWidth()) : s;
}

GRectBase<double> GPositionSupport::EnsurePortrait(const GRectBase<double>& r)
{
    // An infinite rectangle has equal infinite extents and comes back unchanged. (10, 20, 110, 70)
    // is 100 by 50 and becomes (10, 20, 60, 120).
    if (!(r.GetWidth() > r.GetHeight())) return r;
    return GRectBase<double>(r.GetMinX(), r.GetMinY(), r.GetMinX() + r.GetHeight(), r.GetMinY() + r.GetWidth());
}

GPointBase<double> GPositionSupport::RotatePoint(const GPointBase<double>& p, const GRectBase<double>& rect,
                                                 int32_t angle)
{
    const double r = radians(angle), c = std::cos(r), s = std::sin(r);
    // This is where the rectangle's bottom left lands by position number. For (0, 0, 100, 50) and
    // 90 degrees it is (100, 0), so the point (10, 20) goes to (100 - 20, 0 + 10) = (80, 10).
    const GPointBase<double> corner = GetCorner(rect, cMinXMinY, angle);
    return GPointBase<double>(corner.GetX() + p.GetX() * c - p.GetY() * s, corner.GetY() + p.GetX() * s + p.GetY() * c);
}

GRectBase<double> GPositionSupport::RotateArea(const GRectBase<double>& rect, const GRectBase<double>& reference,
                                               int32_t angle)
{
    GRectBase<double> area;
    // After a quarter turn the sides are still parallel to the axes, so two opposite corners span
    // the whole image.
    area.Add(RotatePoint(GPointBase<double>(rect.GetMinX(), rect.GetMinY()), reference, angle));
    area.Add(RotatePoint(GPointBase<double>(rect.GetMaxX(), rect.GetMaxY()), reference, angle));
    return area;
}

GMatrixBase<double> GPositionSupport::GetMatrixForPositioning(const GRectBase<double>& rect, int32_t position,
                                                              double angle, double offsetX, double offsetY,
                                                              const GRectBase<double>& target, int32_t targetPosition,
                                                              int32_t rotation)
{
    GMatrixBase<double> m = Rotation(rotation + angle);
    GRectBase<double> turned = rect;
    turned.Transform(m);
    // The anchor is taken on the bounds of the turned rectangle, and both anchors use the rotation
    // alone; the extra angle only changes those bounds.
    const GPointBase<double> s = GetCorner(turned, position, rotation);
    const GPointBase<double> t = GetCorner(target, targetPosition, rotation);
    const double r = radians(rotation), c = std::cos(r), sn = std::sin(r);
    // The offset is given in the turned frame: at rotation 90, (5, 0) shifts by (0, 5). The
    // translation must come after the turn, because s was measured on the turned rectangle.
    return m.PostConcat(Translation(c * offsetX - sn * offsetY + t.GetX() - s.GetX(),
                                    sn * offsetX + c * offsetY + t.GetY() - s.GetY()));
}

GMatrixBase<double> GPositionSupport::TranslateAndCompensate(const GMatrixBase<double>& m, double x, double y,
                                                             int32_t rotation)
{
    // Turning back, applying m and turning forward again makes m act along the axes of the turned
    // frame. The image of (x, y) is taken once all three are joined, so the last translation
    // cancels the whole displacement.
    GMatrixBase<double> n = Rotation(-rotation);
    n.PostConcat(m).PostConcat(Rotation(rotation));
    GPointBase<double> image(x, y);
    image.Transform(n);
    return n.PostConcat(Translation(x - image.GetX(), y - image.GetY()));
}

GMatrixBase<double> GPositionSupport::AdjustMatrixToKeepCornerFixed(const GMatrixBase<double>& m,
                                                                    const GRectBase<double>& rect, Position position)
{
    const GPointBase<double> p = GetCorner(rect, position, 0);
    GRectBase<double> moved = rect;
    moved.Transform(m);
    // This is the named point of the moved bounds, not the image of p. Doubling (0, 0, 10, 10)
    // with position 4 gives q = (20, 20), so the result is shifted by (-10, -10).
    const GPointBase<double> q = GetCorner(moved, position, 0);
    GMatrixBase<double> result = m;
    return result.PostConcat(Translation(p.GetX() - q.GetX(), p.GetY() - q.GetY()));
}

void GPositionSupport::GetClosestCorners(const GRectBase<double>& first, const GTable<Position>& firstCandidates,
                                         const GRectBase<double>& second, const GTable<Position>& secondCandidates,
                                         Position& firstPosition, Position& secondPosition, double& dx, double& dy)
{
    static const Position cDefault[9] = {cCenter,   cMinXMaxY, cMaxXMaxY, cMinXMinY, cMaxXMinY,
                                         cMinXMidY, cMidXMaxY, cMaxXMidY, cMidXMinY};
    const Position* a = firstCandidates.IsEmpty() ? cDefault : firstCandidates.GetData();
    const Position* b = secondCandidates.IsEmpty() ? cDefault : secondCandidates.GetData();
    const int32_t na = firstCandidates.IsEmpty() ? 9 : firstCandidates.GetCount();
    const int32_t nb = secondCandidates.IsEmpty() ? 9 : secondCandidates.GetCount();
    // The search starts from the first pair's own distance. Seeding it with sums of the max
    // coordinates, as a guess of something large, fails for rectangles far apart or below zero:
    // no pair beat the seed, and the answer was the first pair with a made-up offset.
    bool seeded = false;
    for (int32_t i = 0; i < na; ++i) {
        const GPointBase<double> p = GetCorner(first, a[i], 0);
        for (int32_t j = 0; j < nb; ++j) {
            const GPointBase<double> q = GetCorner(second, b[j], 0);
            const double ddx = p.GetX() - q.GetX(), ddy = p.GetY() - q.GetY();
            // dx and dy hold the best offset so far as well as the result, and seeded keeps their
            // incoming values from being read. The strict comparison keeps the earlier pair on
            // ties: for (0, 0, 10, 10) and (20, 0, 30, 10) with empty tables, positions 4 and 2
            // win with (-10, 0), ahead of 3 and 1 at the same distance.
            if (!seeded || dx * dx + dy * dy > ddx * ddx + ddy * ddy) {
                firstPosition = a[i];
                secondPosition = b[j];
                dx = ddx;
                dy = ddy;
                seeded = true;
            }
        }
    }
}
