// framework/geometry/GFunctionPair.h - a function that feeds one function's outputs into another.
#ifndef FRAMEWORK_GEOMETRY_GFUNCTIONPAIR_H
#define FRAMEWORK_GEOMETRY_GFUNCTIONPAIR_H

#include "GFunction.h"

#include <vector>

/// second(first(x)). The pair does not own its functions: the caller keeps them alive while the
/// pair is used.
class GFunctionPair : public GFunction
{
public:
    GFunctionPair(const GFunction* first, const GFunction* second) : mFirst(first), mSecond(second) {}

    const GFunction* GetFunction1() const { return mFirst; }
    const GFunction* GetFunction2() const { return mSecond; }

    void GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const override;
    int32_t GetNumberOfInputValues() const override { return mFirst->GetNumberOfInputValues(); }
    int32_t GetNrDomainElements() const override { return mFirst->GetNrDomainElements(); }
    const GTable<double>& GetDomain() const override { return mFirst->GetDomain(); }
    int32_t GetNumberOfOutputValues() const override { return mSecond->GetNumberOfOutputValues(); }
    int32_t GetNrRangeElements() const override { return mSecond->GetNrRangeElements(); }
    const GTable<double>* GetRange() const override { return mSecond->GetRange(); }

private:
    const GFunction* mFirst;
    const GFunction* mSecond;
};

/// Evaluates second(first(x)) at every point of a regular grid over the first function's domain.
class GFunctionComposer
{
public:
    /// The composer's precision constant.
    static const uint32_t cPrecision = 15;

    GFunctionComposer(const GFunction* first, const GFunction* second, uint32_t steps)
        : mFirst(first), mSecond(second), mSteps(steps)
    {
    }

    /// Empties results, then appends second's outputs at each grid point in the stepper's order.
    /// The results are a vector: a GTable registers its iterators, so it cannot be moved as bytes
    /// inside another GTable.
    void GetInterpollatedValues(std::vector<GTable<double>>& results) const;

private:
    const GFunction* mFirst;
    const GFunction* mSecond;
    uint32_t mSteps;
};

/// One function with n outputs, or n functions with one output each, as a single function. The
/// functions are not owned.
class GShadingFunctionAdapter : public GFunction
{
public:
    /// The table must hold at least one function.
    explicit GShadingFunctionAdapter(GTable<GFunction*>& functions);

    GTable<GFunction*>& GetFunctions() { return mFunctions; }

    void GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const override;
    int32_t GetNumberOfInputValues() const override;
    int32_t GetNumberOfOutputValues() const override;
    int32_t GetNrDomainElements() const override { return 2 * GetNumberOfInputValues(); }
    /// Twice the outputs when there is a range; none otherwise, as GetRange says.
    int32_t GetNrRangeElements() const override { return mRange ? 2 * GetNumberOfOutputValues() : 0; }
    const GTable<double>& GetDomain() const override { return mDomain; }
    const GTable<double>* GetRange() const override { return mRange; }
    bool CanSetNumberOfOutputValues(int32_t n) override;
    bool SetNumberOfOutputValues(int32_t n) override;

private:
    GTable<GFunction*> mFunctions;
    GTable<double> mDomain;
    const GTable<double>* mRange = nullptr;
};

#endif // FRAMEWORK_GEOMETRY_GFUNCTIONPAIR_H
