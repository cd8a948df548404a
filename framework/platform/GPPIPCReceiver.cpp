/*
 * Keeps a list of this receiver's message IDs beside the manager's own registrations, so that the
 * destructor can withdraw what is still registered.
 */
#include "GPPIPCReceiver.h"

#include "GPPIPCManager.h"

GPPIPCReceiver::~GPPIPCReceiver()
{
    // A receiver that outlives the channel has nothing left to unregister from.
    GPPIPCManager* manager = GPPIPCManager::GetInstance();
    if (!manager) return;
    for (int32_t i = mMessageIDs.GetCount() - 1; i >= 0; --i) manager->Unregister(mMessageIDs[i], this);
}

void GPPIPCReceiver::Register(int32_t messageID)
{
    if (GPPIPCManager* manager = GPPIPCManager::GetInstance()) manager->Register(messageID, this);
    mMessageIDs.Append(messageID);
}

void GPPIPCReceiver::Unregister(int32_t messageID)
{
    if (GPPIPCManager* manager = GPPIPCManager::GetInstance()) manager->Unregister(messageID, this);
    // One list entry goes per call, so an ID registered twice stays listed once for the
    // destructor.
    const int32_t i = mMessageIDs.IndexOf(messageID);
    if (i >= 0) mMessageIDs.Remove(i);
}
