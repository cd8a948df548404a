// QtUISupportLayer/Sources/GQUIUserMessage.h - the user-message service on Qt's message boxes,
// choosers and the layer's dialogs, and the layer's alert box.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIUSERMESSAGE_H
#define QTUISUPPORTLAYER_SOURCES_GQUIUSERMESSAGE_H

#include "GUserMessage.h"

#include <QPixmap>
#include <QString>

#include <cstdint>

/// Every box is a child of the host's main window, centred on the screen under the cursor and
/// run inside one begin/end-modal pair of the host's hooks. Closing a box by its close button or
/// Escape is the negative answer. The choosers of several files and the folder chooser stay the
/// base service's.
class GQUIUserMessage : public GUserMessage
{
public:
    GQUIUserMessage() = default;
    ~GQUIUserMessage() override = default;

    /// The warning box of whichever service is installed.
    Result ShowMessage(const GString& caption, const GString& text) const override;
    void ShowInfoMessage(const GString& caption, const GString& text) const override;
    void ShowErrorMessage(const GString& caption, const GString& text) const override;
    /// OK and Cancel.
    Result ShowWarningMessage(const GString& caption, const GString& text) const override;
    /// Yes and No.
    Result ShowYesNoMessage(const GString& caption, const GString& text) const override;
    using GUserMessage::ShowFileChooserDialog;
    /// The open-file chooser without a start folder.
    Result ShowFileChooserDialog(const GString& caption, const GTable<const GFileType*>& types,
                                 GPathName& chosen) const override;
    Result ShowFileChooserDialog(const GString& caption, const GFileType* type, GPathName& chosen) const override;
    /// The save chooser without a start folder; `text` is the default name.
    bool ChooseSave(const GString& caption, const GString& text, const GFileType* type, GPathName& path) const override;
    /// Nothing when `dontShowAgain` is set already (0); otherwise the preference alert with
    /// "Don't show this message again", Cancel when `withCancel`; ticked and accepted sets the
    /// flag. 0 when accepted.
    Result ShowPreferenceMessage(const GString& caption, const GString& text, bool& dontShowAgain,
                                 bool withCancel) const override;
    bool ShowPasswordDialog(const GString& caption, const GString& text, GBuffer& password) const override;
    bool CreatePasswordDialog(const GString& caption, const GString& text, GString& password) const override;

    /// The alert with the artwork image, "Yes" and "No": 0 for Yes.
    Result ShowYesNoMessageWithImage(const GString& caption, const GString& text, const QString& image) const;
};

namespace GQUISupport {

/// Icon kinds of the alert box; any other value shows no icon.
enum AlertIcon : int32_t { cCriticalIcon = 1, cWarningIcon = 2, cInformationIcon = 3, cPixmapIcon = 4 };

/// A box of up to four buttons: button 1 (Yes, the default) always, button 2 (No, the escape
/// button) when its text is not empty, then buttons 3 and 4 likewise; non-empty texts replace
/// the buttons' own. A box of button 1 alone escapes to it. 1 to 4 for the button pressed, else 0.
int32_t ShowAlertWithPixmap(const GString& caption, const GString& text, int32_t icon, const GString& button1,
                            const GString& button2, const GString& button3, const GString& button4,
                            const QPixmap& pixmap);
int32_t ShowAlert(const GString& caption, const GString& text, int32_t icon, const GString& button1,
                  const GString& button2, const GString& button3, const GString& button4);
/// With the image of the artwork folder (GetResourceImagePath) as icon; a missing image shows none.
int32_t ShowAlertWithImage(const GString& caption, const GString& text, const QString& image, const GString& button1,
                           const GString& button2, const GString& button3, const GString& button4);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIUSERMESSAGE_H
