// framework/prefs/GUserMessage.cpp - the one channel through which framework code asks or tells the user.
#include "GUserMessage.h"

// Holds the one installed message object and the answers given when no subclass overrides an
// operation. GetInstance fills an empty slot on demand, so callers get a reference without testing
// for null, and SetInstance swaps the object and deletes the one before it. The base methods
// ignore their texts and return at once.
const GUserMessage* GUserMessage::sInstance = nullptr;
bool GUserMessage::sHasDefaultInstance = true;

const GUserMessage& GUserMessage::GetInstance()
{
    if (!sInstance) sInstance = new GUserMessage;
    return *sInstance;
}

void GUserMessage::SetInstance(const GUserMessage* instance)
{
    // Installing the current object again must not delete it, or sInstance would point to freed
    // memory.
    if (instance != sInstance) {
        const GUserMessage* old = sInstance;
        // The slot is changed before the delete, so a destructor that calls GetInstance doesn't
        // get the dying object.
        sInstance = instance;
        delete old;
    }
    // Set for null too: the next GetInstance then makes a base object, yet HasDefaultInstance
    // stays false.
    sHasDefaultInstance = false;
}

GUserMessage::Result GUserMessage::ShowMessage(const GString&, const GString&) const
{
    return cRefused;
}

void GUserMessage::ShowInfoMessage(const GString&, const GString&) const {}

void GUserMessage::ShowErrorMessage(const GString&, const GString&) const {}

GUserMessage::Result GUserMessage::ShowWarningMessage(const GString&, const GString&) const
{
    return cRefused;
}

GUserMessage::Result GUserMessage::ShowYesNoMessage(const GString&, const GString&) const
{
    return cRefused;
}

GUserMessage::Result GUserMessage::ShowFileChooserDialog(const GString&, const GTable<const GFileType*>&,
                                                         GTable<GPathName>& chosen) const
{
    // Paths left in the caller's table must not pass for a choice.
    chosen.RemoveAll();
    return cRefused;
}

GUserMessage::Result GUserMessage::ShowFileChooserDialog(const GString&, const GFileType*, GTable<GPathName>& chosen) const
{
    chosen.RemoveAll();
    return cRefused;
}

GUserMessage::Result GUserMessage::ShowFileChooserDialog(const GString&, const GTable<const GFileType*>&,
                                                         GPathName&) const
{
    return cRefused;
}

GUserMessage::Result GUserMessage::ShowFileChooserDialog(const GString&, const GFileType*, GPathName&) const
{
    return cRefused;
}

bool GUserMessage::ShowOpenFolder(const GString&, GPathName&) const
{
    return false;
}

bool GUserMessage::ChooseSave(const GString&, const GString&, const GFileType*, GPathName&) const
{
    return false;
}

GUserMessage::Result GUserMessage::ShowPreferenceMessage(const GString&, const GString&, bool&, bool) const
{
    // The one default that accepts, so the caller goes on as after OK.
    return cAccepted;
}

bool GUserMessage::ShowPasswordDialog(const GString&, const GString&, GBuffer& password) const
{
    password.SetLength(0);
    return false;
}

bool GUserMessage::CreatePasswordDialog(const GString&, const GString&, GString& password) const
{
    password.Clear();
    return false;
}
