/*
 * Answers questions about one cubic Bezier segment: where a coordinate takes a value, whether the
 * segment is straight or a function of x, and how to cut it in two. Nearly every query goes
 * through GetRoots, which turns a coordinate into a polynomial in t and keeps the solutions inside
 * the curve. GetTAndYForX builds on it by demanding a single solution, and SplitBezier and
 * IsFunction build on that. Tolerant comparisons share one epsilon, while the x range test in
 * GetTAndYForX is exact.
 */
#include "GCubicBezierCurve.h"

#include "GEquationSolvers.h"
#include "GToleranceComparator.h"

#include <cmath>

namespace {

constexpr double cEpsilon = 1e-10;

bool LessOrEqual(double a, double b) { return GToleranceComparator(GComparatorBase::cLessOrEqual, cEpsilon).Compare(a, b); }
bool GreaterOrEqual(double a, double b)
{
    return GToleranceComparator(GComparatorBase::cGreaterOrEqual, cEpsilon).Compare(a, b);
}
bool Equal(double a, double b) { return GToleranceComparator(GComparatorBase::cEqual, cEpsilon).Compare(a, b); }

// lo <= v <= hi within the tolerance.
bool Between(double lo, double v, double hi) { return LessOrEqual(lo, v) && LessOrEqual(v, hi); }

} // namespace

// The end point arrives last here but is stored second, so the initialisers pair (x3, y3) with
// mEnd. Passing the points in storage order would swap the end with the controls.
GCubicBezierCurve::GCubicBezierCurve(double x0, double y0, double x1, double y1, double x2, double y2, double x3,
                                     double y3)
    : mStart(x0, y0), mEnd(x3, y3), mC1(x1, y1), mC2(x2, y2)
{
}

GCubicBezierCurve GCubicBezierCurve::FromCurveOrder(const GPointBase<double> points[4])
{
    return GCubicBezierCurve(points[0], points[3], points[1], points[2]);
}

void GCubicBezierCurve::GetCurveOrder(GPointBase<double> points[4]) const
{
    points[0] = mStart;
    points[1] = mC1;
    points[2] = mC2;
    points[3] = mEnd;
}

bool GCubicBezierCurve::operator==(const GCubicBezierCurve& c) const
{
    return mStart == c.mStart && mC1 == c.mC1 && mC2 == c.mC2 && mEnd == c.mEnd;
}

double GCubicBezierCurve::GetValueForT(double p0, double p1, double p2, double p3, double t)
{
    return CalcBezValue(t, p0, p1, p2, p3);
}

GTable<double> GCubicBezierCurve::GetRoots(double p0, double p1, double p2, double p3, double v)
{
    // The Bernstein form is expanded into powers of t, with v taken off the constant term. For 0,
    // 1, 2, 3 and v = 1.5 the cubic and square terms vanish, leaving 3t − 1.5 = 0 and t = 0.5.
    double roots[3] = {0, 0, 0};
    const int32_t n =
        SolveThirdDegreeFunction(3 * p1 - p0 - 3 * p2 + p3, 3 * p0 - 6 * p1 + 3 * p2, 3 * p1 - 3 * p0, p0 - v, roots[0],
                                 roots[1], roots[2]);
    GTable<double> kept;
    for (int32_t i = 0; i < n; ++i) kept.Append(roots[i]);
    // Walking backwards keeps the remaining indices valid after a removal. A root such as −1e-11
    // passes the tolerance and is returned as it is, not clamped to 0.
    for (int32_t i = kept.GetCount() - 1; i >= 0; --i)
        if (!(GreaterOrEqual(kept[i], 0) && LessOrEqual(kept[i], 1))) kept.Remove(i);
    if (kept.GetCount() >= 2 && Equal(kept[0], kept[1])) kept.Remove(0);
    if (kept.GetCount() == 2 && Equal(kept[0], kept[1])) kept.Remove(1);
    return kept;
}

// More than one root means the curve passes this x repeatedly, so no single y exists. On failure t
// and y are not written.
bool GCubicBezierCurve::GetTAndYForX(double x, double& t, double& y) const
{
    if (x < mStart.GetX() || x > mEnd.GetX()) return false;
    const GTable<double> roots = GetRoots(mStart.GetX(), mC1.GetX(), mC2.GetX(), mEnd.GetX(), x);
    if (roots.GetCount() != 1) return false;
    t = roots[0];
    y = GetValueForT(mStart.GetY(), mC1.GetY(), mC2.GetY(), mEnd.GetY(), t);
    return true;
}

bool GCubicBezierCurve::GetYForX(double x, double& y) const
{
    double t;
    return GetTAndYForX(x, t, y);
}

GTable<double> GCubicBezierCurve::GetXsForY(double y) const
{
    const GTable<double> roots = GetRoots(mStart.GetY(), mC1.GetY(), mC2.GetY(), mEnd.GetY(), y);
    GTable<double> xs;
    for (int32_t i = 0; i < roots.GetCount(); ++i)
        xs.Append(GetValueForT(mStart.GetX(), mC1.GetX(), mC2.GetX(), mEnd.GetX(), roots[i]));
    return xs;
}

bool GCubicBezierCurve::SplitBezier(double x, GTable<GCubicBezierCurve>& out) const
{
    if (LessOrEqual(x, mStart.GetX()) || LessOrEqual(mEnd.GetX(), x)) return false;
    double t, y;
    if (!GetTAndYForX(x, t, y)) return false;
    // This is de Casteljau's construction written out with its weights. At t = 0.5 the left piece
    // gets the controls (P0 + P1)/2 and (P0 + 2·P1 + P2)/4.
    const double u = 1 - t;
    const auto mix = [](double a, const GPointBase<double>& p, double b, const GPointBase<double>& q) {
        return GPointBase<double>(a * p.GetX() + b * q.GetX(), a * p.GetY() + b * q.GetY());
    };
    const auto mix3 = [](double a, const GPointBase<double>& p, double b, const GPointBase<double>& q, double c,
                         const GPointBase<double>& r) {
        return GPointBase<double>(a * p.GetX() + b * q.GetX() + c * r.GetX(), a * p.GetY() + b * q.GetY() + c * r.GetY());
    };
    // Both pieces take this same point, built from the requested x instead of a re-evaluated one,
    // so rounding cannot open a gap between them.
    const GPointBase<double> split(x, y);
    out.RemoveAll();
    out.Append(GCubicBezierCurve(mStart, split, mix(u, mStart, t, mC1), mix3(u * u, mStart, 2 * t * u, mC1, t * t, mC2)));
    out.Append(GCubicBezierCurve(split, mEnd, mix3(u * u, mC1, 2 * t * u, mC2, t * t, mEnd), mix(u, mC2, t, mEnd)));
    return true;
}

bool GCubicBezierCurve::IsStraightLine() const
{
    const double sx = mStart.GetX(), sy = mStart.GetY(), ex = mEnd.GetX(), ey = mEnd.GetY();
    const GPointBase<double>* const controls[2] = {&mC1, &mC2};
    for (const GPointBase<double>* c : controls) {
        // A control beyond the ends would make the curve run back over itself, so lying on the
        // line is not enough.
        if (LessOrEqual(sx, ex)) {
            if (!Between(sx, c->GetX(), ex)) return false;
        } else {
            if (!(GreaterOrEqual(sx, c->GetX()) && GreaterOrEqual(c->GetX(), ex))) return false;
            const bool rising = LessOrEqual(sy, ey);
            if (rising ? !Between(sy, c->GetY(), ey) : !(GreaterOrEqual(sy, c->GetY()) && GreaterOrEqual(c->GetY(), ey)))
                return false;
        }
    }
    // A vertical segment has no slope, so it is settled here before the division by ex − sx.
    if (Equal(sx, ex)) return Equal(mC1.GetX(), sx) && Equal(mC2.GetX(), sx);
    const double m = (ey - sy) / (ex - sx), c = sy - m * sx;
    return Equal(mC1.GetY(), c + m * mC1.GetX()) && Equal(mC2.GetY(), c + m * mC2.GetX());
}

bool GCubicBezierCurve::IsFunction() const
{
    if (Equal(mStart.GetX(), mEnd.GetX())) return false;
    if (IsStraightLine()) return true;
    double t, y;
    // The controls may not reach outside the ends in x on their own side, nor lie further apart
    // than the ends do. Both end x values must then give exactly one t.
    return LessOrEqual(mStart.GetX(), mC1.GetX()) && LessOrEqual(mC2.GetX(), mEnd.GetX()) &&
           LessOrEqual(std::fabs(mC2.GetX() - mC1.GetX()), mEnd.GetX() - mStart.GetX()) &&
           GetTAndYForX(mStart.GetX(), t, y) && GetTAndYForX(mEnd.GetX(), t, y);
}
