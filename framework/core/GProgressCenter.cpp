/*
 * Turns nested weighted sub-tasks into one progress value. Start pushes an entry on the calling
 * thread's stack; Stop pops it, credits the parent and passes the new total to the progressor.
 * Cancelling is noticed in Start, before anything is pushed.
 */
#include "GProgressCenter.h"

#include "GException.h"
#include "GProgressor.h"

#include <cassert>

GProgressCenter* GProgressCenter::sTheProgressCenter = nullptr;

void GProgressCenter::SetInstance(GProgressCenter* center)
{
    delete sTheProgressCenter;
    sTheProgressCenter = center;
}

GProgressCenter::~GProgressCenter() { delete mProgressor; }

void GProgressCenter::SetProgressor(GProgressor* progressor)
{
    assert((progressor == nullptr || progressor != mProgressor) && "the progressor is already held");
    delete mProgressor;
    mProgressor = progressor;
}

void GProgressCenter::Reset()
{
    if (mProgressor) mProgressor->ResetValue();
}

void GDefaultProgressCenter::Start(double weight)
{
    ThrowIfAborted();
    mStacks.GetTable().Append(Entry{weight, 0.0});
}

void GDefaultProgressCenter::Stop()
{
    // Popping comes first, so that the total includes the finished work; closing the outermost
    // sub-task empties the stack and the total becomes 1.
    UpdateStackOnStop();
    if (mProgressor) mProgressor->SetValue(static_cast<int32_t>(GetTotalProgress() * mProgressor->GetMaximum()));
}

void GDefaultProgressCenter::ThrowIfAborted()
{
    if (mAborted.exchange(false)) throw GAbortException();
}

double GDefaultProgressCenter::GetTotalProgress()
{
    const GTable<Entry>* stack = mStacks.FindTable();
    if (!stack || stack->IsEmpty()) return 1.0;
    double total = 0.0;
    // Works from the innermost entry outwards: with weight 1, done 0.5 outside and weight 0.5,
    // done 0.5 inside, 0.25 becomes 0.75.
    for (int32_t i = stack->GetCount() - 1; i >= 0; --i) total = (total + (*stack)[i].done) * (*stack)[i].weight;
    return total;
}

void GDefaultProgressCenter::UpdateStackOnStop()
{
    GTable<Entry>* stack = mStacks.FindTable();
    if (!stack || stack->IsEmpty()) return;  // an unmatched Stop: no entry to touch
    const int32_t innermost = stack->GetCount() - 1;
    const double weight = (*stack)[innermost].weight;
    stack->Remove(innermost);
    if (stack->IsEmpty()) {
        mStacks.ReleaseTable(stack);
        return;
    }
    double& done = (*stack)[innermost - 1].done;
    done += weight;
    // Keeps the fraction within range when the sub-tasks' weights add up to more than 1.
    if (done > 1.0) done = 1.0;
}
