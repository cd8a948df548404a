/*
 * Enumerates grid points by counting one index per dimension like an odometer and turning the
 * indices into coordinates as each point is handed out. Both constructors share one setup routine,
 * which keeps the smaller of the dimension counts given by the domain and the step table.
 */
#include "GDomainStepper.h"

GDomainStepper::GDomainStepper(const GTable<double>& domain, uint32_t steps)
{
    GTable<uint32_t> perDimension;
    for (int32_t i = 0; i + 1 < domain.GetCount(); i += 2) perDimension.Append(steps);
    CommonConstructor(domain, perDimension);
}

GDomainStepper::GDomainStepper(const GTable<double>& domain, const GTable<uint32_t>& steps)
{
    CommonConstructor(domain, steps);
}

void GDomainStepper::CommonConstructor(const GTable<double>& domain, const GTable<uint32_t>& steps)
{
    mDimensions = domain.GetCount() / 2;
    if (steps.GetCount() < mDimensions) mDimensions = steps.GetCount();
    for (int32_t i = 0; i < mDimensions; ++i) {
        const double minimum = domain[2 * i], maximum = domain[2 * i + 1];
        mSteps.Append(steps[i]);
        mMinimum.Append(minimum);
        mMaximum.Append(maximum);
        // Both ends are grid points, so n steps leave n − 1 gaps: 0 to 1 in 5 steps gives 0.25.
        mWidth.Append(steps[i] > 1 ? (maximum - minimum) / (steps[i] - 1) : 0);
        if (steps[i] == 0) mExhausted = true;
    }
    // Without dimensions the odometer would never end.
    if (mDimensions == 0) mExhausted = true;
}

double GDomainStepper::Coordinate(int32_t i) const
{
    const uint32_t k = static_cast<uint32_t>(mCurrent[i]);
    // The last index returns the stored maximum, which minimum plus width times index could miss
    // by rounding.
    return k + 1 >= mSteps[i] ? mMaximum[i] : mMinimum[i] + mWidth[i] * k;
}

bool GDomainStepper::GetNextValue(GTable<double>& point)
{
    if (mExhausted) return false;
    // An empty index table means the walk has not begun, so the first point is taken without
    // advancing.
    if (mCurrent.IsEmpty()) {
        for (int32_t i = 0; i < mDimensions; ++i) mCurrent.Append(0);
    } else {
        int32_t i = 0;
        for (; i < mDimensions; ++i) {
            if (static_cast<uint32_t>(++mCurrent[i]) < mSteps[i]) break;
            mCurrent[i] = 0;
        }
        if (i == mDimensions) {
            mExhausted = true;
            return false;
        }
    }
    point.SetSize(mDimensions);
    for (int32_t i = 0; i < mDimensions; ++i) point[i] = Coordinate(i);
    return true;
}
