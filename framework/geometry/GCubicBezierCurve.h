// framework/geometry/GCubicBezierCurve.h - one cubic Bezier segment, with the questions a curve
// describing y = f(x) is asked: straightness, being a function, y for x, x for y, splitting.
#ifndef FRAMEWORK_GEOMETRY_GCUBICBEZIERCURVE_H
#define FRAMEWORK_GEOMETRY_GCUBICBEZIERCURVE_H

#include "GPointBase.h"
#include "GTable.h"

/// B(t) = (1 − t)³·P0 + 3t(1 − t)²·P1 + 3t²(1 − t)·P2 + t³·P3 for t in 0 to 1.
///
/// Two point orders meet here. The curve is stored start, end, first control, second control
/// (P0, P3, P1, P2); curve order (P0, P1, P2, P3) is what the 8-double constructor, point arrays
/// and outline curve nodes use. FromCurveOrder and GetCurveOrder are the one crossing between them.
/// Tolerance tests compare within 1e-10.
class GCubicBezierCurve
{
public:
    /// All coordinates 0.
    GCubicBezierCurve() = default;
    /// Storage order: start, end, first control, second control.
    GCubicBezierCurve(const GPointBase<double>& start, const GPointBase<double>& end, const GPointBase<double>& c1,
                      const GPointBase<double>& c2)
        : mStart(start), mEnd(end), mC1(c1), mC2(c2)
    {
    }
    /// Curve order: x and y of start, first control, second control, end.
    GCubicBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3);

    /// From four points in curve order (P0, P1, P2, P3).
    static GCubicBezierCurve FromCurveOrder(const GPointBase<double> points[4]);
    /// The four points in curve order.
    void GetCurveOrder(GPointBase<double> points[4]) const;

    const GPointBase<double>& GetStart() const { return mStart; }
    const GPointBase<double>& GetEnd() const { return mEnd; }
    const GPointBase<double>& GetControl1() const { return mC1; }
    const GPointBase<double>& GetControl2() const { return mC2; }

    /// Start, both controls and end equal by the point type's equality.
    bool operator==(const GCubicBezierCurve& c) const;
    bool operator!=(const GCubicBezierCurve& c) const { return !(*this == c); }

    /// The Bernstein form for one coordinate.
    static double GetValueForT(double p0, double p1, double p2, double p3, double t);
    /// The parameters in 0 to 1 (within 1e-10) where one coordinate equals v, in the cubic
    /// solver's order, a repeated first root once; none when every t does.
    static GTable<double> GetRoots(double p0, double p1, double p2, double p3, double v);

    /// True when exactly one parameter gives x (x within start x to end x, compared exactly).
    bool GetTAndYForX(double x, double& t, double& y) const;
    bool GetYForX(double x, double& y) const;
    /// The x of every parameter whose y is y, in root order.
    GTable<double> GetXsForY(double y) const;
    /// Splits at an x strictly inside the x range into two curves meeting exactly at (x, y);
    /// false (out untouched) otherwise.
    bool SplitBezier(double x, GTable<GCubicBezierCurve>& out) const;

    bool IsStraightLine() const;
    bool IsFunction() const;

private:
    GPointBase<double> mStart;
    GPointBase<double> mEnd;
    GPointBase<double> mC1;
    GPointBase<double> mC2;
};

#endif // FRAMEWORK_GEOMETRY_GCUBICBEZIERCURVE_H
