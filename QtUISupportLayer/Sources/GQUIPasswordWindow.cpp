// QtUISupportLayer/Sources/GQUIPasswordWindow.cpp
#include "GQUIPasswordWindow.h"

#include "GASCIIEncoding.h"
#include "GQStringSupport.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"
#include "GUserMessage.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <cstddef>

namespace {

// Asks for a password, or for a new one typed twice, in a modal dialog and hands it to the caller.
// Text goes from the field through a UTF-8 byte array into a GString, and ShowPasswordDialog
// converts that to ASCII bytes. Along the way the helpers overwrite a buffer that has no other
// holder before releasing it. The dialogs record acceptance in mAccepted, which GetPassword reads
// after exec() returns.
const int32_t cPasswordStringID = 2440;
const int32_t cConfirmPasswordStringID = 2441;
const int32_t cWrongConfirmStringID = 2442;
const int32_t cPasswordsDifferStringID = 2443;

/// Writes through volatile stores, which the compiler keeps although the memory is freed next.
void Overwrite(void* bytes, size_t count)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(bytes);
    while (count--) *p++ = 0;
}

/// A copy shared with another holder is only released: writing would copy it first.
void Wipe(QString& text)
{
    // The size counts 16-bit units, so 8 of them take 16 bytes.
    if (text.isDetached()) Overwrite(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void Wipe(QByteArray& bytes)
{
    if (bytes.isDetached()) Overwrite(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void Wipe(GBuffer& bytes)
{
    // The whole allocation is overwritten, not just the length in use, which covers what longer
    // earlier contents left behind.
    if (bytes.GetAllocatedLength() > 0) Overwrite(bytes.GetWritePtr(), size_t(bytes.GetAllocatedLength()));
    bytes.Clear();
}

void Wipe(GString& text)
{
    // The string's own bytes, in place: it has no other way to reach them, and a GBuffer is
    // never shared, so nothing else sees the change.
    Wipe(const_cast<GBuffer&>(text.GetEncodedBuffer()));
    text.Clear();
}

/// Empties the field, its undo steps with it, and overwrites the text it held.
void WipeField(QLineEdit* field)
{
    QString text = field->text();
    // This must come before the wipe: text shares the field's own buffer until the field lets go
    // of it, and a shared buffer would only be released.
    field->setText(QString());
    Wipe(text);
}

/// The field's text as UTF-8 into out; the field is wiped.
void TakeText(QLineEdit* field, GString& out)
{
    QString text = field->text();
    // As in WipeField, emptying the field first leaves text as the sole holder. The bytes are
    // wiped only after out has been set from them.
    field->setText(QString());
    QByteArray bytes = text.toUtf8();
    Wipe(text);
    out.Set(reinterpret_cast<const unsigned char*>(bytes.constData()), bytes.size(), GUTF8Encoding::GetInstance(), true);
    Wipe(bytes);
}

QLineEdit* NewPasswordField()
{
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    return field;
}

QLabel* NewLabel(int32_t stringID)
{
    return new QLabel(GQStringSupport::StringIDToQString(stringID));
}

/// The icon and text row, the grid of labelled fields and the OK/Cancel box; the password field
/// gets the focus.
void LayOut(QDialog* dialog, const GString& text, const QList<QPair<int32_t, QLineEdit*>>& fields)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    auto* message = new QLabel(GQStringSupport::ToQString(text));
    message->setWordWrap(true);
    auto* icon = new QLabel;
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(40, 40));
    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(message, 1);
    auto* grid = new QGridLayout;
    for (int i = 0; i < fields.size(); ++i) {
        grid->addWidget(NewLabel(fields[i].first), i, 0);
        grid->addWidget(fields[i].second, i, 1);
    }
    grid->setColumnStretch(1, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(row);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The slots are named by string because only a QDialog is known here. A dialog passed in must
    // declare Accept() and Reject() as slots, or the connection fails at run time.
    QObject::connect(buttons, SIGNAL(accepted()), dialog, SLOT(Accept()));
    QObject::connect(buttons, SIGNAL(rejected()), dialog, SLOT(Reject()));
    // Fixed only once the layout is filled, since the hint depends on it. Each constructor calls
    // this from its body, so the dialog's own sizeHint() is the one that runs.
    dialog->setFixedSize(dialog->sizeHint());
    dialog->setSizeGripEnabled(false);
    // The list must hold at least one field; the first gets the focus.
    fields.first().second->setFocus();
}

QSize WidenedToTitle(const QDialog* dialog, QSize hint)
{
    // A title 300 pixels wide needs 380, so a hint of 250 is raised to 380 and one of 400 stays.
    const int title = dialog->fontMetrics().horizontalAdvance(dialog->windowTitle()) + 80;
    if (title > hint.width()) hint.setWidth(title);
    return hint;
}

} // namespace

GQUIPasswordWindow::GQUIPasswordWindow(const GString& title, const GString& text)
    : GQUIWindow(title, true), mPassword(NewPasswordField())
{
    LayOut(this, text, {{cPasswordStringID, mPassword}});
}

GQUIPasswordWindow::~GQUIPasswordWindow()
{
    // The field is a child of the dialog and still exists here; the base class deletes it
    // afterwards.
    WipeField(mPassword);
}

bool GQUIPasswordWindow::GetPassword(GString& out)
{
    // Meant to be called once: the field is emptied either way, and a second call after an accept
    // would give an empty password.
    if (mAccepted) {
        TakeText(mPassword, out);
    } else {
        Wipe(out);
        WipeField(mPassword);
    }
    return mAccepted;
}

QSize GQUIPasswordWindow::sizeHint() const
{
    return WidenedToTitle(this, QDialog::sizeHint());
}

void GQUIPasswordWindow::Accept()
{
    // Set here because GetPassword goes by this flag and not by the result of exec().
    mAccepted = true;
    accept();
}

void GQUIPasswordWindow::Reject()
{
    reject();
}

GQUICreatePasswordDialog::GQUICreatePasswordDialog(const GString& title, const GString& text)
    : GQUIWindow(title, true), mPassword(NewPasswordField()), mConfirmation(NewPasswordField())
{
    LayOut(this, text, {{cPasswordStringID, mPassword}, {cConfirmPasswordStringID, mConfirmation}});
}

GQUICreatePasswordDialog::~GQUICreatePasswordDialog()
{
    WipeField(mPassword);
    WipeField(mConfirmation);
}

bool GQUICreatePasswordDialog::GetPassword(GString& out, bool& matched)
{
    // The temporaries share the fields' own text: comparing copies nothing.
    matched = mAccepted && mPassword->text() == mConfirmation->text();
    // Two empty fields match as well and give an empty password.
    if (matched) TakeText(mPassword, out);
    else Wipe(out);
    // Both fields are wiped before the message appears, so they hold no text while it waits for
    // the user.
    WipeField(mPassword);
    WipeField(mConfirmation);
    if (mAccepted && !matched)
        GUserMessage::GetInstance().ShowErrorMessage(GStringPool::GetString(cWrongConfirmStringID),
                                                     GStringPool::GetString(cPasswordsDifferStringID));
    // True with matched false means accepted but different; the caller has to look at both.
    return mAccepted;
}

QSize GQUICreatePasswordDialog::sizeHint() const
{
    return WidenedToTitle(this, QDialog::sizeHint());
}

void GQUICreatePasswordDialog::Accept()
{
    mAccepted = true;
    accept();
}

void GQUICreatePasswordDialog::Reject()
{
    reject();
}

namespace GQUISupport {

bool ShowPasswordDialog(const GString& title, const GString& text, GBuffer& out)
{
    GString password;
    bool accepted;
    {
        // The block ends the window's life, and with it the field's, before the password is
        // converted.
        GQUIPasswordWindow window(title, text);
        window.exec();
        accepted = window.GetPassword(password);
    }
    // Earlier contents of out are overwritten even after a cancel, when the password converted
    // next is empty.
    Wipe(out);
    password.GetBuffer(out, GASCIIEncoding::GetInstance());
    Wipe(password);
    return accepted;
}

bool CreatePasswordDialog(const GString& title, const GString& text, GString& out)
{
    for (;;) {
        // A new dialog for each round, so a retry starts with empty fields. Only a match or a
        // cancel ends the loop.
        GQUICreatePasswordDialog dialog(title, text);
        dialog.exec();
        bool matched = false;
        const bool accepted = dialog.GetPassword(out, matched);
        if (!accepted || matched) return accepted;
    }
}

} // namespace GQUISupport
