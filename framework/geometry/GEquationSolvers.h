// framework/geometry/GEquationSolvers.h - real roots of polynomials of degree 1 to 4, segment
// intersection, polygon tests and the value, derivative and bounds of a cubic Bezier segment.
#ifndef FRAMEWORK_GEOMETRY_GEQUATIONSOLVERS_H
#define FRAMEWORK_GEOMETRY_GEQUATIONSOLVERS_H

#include <cstdint>

// Root counts: -1 when every x solves the equation (all coefficients 0), otherwise the number of
// roots written, a double root counted twice where the solver says so. Coefficients are tested
// against 0 exactly.

/// a·x + b = 0.
int32_t SolveFirstDegreeFunction(double a, double b, double& x);
/// a·x² + b·x + c = 0.
int32_t SolveSecondDegreeFunction(double a, double b, double c, double& x1, double& x2);
/// a·x³ + b·x² + c·x + d = 0 (Cardano, with the trigonometric form for three real roots).
int32_t SolveThirdDegreeFunction(double a, double b, double c, double d, double& x1, double& x2, double& x3);
/// a·x⁴ + b·x³ + c·x² + d·x + e = 0 (Ferrari, through the cubic resolvent).
int32_t SolveFourthDegreeFunction(double a, double b, double c, double d, double e, double& x1, double& x2,
                                  double& x3, double& x4);

/// Segment A (x1, y1)-(x2, y2) against segment B (x3, y3)-(x4, y4): 0 when they cross (the point
/// is written), 1 when their lines cross outside a segment (written too), 2 when parallel, 3
/// when on one line (the point is not written).
int32_t GetLineSegmentIntersection(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                   double y4, double& x, double& y);
/// Non-zero winding rule over count (x, y) pairs, closed from the last point to the first.
bool IsPointInPoly(double px, double py, const double* points, int32_t count);
/// Whether the polyline through count (x, y) pairs (not closed) touches the rectangle; its
/// border counts as inside.
bool IsRectOnPolyEdge(const double* points, int32_t count, double xmin, double ymin, double xmax, double ymax);

/// (1 − t)³·p0 + 3t(1 − t)²·p1 + 3t²(1 − t)·p2 + t³·p3, by Horner's rule on its power form (exact
/// at t = 0). Inline, so that a loop over one segment works out the coefficients once and
/// vectorises.
inline double CalcBezValue(double t, double p0, double p1, double p2, double p3)
{
    const double c = 3 * (p1 - p0), b = 3 * (p2 - p1) - c, a = p3 - p0 - c - b;
    return ((a * t + b) * t + c) * t + p0;
}
/// The derivative of the segment at t.
void CalcBezierDeriv(double t, double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                     double& dx, double& dy);
/// The exact bounding box of the segment.
void CalcBezierBBox(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3,
                    double& xmin, double& ymin, double& xmax, double& ymax);

#endif // FRAMEWORK_GEOMETRY_GEQUATIONSOLVERS_H
