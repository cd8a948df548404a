// framework/geometry/GCurveGenerator.h - turns a one-input function into a chain of cubic Bezier
// segments or a path by least-squares curve fitting, interpolates and edits such chains, and
// turns them back into sampled functions.
#ifndef FRAMEWORK_GEOMETRY_GCURVEGENERATOR_H
#define FRAMEWORK_GEOMETRY_GCURVEGENERATOR_H

#include "GCubicBezierCurve.h"
#include "GFunction.h"
#include "GOutline.h"
#include "GPair.h"
#include "GPointBase.h"
#include "GSampledFunction.h"
#include "GTable.h"

#include <cstdint>

/// The fitting is Schneider's published algorithm ("An Algorithm for Automatically Fitting
/// Digitized Curves", Graphics Gems, 1990): chord-length parameters, a least-squares solve for
/// the control distances along fixed end tangents, Newton-Raphson reparameterisation, and
/// splitting at the point of largest error. The error is compared with squared distances; an
/// error below 1 never reparameterises (error² < error), as in the published code.
class GCurveGenerator
{
public:
    /// A point of the fitting steps; a curve there is four of them in curve order.
    struct Point2Struct
    {
        double x;
        double y;
    };

    explicit GCurveGenerator(uint32_t sampleCount = 1000, double error = 0.0001)
        : mSampleCount(sampleCount), mError(error)
    {
    }
    GCurveGenerator(const GCurveGenerator& other) = default;
    GCurveGenerator& operator=(const GCurveGenerator& other) = default;

    /// Appends points about equally spaced along the graph of the first output, more where it is steep.
    void SampleEqually(const GFunction& f, GTable<GPointBase<double>>& out) const;
    /// Appends the fitted segments: runs split where the graph jumps or runs along its range's
    /// edge, each fitted, then tiny non-function pieces dropped and the pieces made to meet in x.
    void GetCurve(const GFunction& f, GTable<GCubicBezierCurve>& curves);
    /// The same chain as a path; whether the chain is a function of x.
    bool GetCurve(const GFunction& f, GOutline& outline);
    /// Every segment is a function of x and starts at the previous one's end x (within 1e-10).
    static bool IsFunction(const GTable<GCubicBezierCurve>& chain);

    /// out becomes the C2-smooth chain through the points; the corner segments are made straight.
    static void InterpolateWithCubicBezierSpline(const GTable<GPointBase<double>>& points,
                                                 GTable<GCubicBezierCurve>& out, const GTable<int32_t>& corners);
    /// Retries with corners where the chain is not a function of x; whether the result is one.
    static bool InterpolateWithCubicBezierSpline(const GTable<GPointBase<double>>& points,
                                                 GTable<GCubicBezierCurve>& out);
    /// The control coordinates (first, second) of each segment through the values, for one coordinate.
    static void ComputeControlPoints(const GTable<double>& values, GTable<GPair<double, double>>& out,
                                     const GTable<int32_t>& corners);
    /// The run of the chain holding the point: its first and last segment and its anchor points.
    static void GetCurveSegmentContainingPoint(const GTable<GCubicBezierCurve>& chain, GPointBase<double> point,
                                               int32_t& first, int32_t& last, GTable<GPointBase<double>>& anchors);
    /// Removes an on-curve point, keeping the chain a function of x; false when nothing changed.
    static bool RemovePoint(GTable<GCubicBezierCurve>& chain, const GPointBase<double>& point);
    /// Moves an on-curve point, keeping the chain a function of x; false when nothing changed.
    static bool MovePoint(GTable<GCubicBezierCurve>& chain, const GPointBase<double>& from, const GPointBase<double>& to);
    /// The chain (or an open path of one run) as a sampled function of the sample count's samples.
    bool GetFunction(const GTable<GCubicBezierCurve>& chain, GSampledFunction& fn) const;
    bool GetFunction(const GOutline& outline, GSampledFunction& fn) const;

    static double V2DistanceBetween2Points(const Point2Struct& a, const Point2Struct& b);
    static Point2Struct& V2Add(const Point2Struct& a, const Point2Struct& b, Point2Struct& out);
    static double V2SquaredLength(const Point2Struct& v);
    static Point2Struct& V2Negate(Point2Struct& v);
    static double V2Length(const Point2Struct& v);
    /// Scaled to the length; a zero vector stays.
    static Point2Struct& V2Scale(Point2Struct& v, double length);
    static double V2Dot(const Point2Struct& a, const Point2Struct& b);
    /// A zero vector stays.
    static Point2Struct& V2Normalize(Point2Struct& v);
    static Point2Struct V2AddII(const Point2Struct& a, const Point2Struct& b);
    static Point2Struct V2SubII(const Point2Struct& a, const Point2Struct& b);
    static Point2Struct V2ScaleIII(const Point2Struct& v, double s);

private:
    void FitCurve(Point2Struct* d, int n, double error);
    void FitCubic(Point2Struct* d, int first, int last, Point2Struct t1, Point2Struct t2, double error);
    static void GenerateBezier(Point2Struct* d, int first, int last, const double* u, Point2Struct t1, Point2Struct t2,
                               Point2Struct bez[4]);
    static void Reparameterize(Point2Struct* d, int first, int last, const double* u, const Point2Struct bez[4],
                               double* out);
    static double NewtonRaphsonRootFind(const Point2Struct q[4], Point2Struct p, double u);
    static double ComputeMaxError(Point2Struct* d, int first, int last, const Point2Struct bez[4], const double* u,
                                  int* split);
    static void ChordLengthParameterize(Point2Struct* d, int first, int last, double* u);
    static Point2Struct ComputeLeftTangent(Point2Struct* d, int k);
    static Point2Struct ComputeRightTangent(Point2Struct* d, int k);
    static Point2Struct ComputeCenterTangent(Point2Struct* d, int k);
    static Point2Struct BezierII(int degree, const Point2Struct* v, double t);
    static double B0(double u);
    static double B1(double u);
    static double B2(double u);
    static double B3(double u);
    void DrawBezierCurve(const Point2Struct bez[4]);
    static double GetDistance(const GPointBase<double>& a, const GPointBase<double>& b);

    GTable<GCubicBezierCurve>* mOutput = nullptr;
    int32_t mMaxIterations = 4;
    uint32_t mSampleCount;
    double mError;
};

#endif // FRAMEWORK_GEOMETRY_GCURVEGENERATOR_H
