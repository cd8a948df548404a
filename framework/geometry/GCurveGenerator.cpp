/*
 * Turns a one-input function into a chain of cubic Bezier segments, edits such chains, and samples
 * them back into a function. The forward path samples the function at even distances along its
 * graph, cuts the samples into runs at jumps and at the range limits, and fits each run by least
 * squares, halving the work at the worst sample when the fit is poor. Fitted segments reach the
 * caller's table through mOutput, which GetCurve sets before fitting and clears afterwards.
 * Editing rebuilds a whole run of connected segments from its anchor points with a spline.
 */
#include "GCurveGenerator.h"

#include "GToleranceComparator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

typedef GCurveGenerator::Point2Struct V;
typedef GPointBase<double> P;

constexpr double cChainEpsilon = 1e-10;
constexpr double cSampleTolerance = 0.0001;

bool Same(double a, double b) { return GToleranceComparator(GComparatorBase::cEqual, cChainEpsilon).Compare(a, b); }
bool SamePoint(const P& a, const P& b) { return Same(a.GetX(), b.GetX()) && Same(a.GetY(), b.GetY()); }

V ToV(const P& p) { return V{p.GetX(), p.GetY()}; }
P ToP(const V& v) { return P(v.x, v.y); }

// The first output of a one-input function at x.
double Evaluate(const GFunction& f, double x)
{
    GTable<double> in, out;
    in.Append(x);
    f.GetOutputValues(in, out);
    return out.IsEmpty() ? 0 : out[0];
}

// Whether segment i starts where segment i − 1 ends (a run break otherwise).
bool Continues(const GTable<GCubicBezierCurve>& chain, int32_t i)
{
    // Both coordinates must agree, so two segments that share an x but differ in y form a break.
    // IsFunction for a chain is looser and compares x alone.
    return SamePoint(chain[i - 1].GetEnd(), chain[i].GetStart());
}

} // namespace

// ---- vector helpers

double GCurveGenerator::V2DistanceBetween2Points(const V& a, const V& b) { return V2Length(V2SubII(a, b)); }

V& GCurveGenerator::V2Add(const V& a, const V& b, V& out)
{
    out = V{a.x + b.x, a.y + b.y};
    return out;
}

double GCurveGenerator::V2SquaredLength(const V& v) { return v.x * v.x + v.y * v.y; }

// The argument itself is changed, and the returned reference is to that same vector. Callers that
// still need the old value copy it first.
V& GCurveGenerator::V2Negate(V& v)
{
    v = V{-v.x, -v.y};
    return v;
}

double GCurveGenerator::V2Length(const V& v) { return std::sqrt(V2SquaredLength(v)); }

// Sets the length instead of multiplying by a factor: (3, 4) with length 10 becomes (6, 8),
// whereas V2ScaleIII would give (30, 40). A zero vector has no direction and stays zero.
V& GCurveGenerator::V2Scale(V& v, double length)
{
    const double l = V2Length(v);
    if (l != 0) v = V{v.x * length / l, v.y * length / l};
    return v;
}

double GCurveGenerator::V2Dot(const V& a, const V& b) { return a.x * b.x + a.y * b.y; }

V& GCurveGenerator::V2Normalize(V& v)
{
    const double l = V2Length(v);
    if (l != 0) v = V{v.x / l, v.y / l};
    return v;
}

V GCurveGenerator::V2AddII(const V& a, const V& b) { return V{a.x + b.x, a.y + b.y}; }
V GCurveGenerator::V2SubII(const V& a, const V& b) { return V{a.x - b.x, a.y - b.y}; }
V GCurveGenerator::V2ScaleIII(const V& v, double s) { return V{v.x * s, v.y * s}; }

// ---- fitting

double GCurveGenerator::B0(double u) { return (1 - u) * (1 - u) * (1 - u); }
double GCurveGenerator::B1(double u) { return 3 * u * (1 - u) * (1 - u); }
double GCurveGenerator::B2(double u) { return 3 * u * u * (1 - u); }
double GCurveGenerator::B3(double u) { return u * u * u; }

V GCurveGenerator::BezierII(int degree, const V* v, double t)
{
    // Repeated interpolation in place; going up in j reads temp[j + 1] before it is overwritten.
    // The buffer limits degree to 3, and v must hold degree + 1 points.
    V temp[4];
    for (int i = 0; i <= degree; ++i) temp[i] = v[i];
    for (int i = 1; i <= degree; ++i)
        for (int j = 0; j <= degree - i; ++j) temp[j] = V{(1 - t) * temp[j].x + t * temp[j + 1].x, (1 - t) * temp[j].y + t * temp[j + 1].y};
    return temp[0];
}

// Gives each sample a first guess of its parameter from its share of the path length. Steps of
// length 1 and 3 give 0, 0.25 and 1. If the samples all coincide the total is 0 and every
// parameter stays 0. The array u is indexed from 0 whatever first is.
void GCurveGenerator::ChordLengthParameterize(V* d, int first, int last, double* u)
{
    u[0] = 0;
    for (int i = first + 1; i <= last; ++i) u[i - first] = u[i - first - 1] + V2DistanceBetween2Points(d[i], d[i - 1]);
    const double total = u[last - first];
    if (total != 0)
        for (int i = first + 1; i <= last; ++i) u[i - first] /= total;
}

// Points from sample k forward into the curve, so sample k + 1 must exist.
V GCurveGenerator::ComputeLeftTangent(V* d, int k)
{
    V t = V2SubII(d[k + 1], d[k]);
    return V2Normalize(t);
}

// Points backwards from sample k into the curve, since the second control is placed from the end
// point along this direction. Sample k − 1 must exist.
V GCurveGenerator::ComputeRightTangent(V* d, int k)
{
    V t = V2SubII(d[k - 1], d[k]);
    return V2Normalize(t);
}

V GCurveGenerator::ComputeCenterTangent(V* d, int k)
{
    // The two differences add up to d[k − 1] − d[k + 1], so the result points back towards the
    // earlier samples. It fits as the end tangent of the left piece and has to be negated for the
    // right one.
    const V a = V2SubII(d[k - 1], d[k]), b = V2SubII(d[k], d[k + 1]);
    V t = V{(a.x + b.x) / 2, (a.y + b.y) / 2};
    return V2Normalize(t);
}

// Returns the largest squared distance between a sample and the curve at that sample's parameter.
// The end samples are skipped because the curve passes through them.
double GCurveGenerator::ComputeMaxError(V* d, int first, int last, const V bez[4], const double* u, int* split)
{
    *split = (last - first + 1) / 2;
    double max = 0;
    for (int i = first + 1; i < last; ++i) {
        const V diff = V2SubII(BezierII(3, bez, u[i - first]), d[i]);
        const double dist = V2SquaredLength(diff);
        // On a tie the later sample wins. As max starts at 0, even a perfect fit moves split to an
        // interior sample, which leaves both halves shorter than the whole.
        if (dist >= max) {
            max = dist;
            *split = i;
        }
    }
    return max;
}

// Finds the two control points by least squares. The ends are fixed and the controls may only
// slide along t1 and t2, so the unknowns are the two distances alphaL and alphaR. The sums below
// form the 2 × 2 normal equations, which Cramer's rule then solves.
void GCurveGenerator::GenerateBezier(V* d, int first, int last, const double* u, V t1, V t2, V bez[4])
{
    const int n = last - first + 1;
    double c00 = 0, c01 = 0, c11 = 0, x0 = 0, x1 = 0;
    for (int i = 0; i < n; ++i) {
        V a0 = t1, a1 = t2;
        V2Scale(a0, B1(u[i]));
        V2Scale(a1, B2(u[i]));
        c00 += V2Dot(a0, a0);
        c01 += V2Dot(a0, a1);
        c11 += V2Dot(a1, a1);
        // What remains of the sample once the part fixed by the end points is taken away; the
        // tangent terms have to explain this rest.
        const V tmp = V2SubII(d[first + i], V2AddII(V2ScaleIII(d[first], B0(u[i]) + B1(u[i])),
                                                    V2ScaleIII(d[last], B2(u[i]) + B3(u[i]))));
        x0 += V2Dot(a0, tmp);
        x1 += V2Dot(a1, tmp);
    }
    double det = c00 * c11 - c01 * c01;
    // An exactly zero determinant is replaced by a tiny share of its first product, so the
    // divisions stay finite unless that product is zero too.
    if (det == 0) det = c00 * c11 * 1e-11;
    // A negative distance would put a control behind its end point and make a loop or cusp likely.
    // In that case both distances become a third of the chord.
    double alphaL = (x0 * c11 - c01 * x1) / det;
    double alphaR = (c00 * x1 - x0 * c01) / det;
    // A singular system (det still 0) gives NaN, which the fallback takes as well.
    if (!(alphaL >= 0) || !(alphaR >= 0)) alphaL = alphaR = V2DistanceBetween2Points(d[last], d[first]) / 3;
    bez[0] = d[first];
    bez[3] = d[last];
    V s1 = t1, s2 = t2;
    bez[1] = V2AddII(bez[0], V2Scale(s1, alphaL));
    bez[2] = V2AddII(bez[3], V2Scale(s2, alphaR));
}

// One Newton step towards the u where the line from p to the curve is perpendicular to the curve.
// For controls at x = 0, 1, 2, 3 on the axis, p at 1.5 and u = 0.4, the offset is −0.3 and the
// slope 3, so u becomes 0.4 + 0.9/9 = 0.5.
double GCurveGenerator::NewtonRaphsonRootFind(const V q[4], V p, double u)
{
    V q1[3], q2[2];
    for (int i = 0; i < 3; ++i) q1[i] = V2ScaleIII(V2SubII(q[i + 1], q[i]), 3);
    for (int i = 0; i < 2; ++i) q2[i] = V2ScaleIII(V2SubII(q1[i + 1], q1[i]), 2);
    const V qu = V2SubII(BezierII(3, q, u), p), q1u = BezierII(2, q1, u), q2u = BezierII(1, q2, u);
    const double denominator = V2Dot(q1u, q1u) + V2Dot(qu, q2u);
    // Coincident samples leave nothing to improve.
    if (denominator == 0) return u;
    return u - V2Dot(qu, q1u) / denominator;
}

void GCurveGenerator::Reparameterize(V* d, int first, int last, const double* u, const V bez[4], double* out)
{
    for (int i = first; i <= last; ++i) out[i - first] = NewtonRaphsonRootFind(bez, d[i], u[i - first]);
}

void GCurveGenerator::DrawBezierCurve(const V bez[4])
{
    const P points[4] = {ToP(bez[0]), ToP(bez[1]), ToP(bez[2]), ToP(bez[3])};
    // Without a target table the segment is dropped. The array is in curve order, so it has to go
    // through FromCurveOrder.
    if (mOutput) mOutput->Append(GCubicBezierCurve::FromCurveOrder(points));
}

// Fits samples first to last, both included, with one segment, or splits and calls itself. The
// bound error is compared with a squared distance, so 0.0001 lets a sample lie up to 0.01 away.
// Segments are appended from left to right because the left half is finished before the right one
// starts.
void GCurveGenerator::FitCubic(V* d, int first, int last, V t1, V t2, double error)
{
    const double iterationError = error * error;
    V bez[4];
    // Two samples leave nothing to fit, so the controls go a third of the chord along the
    // tangents. This case also ends the recursion.
    if (last == first + 1) {
        const double dist = V2DistanceBetween2Points(d[last], d[first]) / 3;
        bez[0] = d[first];
        bez[3] = d[last];
        V s1 = t1, s2 = t2;
        bez[1] = V2AddII(bez[0], V2Scale(s1, dist));
        bez[2] = V2AddII(bez[3], V2Scale(s2, dist));
        DrawBezierCurve(bez);
        return;
    }
    std::vector<double> u(static_cast<size_t>(last - first + 1)), uPrime(u.size());
    ChordLengthParameterize(d, first, last, u.data());
    GenerateBezier(d, first, last, u.data(), t1, t2, bez);
    int split = 0;
    double e = ComputeMaxError(d, first, last, bez, u.data(), &split);
    if (e < error) {
        DrawBezierCurve(bez);
        return;
    }
    if (e < iterationError) {
        for (int i = 0; i < mMaxIterations; ++i) {
            Reparameterize(d, first, last, u.data(), bez, uPrime.data());
            GenerateBezier(d, first, last, uPrime.data(), t1, t2, bez);
            e = ComputeMaxError(d, first, last, bez, uPrime.data(), &split);
            if (e < error) {
                DrawBezierCurve(bez);
                return;
            }
            u = uPrime;
        }
    }
    // Both halves share the tangent line at the split sample, which keeps the joint smooth. The
    // left half takes it pointing backwards, the right half a negated copy pointing forwards.
    const V tc = ComputeCenterTangent(d, split);
    FitCubic(d, first, split, t1, tc, error);
    V back = tc;
    FitCubic(d, split, last, V2Negate(back), t2, error);
}

void GCurveGenerator::FitCurve(V* d, int n, double error)
{
    // With fewer than two samples the tangents would read outside the array.
    if (n < 2) return;
    FitCubic(d, 0, n - 1, ComputeLeftTangent(d, 0), ComputeRightTangent(d, n - 1), error);
}

// Places samples about s apart along the graph instead of along x, so steep parts get more of
// them. Nothing is appended unless the domain has two bounds and the sample count is at least 2,
// which also keeps the divisor from being 0.
void GCurveGenerator::SampleEqually(const GFunction& f, GTable<P>& out) const
{
    const GTable<double>& domain = f.GetDomain();
    if (domain.GetCount() < 2 || mSampleCount < 2) return;
    const double lo = domain[0], hi = domain[1];
    const double s = std::fabs(hi - lo) / (mSampleCount - 1);
    P p(lo, Evaluate(f, lo));
    const P e(hi, Evaluate(f, hi));
    out.Append(p);
    // Each new point lies beyond the last in x, so the walk ends; the count is a second bound.
    for (uint64_t guard = 0; guard < 64ull * mSampleCount + 64; ++guard) {
        // A step of s in x is the first guess and is never too short, as any change in y only adds
        // distance. On a slope of 1 with s = 0.1 the guess lies 0.141 away; the halving tries
        // 0.05, then 0.075, and closes in on 0.0707.
        double x = p.GetX() + s, h = s;
        if (x >= hi - cSampleTolerance) {
            // When no more than about one step is left, the walk ends and the end point is added
            // after the loop.
            if (s >= GetDistance(p, e) - cSampleTolerance) break;
            x = hi;
            h = e.GetX() - p.GetX();
        }
        P q(x, Evaluate(f, x));
        for (int k = 0; k < 10; ++k) {
            const double distance = GetDistance(p, q);
            if (std::fabs(distance - s) <= cSampleTolerance) break;
            h /= 2;
            x = distance > s + cSampleTolerance ? x - h : x + h;
            q = P(x, Evaluate(f, x));
        }
        out.Append(q);
        if (!(q.GetX() > p.GetX())) break;
        p = q;
    }
    // Skipped when the last accepted sample already lies at the end of the domain, which would
    // otherwise give two samples at nearly the same x.
    if (std::fabs(p.GetX() - hi) > cSampleTolerance) out.Append(e);
}

double GCurveGenerator::GetDistance(const P& a, const P& b) { return std::hypot(a.GetX() - b.GetX(), a.GetY() - b.GetY()); }

// Joints need to agree in x but not in y, so a vertical jump between segments is accepted. An
// empty chain counts as a function.
bool GCurveGenerator::IsFunction(const GTable<GCubicBezierCurve>& chain)
{
    for (int32_t i = 0; i < chain.GetCount(); ++i) {
        if (!chain[i].IsFunction()) return false;
        if (i > 0 && !Same(chain[i].GetStart().GetX(), chain[i - 1].GetEnd().GetX())) return false;
    }
    return true;
}

void GCurveGenerator::GetCurve(const GFunction& f, GTable<GCubicBezierCurve>& curves)
{
    const GTable<double>* range = f.GetRange();
    // Cutting into runs needs a single output with one pair of limits. Otherwise all the samples
    // are fitted as one run.
    const bool limited = range && range->GetCount() == 2 && f.GetNrRangeElements() == 2;
    const double lo = limited ? std::min((*range)[0], (*range)[1]) : 0;
    const double hi = limited ? std::max((*range)[0], (*range)[1]) : 1;
    GTable<P> samples;
    SampleEqually(f, samples);
    std::vector<V> d;
    for (int32_t i = 0; i < samples.GetCount(); ++i) d.push_back(ToV(samples[i]));
    // The table may already hold segments from the caller. The clean-up below starts from this
    // index and leaves those alone.
    const int32_t start = curves.GetCount();
    mOutput = &curves;
    const auto fit = [&](int32_t from, int32_t to) {
        if (to - from + 1 >= 2) FitCurve(d.data() + from, to - from + 1, mError);
    };
    int32_t r = 0;
    const int32_t n = static_cast<int32_t>(d.size());
    if (limited && n > 0) {
        enum State { cInside, cAtLow, cAtHigh };
        const auto stateOf = [&](double y) { return Same(y, lo) ? cAtLow : Same(y, hi) ? cAtHigh : cInside; };
        State state = stateOf(d[0].y);
        for (int32_t i = 1; i < n; ++i) {
            const State now = stateOf(d[i].y);
            // A change of more than a tenth of the range height between neighbours is taken as a
            // jump. With limits 0 and 1, going from 0.2 to 0.35 starts a new run at sample i, and
            // no segment spans the gap.
            if (std::fabs(d[i].y - d[i - 1].y) > 0.1 * (hi - lo)) {
                fit(r, i - 1);
                r = i;
                state = now;
            } else if (state == cInside) {
                const State before = stateOf(d[i - 1].y);
                // Two samples in a row on the same limit begin a flat run. It starts at i − 1, so
                // the run before it ends on the very sample where the flat one begins, and a
                // single touch of the limit does not cut.
                if (now != cInside && now == before) {
                    fit(r, i - 1);
                    r = i - 1;
                    state = now;
                }
            } else if (now != state) {
                // The curve has left the limit. The flat run closes at i − 1 and the next one
                // starts from that same sample, so the two stay connected.
                fit(r, i - 1);
                r = i - 1;
                state = cInside;
            }
        }
    }
    // The loop fits a run only when the next one begins, so the last run is still open here.
    if (r < n - 1) fit(r, n - 1);
    mOutput = nullptr;

    // Tiny pieces that are no function of x go; the rest meet at common x values.
    for (int32_t i = curves.GetCount() - 1; i >= start; --i) {
        GTable<GCubicBezierCurve> one;
        one.Append(curves[i]);
        if (std::fabs(curves[i].GetEnd().GetX() - curves[i].GetStart().GetX()) <= 0.001 && !IsFunction(one))
            curves.Remove(i);
    }
    for (int32_t i = start + 1; i < curves.GetCount(); ++i) {
        const double a = curves[i - 1].GetEnd().GetX(), b = curves[i].GetStart().GetX();
        if (std::fabs(a - b) <= cChainEpsilon) continue;
        // Closes the x gap that a jump leaves by moving both ends to the middle: ends at 0.4 and
        // 0.5 both go to 0.45. The y values stay, so the jump becomes a vertical step.
        const double mean = (a + b) / 2;
        const GCubicBezierCurve& prev = curves[i - 1];
        const GCubicBezierCurve& next = curves[i];
        curves[i - 1] = GCubicBezierCurve(prev.GetStart(), P(mean, prev.GetEnd().GetY()), prev.GetControl1(), prev.GetControl2());
        curves[i] = GCubicBezierCurve(P(mean, next.GetStart().GetY()), next.GetEnd(), next.GetControl1(), next.GetControl2());
    }
}

bool GCurveGenerator::GetCurve(const GFunction& f, GOutline& outline)
{
    GTable<GCubicBezierCurve> chain;
    GetCurve(f, chain);
    if (chain.IsEmpty()) return true;
    outline.AppendMoveTo(chain[0].GetStart());
    for (int32_t i = 0; i < chain.GetCount(); ++i) {
        // A step in y needs a new subpath, since a line or curve would start from the previous end
        // point.
        if (i > 0 && !Continues(chain, i)) outline.AppendMoveTo(chain[i].GetStart());
        if (chain[i].IsStraightLine())
            outline.AppendLineTo(chain[i].GetEnd());
        else
            outline.AppendBezier(chain[i].GetControl1(), chain[i].GetControl2(), chain[i].GetEnd());
    }
    // The outline has been filled by now even when the result is false.
    return IsFunction(chain);
}

// ---- splines and editing

void GCurveGenerator::ComputeControlPoints(const GTable<double>& k, GTable<GPair<double, double>>& out,
                                           const GTable<int32_t>& corners)
{
    // Solves one coordinate of a smooth spline through the knots k. Each unknown r[i] is the first
    // control of segment i, and each row ties it to its neighbours so that slope and curvature
    // agree at the joints. Knots 0, 3, 6 give r = 1, 4 and second controls 2, 5, which are evenly
    // spaced as a straight line should be.
    out.RemoveAll();
    const int32_t n = k.GetCount() - 1;
    if (n < 1) return;
    std::vector<double> a(n), b(n), c(n), r(n);
    for (int32_t i = 0; i < n; ++i) {
        if (i == n - 1) {
            a[i] = 2, b[i] = 7, c[i] = 0, r[i] = 8 * k[n - 1] + k[n];
        } else if (i == 0) {
            a[i] = 0, b[i] = 2, c[i] = 1, r[i] = k[0] + 2 * k[1];
        } else {
            a[i] = 1, b[i] = 4, c[i] = 1, r[i] = 4 * k[i] + 2 * k[i + 1];
        }
    }
    if (n == 1) a[0] = 0;   // the single row has no neighbour to its left
    const auto isCorner = [&](int32_t j) {
        for (int32_t m = 0; m < corners.GetCount(); ++m)
            if (corners[m] == j) return true;
        return false;
    };
    for (int32_t m = 0; m < corners.GetCount(); ++m) {
        const int32_t j = corners[m];
        if (j < 0 || j >= n) continue;
        // Fixes segment j as a straight piece by replacing its row with the point one third along
        // the chord. The following row is fixed too, continuing the chord's slope: knots 0 and 3
        // give controls 1 and 2, then 4 for the next segment. Indices outside the segments are
        // skipped above.
        a[j] = 0, b[j] = 1, c[j] = 0, r[j] = (2 * k[j] + k[j + 1]) / 3;
        if (j + 1 < n) a[j + 1] = 0, b[j + 1] = 1, c[j + 1] = 0, r[j + 1] = (4 * k[j + 1] - k[j]) / 3;
    }
    // Forward elimination of the tridiagonal system, followed by back substitution. It overwrites
    // c and r, and r ends up holding the first controls.
    c[0] /= b[0];
    r[0] /= b[0];
    for (int32_t i = 1; i < n; ++i) {
        const double m = 1 / (b[i] - a[i] * c[i - 1]);
        c[i] *= m;
        r[i] = (r[i] - a[i] * r[i - 1]) * m;
    }
    for (int32_t i = n - 2; i >= 0; --i) r[i] -= c[i] * r[i + 1];
    for (int32_t i = 0; i < n; ++i) {
        // An inner second control mirrors the next segment's first control about the shared knot,
        // which gives both sides the same slope. The last segment has no follower and takes the
        // midpoint between its first control and the end.
        double second = i < n - 1 ? 2 * k[i + 1] - r[i + 1] : (k[n] + r[n - 1]) / 2;
        if (isCorner(i)) second = (2 * k[i + 1] + k[i]) / 3;
        out.Append(GPair<double, double>(r[i], second));
    }
}

void GCurveGenerator::InterpolateWithCubicBezierSpline(const GTable<P>& points, GTable<GCubicBezierCurve>& out,
                                                       const GTable<int32_t>& corners)
{
    // Solves x and y separately and pairs the results. n points give n − 1 segments; fewer than
    // two give an empty table.
    out.RemoveAll();
    GTable<double> xs, ys;
    for (int32_t i = 0; i < points.GetCount(); ++i) {
        xs.Append(points[i].GetX());
        ys.Append(points[i].GetY());
    }
    GTable<GPair<double, double>> cx, cy;
    ComputeControlPoints(xs, cx, corners);
    ComputeControlPoints(ys, cy, corners);
    for (int32_t i = 0; i < cx.GetCount(); ++i)
        out.Append(GCubicBezierCurve(points[i], points[i + 1], P(cx[i].mFirst, cy[i].mFirst), P(cx[i].mSecond, cy[i].mSecond)));
}

bool GCurveGenerator::InterpolateWithCubicBezierSpline(const GTable<P>& points, GTable<GCubicBezierCurve>& out)
{
    InterpolateWithCubicBezierSpline(points, out, GTable<int32_t>());
    if (IsFunction(out)) return true;
    // Smooth interpolation can swing back in x. The segments that do so are made straight in a
    // second pass, and the result is checked again because their neighbours have changed as well.
    GTable<int32_t> corners;
    for (int32_t i = 0; i < out.GetCount(); ++i)
        if (!out[i].IsFunction()) corners.Append(i);
    InterpolateWithCubicBezierSpline(points, out, corners);
    return IsFunction(out);
}

// Finds the run of connected segments that p belongs to, as an inclusive index range, and lists
// its anchors, one more than its segments. An end or start equal to p decides first; otherwise x
// does. An empty chain gives last = −1 and no anchors.
void GCurveGenerator::GetCurveSegmentContainingPoint(const GTable<GCubicBezierCurve>& chain, P p, int32_t& first,
                                                     int32_t& last, GTable<P>& anchors)
{
    first = 0;
    last = -1;
    for (int32_t i = 1; i < chain.GetCount() && last < 0; ++i) {
        if (Continues(chain, i)) continue;
        if (SamePoint(chain[i - 1].GetEnd(), p))
            last = i - 1;
        else if (SamePoint(chain[i].GetStart(), p))
            first = i;
        else if (p.GetX() < chain[i].GetStart().GetX())
            last = i - 1;
        else
            first = i;
    }
    if (last < 0) last = chain.GetCount() - 1;
    anchors.RemoveAll();
    for (int32_t i = first; i <= last; ++i) anchors.Append(chain[i].GetStart());
    if (last >= 0) anchors.Append(chain[last].GetEnd());
}

namespace {

// Segments 0 ... first − 1, the new ones, and last + 1 ... the end.
void Splice(GTable<GCubicBezierCurve>& chain, int32_t first, int32_t last, const GTable<GCubicBezierCurve>& middle)
{
    GTable<GCubicBezierCurve> result;
    for (int32_t i = 0; i < first; ++i) result.Append(chain[i]);
    for (int32_t i = 0; i < middle.GetCount(); ++i) result.Append(middle[i]);
    for (int32_t i = last + 1; i < chain.GetCount(); ++i) result.Append(chain[i]);
    chain = result;
}

bool InXRange(const GTable<GCubicBezierCurve>& chain, const P& p)
{
    return p.GetX() >= chain[0].GetStart().GetX() && p.GetX() <= chain[chain.GetCount() - 1].GetEnd().GetX();
}

} // namespace

bool GCurveGenerator::RemovePoint(GTable<GCubicBezierCurve>& chain, const P& p)
{
    // The count is tested first because the range check reads the first and last segments.
    if (chain.GetCount() < 2 || !InXRange(chain, p)) return false;
    int32_t first, last;
    GTable<P> anchors;
    GetCurveSegmentContainingPoint(chain, p, first, last, anchors);
    // The point opens a run that has another before it. Removing it merges the two runs, so the
    // earlier run's anchors are put in front and the replaced range grows to the left.
    if (first > 0 && SamePoint(p, chain[first].GetStart())) {
        anchors.Remove(0);
        int32_t beforeFirst, beforeLast;
        GTable<P> before;
        GetCurveSegmentContainingPoint(chain, chain[first - 1].GetEnd(), beforeFirst, beforeLast, before);
        before.AppendArray(anchors.GetData(), anchors.GetCount());
        anchors = before;
        // The next branch is the mirror case: the point closes a run, and the following run is
        // drawn in on the right.
        first = beforeFirst;
    } else if (last < chain.GetCount() - 1 && SamePoint(p, chain[last].GetEnd())) {
        anchors.Remove(anchors.GetCount() - 1);
        int32_t afterFirst, afterLast;
        GTable<P> after;
        GetCurveSegmentContainingPoint(chain, chain[last + 1].GetEnd(), afterFirst, afterLast, after);
        anchors.AppendArray(after.GetData(), after.GetCount());
        last = afterLast;
    } else {
        int32_t found = -1;
        for (int32_t i = 0; i < anchors.GetCount() && found < 0; ++i)
            if (SamePoint(anchors[i], p)) found = i;
        if (found < 0) return false;
        anchors.Remove(found);
    }
    // One anchor cannot span a segment, so removing an end of a lone segment is refused here. The
    // chain is not changed before Splice, so a refusal leaves it as it was.
    if (anchors.GetCount() < 2) return false;
    GTable<GCubicBezierCurve> middle;
    if (anchors.GetCount() == 2) {
        const P& a0 = anchors[0];
        const P& a1 = anchors[1];
        // Two anchors give a straight segment with its controls at the thirds: (0, 0) and (3, 6)
        // get (1, 2) and (2, 4).
        middle.Append(GCubicBezierCurve(a0, a1, P((2 * a0.GetX() + a1.GetX()) / 3, (2 * a0.GetY() + a1.GetY()) / 3),
                                        P((a0.GetX() + 2 * a1.GetX()) / 3, (a0.GetY() + 2 * a1.GetY()) / 3)));
    } else if (!InterpolateWithCubicBezierSpline(anchors, middle)) {
        return false;
    }
    Splice(chain, first, last, middle);
    return true;
}

bool GCurveGenerator::MovePoint(GTable<GCubicBezierCurve>& chain, const P& from, const P& to)
{
    if (chain.IsEmpty() || !InXRange(chain, from)) return false;
    if (SamePoint(from, to)) return true;
    int32_t first, last;
    GTable<P> anchors;
    GetCurveSegmentContainingPoint(chain, from, first, last, anchors);
    // A run of one segment is reshaped directly, which keeps its character; a spline through two
    // anchors would lose the existing controls.
    if (anchors.GetCount() == 2) {
        const GCubicBezierCurve& s = chain[first];
        const bool movingStart = SamePoint(from, s.GetStart());
        if (!movingStart && !SamePoint(from, s.GetEnd())) return false;
        const P fixed = movingStart ? s.GetEnd() : s.GetStart();
        // Moving the end right above or below the other one would make the segment vertical, which
        // is not a function of x.
        if (fixed.GetX() == to.GetX()) return false;
        const bool straight = s.IsStraightLine();
        P start = movingStart ? to : s.GetStart(), end = movingStart ? s.GetEnd() : to;
        P c1 = s.GetControl1(), c2 = s.GetControl2();
        const P mid((start.GetX() + end.GetX()) / 2, (start.GetY() + end.GetY()) / 2);
        if (straight) {
            c1 = c2 = mid;
        } else {
            const double xs[4] = {s.GetStart().GetX(), s.GetControl1().GetX(), s.GetControl2().GetX(), s.GetEnd().GetX()};
            const double ys[4] = {s.GetStart().GetY(), s.GetControl1().GetY(), s.GetControl2().GetY(), s.GetEnd().GetY()};
            // Tells whether the ends bound the controls in this direction. If so, a control is
            // scaled about the fixed end: fixed 0, moved from 3 to 6, takes a control at 1 to 2.
            // If not, it is shifted by a share of the move.
            const bool endsSpanX = std::min(s.GetStart().GetX(), s.GetEnd().GetX()) <= *std::min_element(xs, xs + 4) &&
                                   std::max(s.GetStart().GetX(), s.GetEnd().GetX()) >= *std::max_element(xs, xs + 4);
            const bool endsSpanY = std::min(s.GetStart().GetY(), s.GetEnd().GetY()) <= *std::min_element(ys, ys + 4) &&
                                   std::max(s.GetStart().GetY(), s.GetEnd().GetY()) >= *std::max_element(ys, ys + 4);
            const auto moveX = [&](P& c) {
                const double x = endsSpanX
                    ? fixed.GetX() + (to.GetX() - fixed.GetX()) / (from.GetX() - fixed.GetX()) * (c.GetX() - fixed.GetX())
                    : c.GetX() + (to.GetX() - from.GetX()) * std::fabs((c.GetY() - fixed.GetY()) / (from.GetY() - fixed.GetY()));
                c.SetX(x);
            };
            const auto moveY = [&](P& c) {
                const double y = endsSpanY
                    ? fixed.GetY() + (to.GetY() - fixed.GetY()) / (from.GetY() - fixed.GetY()) * (c.GetY() - fixed.GetY())
                    : c.GetY() + (to.GetY() - from.GetY()) * std::fabs((c.GetX() - fixed.GetX()) / (from.GetX() - fixed.GetX()));
                c.SetY(y);
            };
            moveX(c1);
            moveX(c2);
            moveY(c1);
            moveY(c2);
            // A zero divisor gives no usable control: fall back to the straight form.
            if (!std::isfinite(c1.GetX()) || !std::isfinite(c1.GetY()) || !std::isfinite(c2.GetX()) ||
                !std::isfinite(c2.GetY()))
                c1 = c2 = mid;
        }
        GCubicBezierCurve moved(start, end, c1, c2);
        // Neighbouring segments are left alone, so a joint with one may not change its x. An end
        // that is also an end of the chain is free to move sideways.
        const bool meetsBefore = first == 0 || Same(chain[first - 1].GetEnd().GetX(), moved.GetStart().GetX());
        const bool meetsAfter = first == chain.GetCount() - 1 || Same(chain[first + 1].GetStart().GetX(), moved.GetEnd().GetX());
        if (!meetsBefore || !meetsAfter) return false;
        // If the reshaped curve turns back in x, a straight segment between the same ends takes
        // its place.
        if (!moved.IsFunction()) moved = GCubicBezierCurve(start, end, mid, mid);
        chain[first] = moved;
        return true;
    }
    int32_t found = -1;
    for (int32_t i = 0; i < anchors.GetCount() && found < 0; ++i)
        if (SamePoint(anchors[i], from)) found = i;
    if (found < 0) return false;
    // The outer anchor of a run that borders on another run may move only up or down; a change in
    // x would open a gap or an overlap there.
    const bool pinned = (found == 0 && first > 0) || (found == anchors.GetCount() - 1 && last < chain.GetCount() - 1);
    if (pinned && to.GetX() != from.GetX()) return false;
    anchors[found] = to;
    GTable<GCubicBezierCurve> middle;
    if (!InterpolateWithCubicBezierSpline(anchors, middle)) return false;
    Splice(chain, first, last, middle);
    return true;
}

// Samples the chain at even x steps into a one-input function. A single straight segment needs
// just its two end values and order 1; other chains use mSampleCount values and order 3. When the
// result is false, fn is not touched.
bool GCurveGenerator::GetFunction(const GTable<GCubicBezierCurve>& chain, GSampledFunction& fn) const
{
    if (chain.IsEmpty() || mSampleCount <= 1 || !IsFunction(chain)) return false;
    const double x0 = chain[0].GetStart().GetX(), x1 = chain[chain.GetCount() - 1].GetEnd().GetX();
    const double yFirst = chain[0].GetStart().GetY(), yLast = chain[chain.GetCount() - 1].GetEnd().GetY();
    double lo = std::min(yFirst, yLast), hi = std::max(yFirst, yLast);
    int32_t order = 3;
    GTable<double> samples;
    if (chain.GetCount() == 1 && chain[0].IsStraightLine()) {
        samples.Append(yFirst);
        samples.Append(yLast);
        order = 1;
    } else {
        samples.Append(yFirst);
        int32_t segment = 0;
        for (uint32_t k = 1; k + 1 < mSampleCount; ++k) {
            // The first and last values come straight from the chain ends, so only the inner
            // positions are computed: with 5 samples on 0 to 1 these are 0.25, 0.5 and 0.75. Since
            // x only grows, segment never has to go back.
            const double x = x0 + k * (x1 - x0) / (mSampleCount - 1);
            while (segment < chain.GetCount() - 1 && x > chain[segment].GetEnd().GetX()) ++segment;
            const GCubicBezierCurve& s = chain[segment];
            double y;
            // Near a joint the stored y is used, because rounding can put x just outside the exact
            // range that GetYForX accepts.
            if (Same(x, s.GetStart().GetX()))
                y = s.GetStart().GetY();
            else if (Same(x, s.GetEnd().GetX()))
                y = s.GetEnd().GetY();
            else if (!s.GetYForX(x, y))
                return false;
            lo = std::min(lo, y);
            hi = std::max(hi, y);
            samples.Append(y);
        }
        samples.Append(yLast);
    }
    GTable<double> domain, range;
    domain.Append(x0);
    domain.Append(x1);
    // The range covers the values sampled, including both chain ends.
    range.Append(lo);
    range.Append(hi);
    GTable<int32_t> sizes;
    sizes.Append(samples.GetCount());
    fn = GSampledFunction();
    fn.SetDomain(domain);
    fn.SetRange(range);
    fn.SetSamples(samples, sizes, range);
    fn.SetOrder(order);
    return true;
}

bool GCurveGenerator::GetFunction(const GOutline& outline, GSampledFunction& fn) const
{
    if (outline.IsClosed()) return false;
    GTable<GCubicBezierCurve> chain;
    GOutlineIterator it(outline);
    P current;
    bool started = false;
    while (it.Next()) {
        P p1, p2, p3;
        switch (it.GetOperator()) {
        case GOutline::cMoveTo:
            // A new subpath adds no segment, so the checks after the switch are skipped. They
            // would read the last entry of a chain that may still be empty.
            current = it.GetPoint();
            started = true;
            continue;
        case GOutline::cLineTo: {
            const P end = it.GetPoint();
            // Both controls on the midpoint keep the segment straight, so IsStraightLine still
            // recognises it.
            const P mid((current.GetX() + end.GetX()) / 2, (current.GetY() + end.GetY()) / 2);
            chain.Append(GCubicBezierCurve(current, end, mid, mid));
            break;
        }
        case GOutline::cCurveTo:
            it.GetPoints(p1, p2, p3);
            chain.Append(GCubicBezierCurve(current, p3, p1, p2));
            break;
        case GOutline::cVCurveTo:
            it.GetPoints(p2, p3);
            // The two short curve forms leave out one control: here the first one is the current
            // point, and in the next case the second one is the end point.
            chain.Append(GCubicBezierCurve(current, p3, current, p2));
            break;
        case GOutline::cYCurveTo:
            it.GetPoints(p1, p3);
            chain.Append(GCubicBezierCurve(current, p3, p1, p3));
            break;
        default: return false;
        }
        if (!started) return false;
        const GCubicBezierCurve& last = chain[chain.GetCount() - 1];
        // Segments have to run from left to right and begin at the x where the previous one ended,
        // even across a new subpath. A different y is accepted as a jump.
        if (last.GetStart().GetX() > last.GetEnd().GetX()) return false;
        if (chain.GetCount() > 1 && !Same(last.GetStart().GetX(), chain[chain.GetCount() - 2].GetEnd().GetX())) return false;
        current = last.GetEnd();
    }
    return GetFunction(chain, fn);
}
