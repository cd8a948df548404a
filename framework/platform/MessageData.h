// framework/platform/MessageData.h - a message waiting to be sent again.
#ifndef FRAMEWORK_PLATFORM_MESSAGEDATA_H
#define FRAMEWORK_PLATFORM_MESSAGEDATA_H

#include "GBuffer.h"

#include <cstdint>

/// A message that did not fit its target's queue and is kept for a later attempt: where it goes
/// (the target's session, process and the ID that names its queue), what it is (message ID and
/// data), and whether it was sent by a once form, which adds nothing when an identical message
/// is still queued. The message channels hold it through GSmartPtr<MessageData>.
class MessageData
{
public:
    MessageData(int32_t session, int32_t processID, int32_t queueID, int32_t messageID, const GBuffer& data,
                bool once)
        : mSession(session), mProcessID(processID), mQueueID(queueID), mMessageID(messageID), mData(data),
          mOnce(once)
    {
    }

    int32_t GetSession() const { return mSession; }
    int32_t GetProcessID() const { return mProcessID; }
    /// The target's registration (or channel) ID: with the process ID it names the queue.
    int32_t GetQueueID() const { return mQueueID; }
    int32_t GetMessageID() const { return mMessageID; }
    const GBuffer& GetData() const { return mData; }
    bool IsOnce() const { return mOnce; }

private:
    int32_t mSession;
    int32_t mProcessID;
    int32_t mQueueID;
    int32_t mMessageID;
    GBuffer mData;
    bool mOnce;
};

#endif // FRAMEWORK_PLATFORM_MESSAGEDATA_H
