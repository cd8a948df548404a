/*
 * Combines existing functions without owning them, either by chaining one into the next or by
 * placing their outputs side by side. Chained evaluation passes through an intermediate table,
 * once per call or once per grid point. The adapter asks its functions for values at evaluation
 * time but takes the domain and range when it is built.
 */
#include "GFunctionPair.h"

#include "GDomainStepper.h"

void GFunctionPair::GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const
{
    GTable<double> middle;
    mFirst->GetOutputValues(inputs, middle);
    mSecond->GetOutputValues(middle, outputs);
}

void GFunctionComposer::GetInterpollatedValues(std::vector<GTable<double>>& results) const
{
    results.clear();
    // The same step count applies to each input, so 3 steps over two inputs give 9 results.
    GDomainStepper stepper(mFirst->GetDomain(), mSteps);
    GTable<double> point, middle, outputs;
    while (stepper.GetNextValue(point)) {
        mFirst->GetOutputValues(point, middle);
        mSecond->GetOutputValues(middle, outputs);
        results.push_back(outputs);
    }
}

GShadingFunctionAdapter::GShadingFunctionAdapter(GTable<GFunction*>& functions) : mFunctions(functions)
{
    if (mFunctions.IsEmpty()) return;
    mDomain = mFunctions[0]->GetDomain();
    // With several functions the range stays null, because no single table covers all their
    // outputs.
    if (mFunctions.GetCount() == 1) mRange = mFunctions[0]->GetRange();
}

int32_t GShadingFunctionAdapter::GetNumberOfInputValues() const
{
    return mFunctions.IsEmpty() ? 0 : mFunctions[0]->GetNumberOfInputValues();
}

int32_t GShadingFunctionAdapter::GetNumberOfOutputValues() const
{
    return mFunctions.GetCount() == 1 ? mFunctions[0]->GetNumberOfOutputValues() : mFunctions.GetCount();
}

void GShadingFunctionAdapter::GetOutputValues(const GTable<double>& inputs, GTable<double>& outputs) const
{
    outputs.RemoveAll();
    GTable<double> one;
    for (int32_t i = 0; i < mFunctions.GetCount(); ++i) {
        mFunctions[i]->GetOutputValues(inputs, one);
        // Outputs are joined in function order, so the table's order fixes the component order.
        outputs.AppendArray(one.GetData(), one.GetCount());
    }
}

bool GShadingFunctionAdapter::CanSetNumberOfOutputValues(int32_t n)
{
    if (mFunctions.IsEmpty()) return false;
    // The last function alone absorbs a change, the others counting for one output each: with 3
    // functions, a request for 5 asks it for 3.
    return mFunctions[mFunctions.GetCount() - 1]->CanSetNumberOfOutputValues(n - (mFunctions.GetCount() - 1));
}

bool GShadingFunctionAdapter::SetNumberOfOutputValues(int32_t n)
{
    if (!CanSetNumberOfOutputValues(n)) return false;
    return mFunctions[mFunctions.GetCount() - 1]->SetNumberOfOutputValues(n - (mFunctions.GetCount() - 1));
}
