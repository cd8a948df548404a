// plugin/module/GIDCSPStartupShutdown.h - the start-up service that puts the export command into
// the host's File menu.
#ifndef PLUGIN_MODULE_GIDCSPSTARTUPSHUTDOWN_H
#define PLUGIN_MODULE_GIDCSPSTARTUPSHUTDOWN_H

#include "IActionComponent.h"

/// The plug-in's numbers in the host.
namespace GIDCSPHostID {
constexpr ImplementationID cActionComponentImpl = 0x198C00;
constexpr ImplementationID cStartupShutdownImpl = 0x198C03;
constexpr ClassID cComponentClass = 0x198C00;
constexpr ClassID cStartupShutdownClass = 0x198C03;
constexpr ActionID cAboutAction = 0x198C00;
constexpr ActionID cExportAction = 0x198C04;
} // namespace GIDCSPHostID

/// Lives as part of the owner object that the host makes for it; every IPMUnknown call goes to
/// that owner. Host UI thread only.
class GIDCSPStartupShutdown : public CPMUnknown<IStartupShutdownService>
{
public:
    explicit GIDCSPStartupShutdown(IPMUnknown* owner);
    GIDCSPStartupShutdown(const GIDCSPStartupShutdown&) = delete;
    GIDCSPStartupShutdown& operator=(const GIDCSPStartupShutdown&) = delete;

    /// The owner for IID_IOWNEROBJECT; every other interface is the owner's answer.
    IPMUnknown* QueryInterface(PMIID interfaceID) const override;
    /// Adds the export action and its File-menu item, unless the host knows the action already
    /// (a second start in one host session). Skips everything when a host part it needs is
    /// missing.
    void Startup() override;
    void Shutdown() override;
};

#endif // PLUGIN_MODULE_GIDCSPSTARTUPSHUTDOWN_H
