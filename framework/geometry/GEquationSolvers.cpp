/*
 * Solves polynomials in closed form and answers geometric questions about segments, polygons and
 * cubic Bezier curves. Each solver hands a zero leading coefficient to the solver one degree
 * lower, and the cubic and quartic also do so after factoring out a root at 0, so results pass
 * back up through the root counts. The quartic needs the cubic for its resolvent and the quadratic
 * for its factors. The Bezier bounds reuse the quadratic solver to find where a coordinate turns.
 */
#include "GEquationSolvers.h"

#include <algorithm>
#include <cmath>

namespace {

// The real cube root with the sign of z, as exp(ln|z| / 3).
double CubeRoot(double z)
{
    if (z == 0) return 0;
    return (z >= 0 ? 1.0 : -1.0) * std::exp(std::log(std::fabs(z)) / 3);
}

} // namespace

int32_t SolveFirstDegreeFunction(double a, double b, double& x)
{
    if (a == 0) return b != 0 ? 0 : -1;
    x = -b / a;
    return 1;
}

int32_t SolveSecondDegreeFunction(double a, double b, double c, double& x1, double& x2)
{
    if (a == 0) {
        if (b == 0) return c != 0 ? 0 : -1;
        x1 = -c / b;
        return 1;
    }
    // Without a constant term x factors out: x² − 3x gives 0 and 3.
    if (c == 0) {
        x1 = 0;
        x2 = -b / a;
        return 2;
    }
    const double discriminant = b * b - 4 * a * c;
    if (discriminant < 0) return 0;
    if (discriminant == 0) {
        x1 = x2 = -b / (2 * a);
        return 2;
    }
    const double root = std::sqrt(discriminant);
    x1 = (root - b) / (2 * a);
    x2 = (-b - root) / (2 * a);
    return 2;
}

int32_t SolveThirdDegreeFunction(double a, double b, double c, double d, double& x1, double& x2, double& x3)
{
    if (a == 0) return SolveSecondDegreeFunction(b, c, d, x1, x2);
    if (d == 0) {
        const int32_t n = SolveSecondDegreeFunction(a, b, c, x2, x3);
        if (n == -1) return -1;
        x1 = 0;
        return n + 1;
    }
    // Substituting x = y − b/(3a) removes the square term and leaves y³ + p·y + q = 0; the sign of
    // delta then tells how many real roots there are, and shift turns y back into x.
    const double q = 2 * b * b * b / (27 * a * a * a) - b * c / (3 * a * a) + d / a;
    const double p = c / a - b * b / (3 * a * a);
    const double delta = q * q / 4 + p * p * p / 27;
    const double shift = -b / (3 * a);
    // A negative delta forces p below 0, so both square roots here are real. For x³ − 6x² + 11x −
    // 6, p is −1, q is 0 and shift is 2, and the three angles give 3, 1 and 2.
    if (delta < 0) {
        const double r = std::sqrt(-p / 3);
        // Rounding can push the cosine slightly past ±1, where acos would return NaN.
        const double k = std::max(-1.0, std::min(1.0, -0.5 * q * std::sqrt(-27 / (p * p * p))));
        const double phi = std::acos(k) / 3;
        x1 = shift + 2 * r * std::cos(phi);
        x2 = shift + 2 * r * std::cos(phi + 2.0943951023931953);
        x3 = shift + 2 * r * std::cos(phi + 4.1887902047863905);
        return 3;
    }
    // Two of the roots coincide: x³ − 3x + 2 has g = −1, giving −2 once and 1 twice.
    if (delta == 0) {
        double g = -q / 2;
        if (g != 0) g = CubeRoot(g);
        x1 = shift + 2 * g;
        x2 = x3 = shift - g;
        return 3;
    }
    const double root = std::sqrt(q * q + 4 * p * p * p / 27);
    x1 = shift + CubeRoot((-root - q) / 2) + CubeRoot((root - q) / 2);
    return 1;
}

int32_t SolveFourthDegreeFunction(double a, double b, double c, double d, double e, double& x1, double& x2,
                                  double& x3, double& x4)
{
    if (a == 0) return SolveThirdDegreeFunction(b, c, d, e, x1, x2, x3);
    if (e == 0) {
        const int32_t n = SolveThirdDegreeFunction(a, b, c, d, x2, x3, x4);
        if (n == -1) return -1;
        x1 = 0;
        return n + 1;
    }
    const double a2 = a * a, b2 = b * b;
    // The shift x = y − b/(4a) removes the cubic term and leaves y⁴ + p·y² + q·y + r = 0; the loop
    // at the end undoes it.
    const double p = c / a - 3 * b2 / (8 * a2);
    const double q = d / a - b * c / (2 * a2) + b2 * b / (8 * a2 * a);
    const double r = e / a - b * d / (4 * a2) + b2 * c / (16 * a2 * a) - 3 * b2 * b2 / (256 * a2 * a2);
    double y[4];
    int32_t found = 0;
    // Appends the roots of one quadratic factor, as many as it has.
    const auto take = [&](double qa, double qb, double qc) {
        double r1 = 0, r2 = 0;
        // The leading coefficient is 1 in both calls, so a positive count means two roots and both
        // values are set.
        if (SolveSecondDegreeFunction(qa, qb, qc, r1, r2) > 0) {
            y[found++] = r1;
            y[found++] = r2;
        }
    };
    if (q != 0) {
        double z1 = 0, z2 = 0, z3 = 0;
        const int32_t n = SolveThirdDegreeFunction(1, p / 2, (p * p - 4 * r) / 16, -q * q / 64, z1, z2, z3);
        // The resolvent's constant term is negative when q is not 0, so a positive root exists; it
        // is needed for the square root and the division by bb. With a count of 1, z2 and z3 were
        // not written and must not be consulted.
        const double z = n == 1 ? z1 : z1 >= 0 ? z1 : z2 >= 0 ? z2 : z3;
        const double bb = std::sqrt(z);
        const double cc = q / (4 * bb) + p / 2 + 2 * bb * bb;
        take(1, 2 * bb, 4 * bb * bb + p - cc);
        take(1, -2 * bb, cc);
    } else {
        // With q = 0 this is a quadratic in w = y², and each non-negative w gives a pair of roots:
        // x⁴ − 5x² + 4 has w of 4 and 1, hence ±2 and ±1.
        double w1 = 0, w2 = 0;
        const int32_t n = SolveSecondDegreeFunction(1, p, r, w1, w2);
        for (int32_t i = 0; i < n && i < 2; ++i) {
            const double w = i == 0 ? w1 : w2;
            if (w < 0) continue;
            y[found++] = std::sqrt(w);
            y[found++] = -std::sqrt(w);
        }
    }
    double* const out[4] = {&x1, &x2, &x3, &x4};
    for (int32_t i = 0; i < found; ++i) *out[i] = y[i] - b / (4 * a);
    return found;
}

int32_t GetLineSegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                   double y4, double& x, double& y)
{
    const double dxA = x2 - x1, dyA = y2 - y1, dxB = x4 - x3, dyB = y4 - y3;
    // The cross product of the directions is 0 for parallel lines. For (0, 0)-(2, 2) and (0,
    // 2)-(2, 0) it is −8, both numerators are −4, and the parameters of 0.5 place the crossing at
    // (1, 1).
    const double den = dxA * dyB - dyA * dxB;
    const double na = dxB * (y1 - y3) - dyB * (x1 - x3);
    const double nb = dxA * (y1 - y3) - dyA * (x1 - x3);
    if (den == 0) return na != 0 || nb != 0 ? 2 : 3;
    const double ua = na / den, ub = nb / den;
    x = x1 + dxA * ua;
    y = y1 + dyA * ua;
    return ua >= 0 && ua <= 1 && ub >= 0 && ub <= 1 ? 0 : 1;
}

bool IsPointInPoly(double px, double py, const double* points, int32_t count)
{
    if (count <= 0) return false;
    int32_t winding = 0;
    double previousX = points[2 * (count - 1)], previousY = points[2 * (count - 1) + 1];
    // Equality always falls on the same side, so a vertex level with the point is not counted
    // twice and a horizontal edge never changes the flag. The division below therefore never meets
    // equal y values.
    bool previousFlag = py <= previousY;
    for (int32_t i = 0; i < count; ++i) {
        const double x = points[2 * i], y = points[2 * i + 1];
        const bool flag = py <= y;
        if (flag != previousFlag) {
            bool counts;
            // The crossing's x has to be computed only when the point lies between the edge's ends
            // in x; otherwise either end tells on which side the edge passes.
            if ((px <= previousX) != (px <= x))
                counts = px <= x - (previousX - x) * (y - py) / (previousY - y);
            else
                counts = px <= previousX;
            if (counts) winding += previousFlag ? -1 : 1;
        }
        previousX = x;
        previousY = y;
        previousFlag = flag;
    }
    return winding != 0;
}

namespace {

int OutCode(double x, double y, double xmin, double ymin, double xmax, double ymax)
{
    // One bit per side: 1 left, 2 right, 4 below ymin, 8 above ymax. A bit shared by both ends
    // means the whole segment lies beyond that side.
    int code = x < xmin ? 1 : x > xmax ? 2 : 0;
    code |= y < ymin ? 4 : y > ymax ? 8 : 0;
    return code;
}

} // namespace

bool IsRectOnPolyEdge(const double* points, int32_t count, double xmin, double ymin, double xmax, double ymax)
{
    for (int32_t i = 0; i + 1 < count; ++i) {
        double ax = points[2 * i], ay = points[2 * i + 1];
        const double bx = points[2 * i + 2], by = points[2 * i + 3];
        int codeA = OutCode(ax, ay, xmin, ymin, xmax, ymax);
        const int codeB = OutCode(bx, by, xmin, ymin, xmax, ymax);
        // Each move puts the first end on a boundary its code names; a handful settle every
        // segment, and the bound keeps rounding from making the walk endless.
        for (int moves = 0; (codeA & codeB) == 0 && moves < 8; ++moves) {
            if (codeA == 0 || codeB == 0) return true;
            // The second end lacks the bit being handled, so the ends differ in that coordinate
            // and the divisor is not 0. On the unit square, (−1, 0.5)-(2, 0.5) moves its first end
            // to (0, 0.5), which has code 0 and counts as a touch.
            if (codeA & 1) {
                ay += (by - ay) * (xmin - ax) / (bx - ax);
                ax = xmin;
            } else if (codeA & 2) {
                ay += (by - ay) * (xmax - ax) / (bx - ax);
                ax = xmax;
            } else if (codeA & 8) {
                ax += (bx - ax) * (ymax - ay) / (by - ay);
                ay = ymax;
            } else {
                ax += (bx - ax) * (ymin - ay) / (by - ay);
                ay = ymin;
            }
            codeA = OutCode(ax, ay, xmin, ymin, xmax, ymax);
        }
    }
    return false;
}

void CalcBezierDeriv(double t, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                     double& dx, double& dy)
{
    const double u = 1 - t;
    // Derivatives of the four Bernstein weights with the factor 3 taken out; at t = 0 they leave
    // 3·(p1 − p0), at t = 1 3·(p3 − p2).
    const double w0 = -u * u, w1 = 1 - 4 * t + 3 * t * t, w2 = 2 * t - 3 * t * t, w3 = t * t;
    dx = 3 * (w0 * x0 + w1 * x1 + w2 * x2 + w3 * x3);
    dy = 3 * (w0 * y0 + w1 * y1 + w2 * y2 + w3 * y3);
}

namespace {

// Widens [lo, hi] by the extremes of one coordinate inside the segment.
void WidenByExtremes(double p0, double p1, double p2, double p3, double& lo, double& hi)
{
    lo = std::min(p0, p3);
    hi = std::max(p0, p3);
    double t[2] = {0, 0};
    // The coefficients are a third of the derivative's, which has the same roots. For 0, 1, 1, 0
    // the only root is t = 0.5, where the value 0.75 becomes the maximum. A constant coordinate
    // returns −1 and skips the loop.
    const int32_t n = SolveSecondDegreeFunction(3 * (p1 - p2) + p3 - p0, 2 * (p0 + p2 - 2 * p1), p1 - p0, t[0], t[1]);
    for (int32_t i = 0; i < n && i < 2; ++i) {
        if (t[i] < 0 || t[i] > 1) continue;
        const double v = CalcBezValue(t[i], p0, p1, p2, p3);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
}

} // namespace

void CalcBezierBBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                    double& xmin, double& ymin, double& xmax, double& ymax)
{
    WidenByExtremes(x0, x1, x2, x3, xmin, xmax);
    WidenByExtremes(y0, y1, y2, y3, ymin, ymax);
}
