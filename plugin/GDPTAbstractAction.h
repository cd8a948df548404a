// plugin/GDPTAbstractAction.h - a command of the plug-in's menu.
#ifndef PLUGIN_GDPTABSTRACTACTION_H
#define PLUGIN_GDPTABSTRACTACTION_H

#include "GString.h"

/// A command with its menu title and its dialog's title, both in the user's language.
class GDPTAbstractAction
{
public:
    /// "Export to Parcelon..." and "Export to Parcelon", translated.
    GDPTAbstractAction();
    GDPTAbstractAction(const GDPTAbstractAction&) = delete;
    GDPTAbstractAction& operator=(const GDPTAbstractAction&) = delete;
    virtual ~GDPTAbstractAction();

    const GString& GetTitle() const { return mTitle; }
    const GString& GetDialogTitle() const { return mDialogTitle; }

    /// The text of the last failure.
    virtual const GString& GetMessage() const = 0;
    virtual bool Execute() = 0;

private:
    GString mTitle;
    GString mDialogTitle;
};

#endif // PLUGIN_GDPTABSTRACTACTION_H
