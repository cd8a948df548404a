// compat/host/tests/NoEntryModule.cpp - a module without the entry function, which the host
// refuses.
#include "PlugIn.h"

namespace {

class Nothing : public CPMUnknown<IPMUnknown>
{
public:
    explicit Nothing(IPMUnknown* owner) : CPMUnknown<IPMUnknown>(owner) {}
};

ImplementationRegistration<Nothing> sNothing(0x5E5800);
ClassRegistration sNothingClass(0x5E5800, {{0x5E5801, 0x5E5800}});

} // namespace
