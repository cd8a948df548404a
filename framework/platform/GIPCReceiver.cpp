#include "GIPCReceiver.h"

#include "GException.h"
#include "GIPCManager.h"

GIPCReceiver& GIPCReceiver::operator=(const GIPCReceiver& other)
{
    if (this == &other) return *this;
    UnregisterAll();
    mMessageIDs = other.mMessageIDs;
    return *this;
}

GIPCReceiver::~GIPCReceiver()
{
    UnregisterAll();
}

void GIPCReceiver::Register(int32_t messageID)
{
    GIPCManager::GetInstance().Register(messageID, this);
    mMessageIDs.Append(messageID);
}

void GIPCReceiver::Unregister(int32_t messageID)
{
    const int32_t i = mMessageIDs.IndexOf(messageID);
    if (i >= 0) mMessageIDs.Remove(i);
    if (GIPCManager::sInstance) GIPCManager::sInstance->Unregister(messageID, this);
}

void GIPCReceiver::UnregisterAll()
{
    while (!mMessageIDs.IsEmpty()) {
        const int32_t last = mMessageIDs.GetCount() - 1;
        const int32_t messageID = mMessageIDs[last];
        mMessageIDs.Remove(last);
        // Without a manager (after the last Finalize) nothing is registered any longer.
        if (!GIPCManager::sInstance) continue;
        try {
            GIPCManager::sInstance->Unregister(messageID, this);
        } catch (const GException&) {
            // the manager swallows its block errors; nothing else is left to undo here
        }
    }
}
