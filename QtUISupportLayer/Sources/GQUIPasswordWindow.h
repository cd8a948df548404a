// QtUISupportLayer/Sources/GQUIPasswordWindow.h - modal dialogs that ask for a password, or for a
// new one twice.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIPASSWORDWINDOW_H
#define QTUISUPPORTLAYER_SOURCES_GQUIPASSWORDWINDOW_H

#include "GBuffer.h"
#include "GQUIWindow.h"
#include "GString.h"

class QLineEdit;

/// Typed characters show only as dots. The fields are emptied, and every copy of their text made
/// here overwritten, as soon as the password is read, and again when the dialog goes.
class GQUIPasswordWindow : public GQUIWindow
{
    Q_OBJECT
public:
    GQUIPasswordWindow(const GString& title, const GString& text);
    ~GQUIPasswordWindow() override;

    /// The typed password when the dialog was accepted, else empty; whether it was. The field is
    /// empty afterwards.
    bool GetPassword(GString& out);
    /// Widened to the title's width plus 80 when that is wider.
    QSize sizeHint() const override;

public Q_SLOTS:
    void Accept();
    void Reject();

private:
    bool mAccepted = false;
    QLineEdit* mPassword;
};

/// The new password twice; entries that differ are reported by the user-message service.
class GQUICreatePasswordDialog : public GQUIWindow
{
    Q_OBJECT
public:
    GQUICreatePasswordDialog(const GString& title, const GString& text);
    ~GQUICreatePasswordDialog() override;

    /// Not accepted: out empty, matched false. Accepted with equal entries: the password, matched
    /// true. Accepted with different ones: the error box ("Wrong confirm"), out empty, matched
    /// false. Returns whether the dialog was accepted; both fields are empty afterwards.
    bool GetPassword(GString& out, bool& matched);
    QSize sizeHint() const override;

public Q_SLOTS:
    void Accept();
    void Reject();

private:
    bool mAccepted = false;
    QLineEdit* mPassword;
    QLineEdit* mConfirmation;
};

namespace GQUISupport {

/// Runs a password window; the password goes to `out` as ASCII bytes (characters outside ASCII
/// as the framework's ASCII encoding converts them). False and an empty buffer when cancelled.
bool ShowPasswordDialog(const GString& title, const GString& text, GBuffer& out);
/// Runs new-password dialogs until one is cancelled or accepted with matching entries.
bool CreatePasswordDialog(const GString& title, const GString& text, GString& out);

} // namespace GQUISupport

#endif // QTUISUPPORTLAYER_SOURCES_GQUIPASSWORDWINDOW_H
