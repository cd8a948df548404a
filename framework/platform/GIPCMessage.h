// framework/platform/GIPCMessage.h - one message received through a message queue.
#ifndef FRAMEWORK_PLATFORM_GIPCMESSAGE_H
#define FRAMEWORK_PLATFORM_GIPCMESSAGE_H

#include "GBuffer.h"

#include <cstdint>

/// The sender's process ID, the message ID and the data of a received message; zeros and empty
/// data by default.
class GIPCMessage
{
public:
    GIPCMessage() = default;
    GIPCMessage(int32_t senderProcessID, int32_t messageID, const GBuffer& data)
        : mSenderProcessID(senderProcessID), mMessageID(messageID), mData(data)
    {
    }

    int32_t GetSenderProcessID() const { return mSenderProcessID; }
    int32_t GetMessageID() const { return mMessageID; }
    const GBuffer& GetRawMessageData() const { return mData; }

private:
    int32_t mSenderProcessID = 0;
    int32_t mMessageID = 0;
    GBuffer mData;
};

#endif // FRAMEWORK_PLATFORM_GIPCMESSAGE_H
