// framework/platform/GPPIPCReceiver.h - a receiver of printer-processor channel messages.
#ifndef FRAMEWORK_PLATFORM_GPPIPCRECEIVER_H
#define FRAMEWORK_PLATFORM_GPPIPCRECEIVER_H

#include "GIPCMessage.h"
#include "GTable.h"

#include <cstdint>

/// Registers itself with the printer-processor manager for message IDs and is handed each
/// message of those IDs that reaches this process, on the thread that runs signal 101.
class GPPIPCReceiver
{
public:
    GPPIPCReceiver() = default;
    GPPIPCReceiver(const GPPIPCReceiver&) = delete;
    GPPIPCReceiver& operator=(const GPPIPCReceiver&) = delete;
    /// Unregisters every ID it registered, the last first; nothing when the manager is gone.
    virtual ~GPPIPCReceiver();

    virtual void ReceiveMessage(const GIPCMessage& message) = 0;

    /// Registers with the manager for the ID (registering twice means two calls per message).
    void Register(int32_t messageID);
    /// Removes one registration of the ID.
    void Unregister(int32_t messageID);

private:
    GTable<int32_t> mMessageIDs;
};

#endif // FRAMEWORK_PLATFORM_GPPIPCRECEIVER_H
