// compat/host/sdk/CAlert.h - the host's message box.
#ifndef COMPAT_HOST_SDK_CALERT_H
#define COMPAT_HOST_SDK_CALERT_H

#include "PMString.h"

class CAlert
{
public:
    /// Shows `message` with up to three buttons (an empty text shows no button) and waits.
    /// Returns the button chosen, 1 to 3; `defaultButton` is the one Enter chooses and
    /// `cancelButton` the one Escape chooses. Outside a host it shows nothing and gives the cancel
    /// button.
    static int16 ModalAlert(const PMString& message, const PMString& button1, const PMString& button2,
                            const PMString& button3, int16 defaultButton, int16 cancelButton);
};

#endif // COMPAT_HOST_SDK_CALERT_H
