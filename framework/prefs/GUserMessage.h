// framework/prefs/GUserMessage.h - the one channel through which framework code asks or tells the user.
#ifndef FRAMEWORK_PREFS_GUSERMESSAGE_H
#define FRAMEWORK_PREFS_GUSERMESSAGE_H

#include "GBuffer.h"
#include "GPathName.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GFileType;

/// A replaceable singleton. The default instance shows nothing and answers as a user who
/// refused would; a UI layer installs a subclass that shows real dialogs, so that code without a
/// UI runs unchanged. Not locked: instances are installed while UI layers start and stop, and
/// the Show operations are for the UI thread (other threads post through GUserMessageHandler).
/// The first text of each operation is the window caption, the second the message.
class GUserMessage
{
public:
    /// 0 when the user accepted (OK, Yes, a file chosen), 1 when refused or cancelled.
    enum Result : int32_t { cAccepted = 0, cRefused = 1 };

    /// The current instance; a default one is made when there is none.
    static const GUserMessage& GetInstance();
    /// Deletes the current instance (unless it is the given one) and installs the given one,
    /// owned; null is allowed. From then on HasDefaultInstance is false.
    static void SetInstance(const GUserMessage* instance);
    /// True until the first SetInstance.
    static bool HasDefaultInstance() { return sHasDefaultInstance; }

    /// Default: 1.
    virtual Result ShowMessage(const GString& caption, const GString& text) const;
    virtual void ShowInfoMessage(const GString& caption, const GString& text) const;
    virtual void ShowErrorMessage(const GString& caption, const GString& text) const;
    /// Default: 1.
    virtual Result ShowWarningMessage(const GString& caption, const GString& text) const;
    /// Default: 1.
    virtual Result ShowYesNoMessage(const GString& caption, const GString& text) const;
    /// Default: the table emptied, 1.
    virtual Result ShowFileChooserDialog(const GString& caption, const GTable<const GFileType*>& types,
                                         GTable<GPathName>& chosen) const;
    virtual Result ShowFileChooserDialog(const GString& caption, const GFileType* type, GTable<GPathName>& chosen) const;
    /// Default: the path unchanged, 1.
    virtual Result ShowFileChooserDialog(const GString& caption, const GTable<const GFileType*>& types,
                                         GPathName& chosen) const;
    virtual Result ShowFileChooserDialog(const GString& caption, const GFileType* type, GPathName& chosen) const;
    /// Default: false.
    virtual bool ShowOpenFolder(const GString& caption, GPathName& folder) const;
    /// Default: false.
    virtual bool ChooseSave(const GString& caption, const GString& text, const GFileType* type, GPathName& path) const;
    /// Default: the flag unchanged, 0.
    virtual Result ShowPreferenceMessage(const GString& caption, const GString& text, bool& dontShowAgain,
                                         bool flag) const;
    /// Default: the buffer emptied, false.
    virtual bool ShowPasswordDialog(const GString& caption, const GString& text, GBuffer& password) const;
    /// Default: the string cleared, false.
    virtual bool CreatePasswordDialog(const GString& caption, const GString& text, GString& password) const;

protected:
    GUserMessage() = default;
    virtual ~GUserMessage() = default;
    GUserMessage(const GUserMessage&) = delete;
    GUserMessage& operator=(const GUserMessage&) = delete;

private:
    static const GUserMessage* sInstance;
    static bool sHasDefaultInstance;
};

#endif // FRAMEWORK_PREFS_GUSERMESSAGE_H
