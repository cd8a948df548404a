// framework/platform/GIPCReceiver.h - an object that receives messages of the message channel.
#ifndef FRAMEWORK_PLATFORM_GIPCRECEIVER_H
#define FRAMEWORK_PLATFORM_GIPCRECEIVER_H

#include "GIPCMessage.h"
#include "GTable.h"

#include <cstdint>

/// Registers itself with GIPCManager for message IDs and is called with each message of those
/// IDs that reaches this process, on the thread that runs the repeater signal.
class GIPCReceiver
{
public:
    GIPCReceiver() = default;
    /// The copy has the other's message IDs but is not registered for them.
    GIPCReceiver(const GIPCReceiver& other) : mMessageIDs(other.mMessageIDs) {}
    /// Unregisters this receiver from its own IDs first, so the manager never keeps a receiver
    /// under an ID it no longer lists; then takes the other's IDs, without registering.
    GIPCReceiver& operator=(const GIPCReceiver& other);
    /// Unregisters every ID of its table, the last first.
    virtual ~GIPCReceiver();

    virtual void ReceiveMessage(const GIPCMessage& message) = 0;

    /// Registers with the manager for the ID (twice means two calls per message). Throws what
    /// the manager's registration throws, and then lists nothing new.
    void Register(int32_t messageID);
    /// Removes the first registration for the ID.
    void Unregister(int32_t messageID);

private:
    void UnregisterAll();

    GTable<int32_t> mMessageIDs;
};

#endif // FRAMEWORK_PLATFORM_GIPCRECEIVER_H
