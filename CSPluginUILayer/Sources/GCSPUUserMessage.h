// CSPluginUILayer/Sources/GCSPUUserMessage.h - the plug-in's user-message service.
#ifndef CSPLUGINUILAYER_SOURCES_GCSPUUSERMESSAGE_H
#define CSPLUGINUILAYER_SOURCES_GCSPUUSERMESSAGE_H
#include "GUserMessage.h"

/// Shows information, errors and warnings as Qt message boxes over the host's main window; every
/// other request answers as the base service does. Each box runs between the host's begin-modal
/// and end-modal hooks (GQtUISupportLayer), called with the box's window, so that the host knows
/// of every modal run. For the host's UI thread.
class GCSPUUserMessage : public GUserMessage
{
public:
    GCSPUUserMessage() = default;
    ~GCSPUUserMessage() override = default;

    /// One button, OK.
    void ShowInfoMessage(const GString& caption, const GString& text) const override;
    /// One button, OK.
    void ShowErrorMessage(const GString& caption, const GString& text) const override;
    /// OK and Cancel, neither the default: cAccepted for OK, cRefused for Cancel, Escape or the
    /// window's close control.
    Result ShowWarningMessage(const GString& caption, const GString& text) const override;
};

#endif // CSPLUGINUILAYER_SOURCES_GCSPUUSERMESSAGE_H
