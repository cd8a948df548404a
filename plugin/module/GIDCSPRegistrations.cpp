// plugin/module/GIDCSPRegistrations.cpp - what the module gives the host as it is loaded: its two
// implementations and the classes they serve.
#include "GIDCSPActionComponent.h"
#include "GIDCSPStartupShutdown.h"

#include "PlugIn.h"

namespace {

ImplementationRegistration<GIDCSPActionComponent> sActionComponent(GIDCSPHostID::cActionComponentImpl);
ImplementationRegistration<GIDCSPStartupShutdown> sStartupShutdown(GIDCSPHostID::cStartupShutdownImpl);
ClassRegistration sComponentClass(GIDCSPHostID::cComponentClass,
                                  {{IActionComponent::kDefaultIID, GIDCSPHostID::cActionComponentImpl}});
ClassRegistration sStartupShutdownClass(GIDCSPHostID::cStartupShutdownClass,
                                        {{IStartupShutdownService::kDefaultIID, GIDCSPHostID::cStartupShutdownImpl}});

} // namespace
