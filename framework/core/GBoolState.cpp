/*
 * Flag changes reach observers directly or relayed through a negation.
 */
#include "GBoolState.h"

void GSimpleBoolState::Set(bool value)
{
    if (value == mValue) return;
    // Stored first, so notified observers read the new value.
    mValue = value;
    Notify();
}

GBoolStateNOT::GBoolStateNOT(GBoolState& source) : mSource(source) { mSource.Attach(this, 0); }

GBoolStateNOT::~GBoolStateNOT() { mSource.Detach(this); }

void GBoolStateNOT::Update(GSubject*) { Notify(); }
