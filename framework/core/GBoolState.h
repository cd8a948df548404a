// framework/core/GBoolState.h - observable on/off states and their negation.
#ifndef FRAMEWORK_CORE_GBOOLSTATE_H
#define FRAMEWORK_CORE_GBOOLSTATE_H

#include "GSubject.h"

/// An observable flag; derived classes say where the value comes from.
class GBoolState : public GSubject
{
public:
    GBoolState() = default;
    GBoolState(const GBoolState&) = default;
    GBoolState& operator=(const GBoolState&) = default;

    virtual bool Get() const = 0;
    operator bool() const { return Get(); }
};

/// A flag that notifies its observers when it changes (not when set to its current value).
class GSimpleBoolState : public GBoolState
{
public:
    explicit GSimpleBoolState(bool value = false) : mValue(value) {}
    GSimpleBoolState(const GSimpleBoolState&) = default;
    GSimpleBoolState& operator=(const GSimpleBoolState&) = default;

    bool Get() const override { return mValue; }
    void Set(bool value);
    GSimpleBoolState& operator=(bool value)
    {
        Set(value);
        return *this;
    }

private:
    bool mValue;
};

/// The negation of another state, whose changes it passes on to its own observers.
/// The source must outlive it; a copy reads the same source but is not attached to it.
class GBoolStateNOT : public GBoolState, public GObserver
{
public:
    explicit GBoolStateNOT(GBoolState& source);
    GBoolStateNOT(const GBoolStateNOT& other) : GBoolState(other), GObserver(other), mSource(other.mSource) {}
    ~GBoolStateNOT() override;

    bool Get() const override { return !mSource.Get(); }
    void Update(GSubject* subject) override;
    using GObserver::Update;

private:
    GBoolState& mSource;
};

#endif // FRAMEWORK_CORE_GBOOLSTATE_H
