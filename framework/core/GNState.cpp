/*
 * Mirrors a flag into a numbered state: Update writes 1 or 0 to the target, whose Set then
 * notifies its own observers.
 */
#include "GNState.h"

void GNState::Set(int32_t value)
{
    mValue = value;
    Notify();
}

GBool2NStateAdapter::~GBool2NStateAdapter()
{
    if (mSource) mSource->Detach(this);
    mSource = nullptr;
    mTarget = nullptr;
}

void GBool2NStateAdapter::Set(GBoolState* source, GNState* target)
{
    // Detaching comes before the null test, so going idle also ends the old subscription.
    if (mSource) mSource->Detach(this);
    if (!source || !target) {
        mSource = nullptr;
        mTarget = nullptr;
        return;
    }
    mSource = source;
    mTarget = target;
    mSource->Attach(this, 0);
    Update(mSource);
}

void GBool2NStateAdapter::Update(GSubject* subject)
{
    if (subject != mSource || !mTarget) return;
    mTarget->Set(mSource->Get() ? 1 : 0);
}
