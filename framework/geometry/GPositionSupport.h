// framework/geometry/GPositionSupport.h - the nine anchor positions of a rectangle, their
// alignments and rotations, and matrices that anchor one rectangle on another.
#ifndef FRAMEWORK_GEOMETRY_GPOSITIONSUPPORT_H
#define FRAMEWORK_GEOMETRY_GPOSITIONSUPPORT_H

#include "GMatrixBase.h"
#include "GPointBase.h"
#include "GRectBase.h"
#include "GSizeBase.h"
#include "GTable.h"

#include <cstdint>

/// Static helpers. Angles are whole degrees; in page space (y up) position 1 is bottom left.
class GPositionSupport
{
public:
    GPositionSupport() = delete;

    /// The point of a rectangle that each position names.
    enum Position {
        cCenter = 0,    ///< (mid x, mid y)
        cMinXMinY = 1,  ///< bottom left
        cMinXMaxY = 2,  ///< top left
        cMaxXMinY = 3,  ///< bottom right
        cMaxXMaxY = 4,  ///< top right
        cMinXMidY = 5,  ///< left
        cMidXMaxY = 6,  ///< top
        cMaxXMidY = 7,  ///< right
        cMidXMinY = 8   ///< bottom
    };
    /// Horizontal alignments 1 (min x side), 2 (middle), 3 (max x side); vertical ones 5 (min y
    /// side), 2 (middle), 4 (max y side).
    enum Alignment { cMinX = 1, cMiddle = 2, cMaxX = 3, cMaxY = 4, cMinY = 5 };

    /// Where a position moves when its rectangle turns by the angle (its remainder modulo 360
    /// with the sign kept: 90 or -270, 180 or -180, 270 or -90); -1 for other angles and, unless
    /// the remainder is 0, for positions outside 0-8.
    static int32_t RotateCorner(int32_t angle, int32_t position);
    /// The alignment columns; 2 for positions outside 0-8.
    static int32_t GetHorizontalAlignment(int32_t position);
    static int32_t GetVerticalAlignment(int32_t position);
    /// The position with those alignments; 0 for (2, 2) and for any pair that names none.
    static int32_t GetCornerFromHorAndVertAlignment(int32_t horizontal, int32_t vertical);
    /// The point of RotateCorner(angle, position); (0, 0) when that names none.
    static GPointBase<double> GetCorner(const GRectBase<double>& rect, int32_t position, int32_t angle);
    /// The position of rect that other lies closest to, side by side (distances within 0.001).
    static int32_t GetDockingCorner(const GRectBase<double>& rect, const GRectBase<double>& other, bool centreAllowed);

    /// Height >= width (an infinite rectangle is portrait).
    static bool IsPortrait(const GSizeBase<double>& size);
    static bool IsPortrait(const GRectBase<double>& rect);
    /// Width and height swapped when width > height; a rectangle keeps its min corner.
    static GSizeBase<double> EnsurePortrait(const GSizeBase<double>& size);
    static GRectBase<double> EnsurePortrait(const GRectBase<double>& rect);

    /// The point turned about the origin by the angle, plus GetCorner(rect, 1, angle).
    static GPointBase<double> RotatePoint(const GPointBase<double>& point, const GRectBase<double>& rect, int32_t angle);
    /// The bounds of RotatePoint of the min and the max corner.
    static GRectBase<double> RotateArea(const GRectBase<double>& rect, const GRectBase<double>& reference, int32_t angle);

    /// Turns rect by rotation + angle and moves its anchor `position` onto the target's anchor,
    /// shifted by the offset turned by the rotation.
    static GMatrixBase<double> GetMatrixForPositioning(const GRectBase<double>& rect, int32_t position, double angle,
                                                       double offsetX, double offsetY, const GRectBase<double>& target,
                                                       int32_t targetPosition, int32_t rotation);
    /// m seen in a frame turned by the rotation, then moved so that (x, y) stays where it is.
    static GMatrixBase<double> TranslateAndCompensate(const GMatrixBase<double>& m, double x, double y, int32_t rotation);
    /// m followed by the translation that keeps rect's point `position` where it was.
    static GMatrixBase<double> AdjustMatrixToKeepCornerFixed(const GMatrixBase<double>& m, const GRectBase<double>& rect,
                                                             Position position);
    /// The candidate positions of the two rectangles whose points lie closest together (the
    /// first such pair in search order), and the first point minus the second. An empty table
    /// stands for 0, 2, 4, 1, 3, 5, 6, 7, 8.
    static void GetClosestCorners(const GRectBase<double>& first, const GTable<Position>& firstCandidates,
                                  const GRectBase<double>& second, const GTable<Position>& secondCandidates,
                                  Position& firstPosition, Position& secondPosition, double& dx, double& dy);
};

#endif // FRAMEWORK_GEOMETRY_GPOSITIONSUPPORT_H
