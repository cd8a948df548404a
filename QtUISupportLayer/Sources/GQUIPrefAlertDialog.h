// QtUISupportLayer/Sources/GQUIPrefAlertDialog.h - message dialogs with a check box such as
// "Don't show this message again", whose answer can be remembered.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPREFALERTDIALOG_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPREFALERTDIALOG_H

#include "GQUIWindow.h"
#include "GString.h"
#include "GTriState.h"

#include <functional>

class QCheckBox;
class QDialogButtonBox;

/// A modal message with OK (and Cancel) and an optional check box. The choice it stores on each
/// answer: 2 with the box ticked, the dialog accepted and remember-on-accept set; 0 with the box
/// ticked, the dialog rejected and remember-on-reject set; 1 (ask again) otherwise. Closing the
/// window rejects it.
class GQUIPrefAlertDialogBase : public GQUIWindow
{
    Q_OBJECT
public:
    /// Empty OK or Cancel texts keep Qt's; an empty check-box text shows no check box.
    GQUIPrefAlertDialogBase(const GString& title, const GString& text, const GString& okText,
                            const GString& cancelText, const GString& checkBoxText, bool withCancel,
                            bool rememberOnAccept, bool rememberOnReject);
    ~GQUIPrefAlertDialogBase() override;

    bool IsAccepted() const { return mAccepted; }

    virtual GTriState GetChoice() const = 0;
    virtual void SetChoice(GTriState choice) = 0;

public Q_SLOTS:
    void accept() override;
    void reject() override;

private:
    void StoreChoice();

    bool mAccepted = false;
    bool mRememberOnAccept;
    bool mRememberOnReject;
    QCheckBox* mCheckBox = nullptr;
    QDialogButtonBox* mButtons = nullptr;
};

/// The dialog bound to a getter (returning the choice) and a setter (taking a new one).
template <class Getter, class Setter>
class GQUIPrefAlertDialogTemplate : public GQUIPrefAlertDialogBase
{
public:
    GQUIPrefAlertDialogTemplate(const GString& title, const GString& text, const GString& okText,
                                const GString& cancelText, const GString& checkBoxText, bool withCancel,
                                bool rememberOnAccept, bool rememberOnReject, Getter getter, Setter setter)
        : GQUIPrefAlertDialogBase(title, text, okText, cancelText, checkBoxText, withCancel, rememberOnAccept,
                                  rememberOnReject),
          mGetter(getter), mSetter(setter)
    {
    }

    GTriState GetChoice() const override { return mGetter(); }
    void SetChoice(GTriState choice) override { mSetter(choice); }

private:
    Getter mGetter;
    Setter mSetter;
};

namespace GQUISupport {

/// A remembered choice answers at once (2 true, 0 false) and shows nothing; with 1 the dialog
/// runs, centred on the cursor's screen, inside a begin/end-modal pair of its own around the
/// window's, and its accepted flag is the answer.
bool RunPreferenceAlert(const GString& title, const GString& text, const GString& okText, const GString& cancelText,
                        const GString& checkBoxText, bool withCancel, bool rememberOnAccept, bool rememberOnReject,
                        const std::function<GTriState()>& getter, const std::function<void(GTriState)>& setter);
/// RunPreferenceAlert on a choice variable.
bool ShowPreferenceAlert(const GString& title, const GString& text, const GString& okText, const GString& cancelText,
                         const GString& checkBoxText, bool withCancel, bool rememberOnAccept, bool rememberOnReject,
                         GTriState* choice);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPREFALERTDIALOG_H
