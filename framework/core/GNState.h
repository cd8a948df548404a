// framework/core/GNState.h - an observable choice among n states, and a flag mirrored into one.
#ifndef FRAMEWORK_CORE_GNSTATE_H
#define FRAMEWORK_CORE_GNSTATE_H

#include "GBoolState.h"

#include <cstdint>

/// Notifies on every Set, also of the current value; the value is not range-checked.
class GNState : public GSubject
{
public:
    GNState(int32_t numStates, int32_t value) : mValue(value), mNumStates(numStates) {}
    GNState(const GNState&) = default;
    GNState& operator=(const GNState&) = default;

    int32_t Get() const { return mValue; }
    int32_t GetNumStates() const { return mNumStates; }
    void Set(int32_t value);

private:
    int32_t mValue;
    int32_t mNumStates;
};

/// Keeps a two-valued GNState at 1 while a GBoolState is true and 0 otherwise. Owns neither;
/// both must outlive it. A copy points at the same pair but is not attached to the source.
class GBool2NStateAdapter : public GObserver
{
public:
    GBool2NStateAdapter() = default;
    GBool2NStateAdapter(GBoolState* source, GNState* target) { Set(source, target); }
    GBool2NStateAdapter(const GBool2NStateAdapter&) = default;
    GBool2NStateAdapter& operator=(const GBool2NStateAdapter&) = default;
    ~GBool2NStateAdapter() override;

    /// Detaches from the current source; with both set, attaches and brings the target in step
    /// at once; with either null, goes idle.
    void Set(GBoolState* source, GNState* target);
    void Update(GSubject* subject) override;
    using GObserver::Update;

private:
    GBoolState* mSource = nullptr;
    GNState* mTarget = nullptr;
};

#endif // FRAMEWORK_CORE_GNSTATE_H
