// framework/geometry/GDomainStepper.h - walks a rectangular grid over a function's domain, one
// point per call, first dimension fastest.
#ifndef FRAMEWORK_GEOMETRY_GDOMAINSTEPPER_H
#define FRAMEWORK_GEOMETRY_GDOMAINSTEPPER_H

#include "GTable.h"

#include <cstdint>

/// The grid's last point of each dimension is exactly its maximum; a dimension with one step
/// yields only its maximum. A copy continues from the same point.
class GDomainStepper
{
public:
    /// The domain holds (min, max) per dimension; the same number of steps for each.
    GDomainStepper(const GTable<double>& domain, uint32_t steps);
    GDomainStepper(const GTable<double>& domain, const GTable<uint32_t>& steps);

    /// Writes the next grid point and returns true; false once the grid is exhausted (and on
    /// every later call). A grid without dimensions, or with a dimension of zero steps, is
    /// exhausted from the start.
    bool GetNextValue(GTable<double>& point);

private:
    void CommonConstructor(const GTable<double>& domain, const GTable<uint32_t>& steps);
    double Coordinate(int32_t dimension) const;

    int32_t mDimensions = 0;
    GTable<uint32_t> mSteps;
    GTable<double> mMinimum;
    GTable<double> mMaximum;
    GTable<double> mWidth;
    GTable<int32_t> mCurrent;
    bool mExhausted = false;
};

#endif // FRAMEWORK_GEOMETRY_GDOMAINSTEPPER_H
