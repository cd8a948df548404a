// QtUISupportLayer/Sources/GQUIPrefAlertDialog.cpp
#include "GQUIPrefAlertDialog.h"

#include "GQStringSupport.h"
#include "GQUIModalScope.h"
#include "GQUISupport.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

// Shows a message whose answer can be remembered, so that the same question need not appear again.
// RunPreferenceAlert asks the getter first and builds the dialog only when the choice is still
// open. Either way of ending the dialog passes through accept or reject, which record the answer
// and hand the resulting choice to the setter through StoreChoice before Qt closes the window.
// ShowPreferenceAlert feeds a plain variable through the same path.
GQUIPrefAlertDialogBase::GQUIPrefAlertDialogBase(const GString& title, const GString& text, const GString& okText,
                                                 const GString& cancelText, const GString& checkBoxText,
                                                 bool withCancel, bool rememberOnAccept, bool rememberOnReject)
    : GQUIWindow(title, true), mRememberOnAccept(rememberOnAccept), mRememberOnReject(rememberOnReject)
{
    // Made without a parent; the window takes ownership of the labels once their row joins its
    // layout.
    auto* message = new QLabel(GQStringSupport::ToQString(text));
    message->setWordWrap(true);
    auto* icon = new QLabel;
    icon->setPixmap(style()
                        ->standardIcon(withCancel ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxInformation)
                        .pixmap(40, 40));

    mButtons = new QDialogButtonBox(withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok,
                                    Qt::Horizontal);
    connect(mButtons, &QDialogButtonBox::accepted, this, &GQUIPrefAlertDialogBase::accept);
    if (!okText.IsEmpty()) mButtons->button(QDialogButtonBox::Ok)->setText(GQStringSupport::ToQString(okText));
    if (withCancel) {
        if (!cancelText.IsEmpty())
            mButtons->button(QDialogButtonBox::Cancel)->setText(GQStringSupport::ToQString(cancelText));
        connect(mButtons, &QDialogButtonBox::rejected, this, &GQUIPrefAlertDialogBase::reject);
    }
    if (!checkBoxText.IsEmpty()) mCheckBox = new QCheckBox(GQStringSupport::ToQString(checkBoxText));

    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(message, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    if (mCheckBox) layout->addWidget(mCheckBox);
    layout->addWidget(mButtons);

    updateGeometry();
    // Taken only after the layout is filled, so the fixed size has room for the optional check
    // box.
    setFixedSize(sizeHint());
    setSizeGripEnabled(false);
}

GQUIPrefAlertDialogBase::~GQUIPrefAlertDialogBase() = default;

void GQUIPrefAlertDialogBase::accept()
{
    // Set before StoreChoice, which reads it to tell the two answers apart.
    mAccepted = true;
    StoreChoice();
    QDialog::accept();
}

void GQUIPrefAlertDialogBase::reject()
{
    mAccepted = false;
    StoreChoice();
    QDialog::reject();
}

void GQUIPrefAlertDialogBase::StoreChoice()
{
    // Stays 1 unless the box is ticked and the given answer is one to remember. Ticked with only
    // remember-on-accept set, OK stores 2 while Cancel stores 1, so the question returns.
    GTriState choice = 1;
    if (mCheckBox && mCheckBox->isChecked()) {
        if (mRememberOnAccept && mAccepted) choice = 2;
        else if (mRememberOnReject && !mAccepted) choice = 0;
    }
    SetChoice(choice);
}

namespace GQUISupport {

bool RunPreferenceAlert(const GString& title, const GString& text, const GString& okText, const GString& cancelText,
                        const GString& checkBoxText, bool withCancel, bool rememberOnAccept, bool rememberOnReject,
                        const std::function<GTriState()>& getter, const std::function<void(GTriState)>& setter)
{
    const GTriState choice = getter();
    // Only 1 opens the dialog; of the settled values, 2 alone answers true.
    if (choice != 1) return choice == 2;
    GQUIPrefAlertDialogTemplate<std::function<GTriState()>, std::function<void(GTriState)>> dialog(
        title, text, okText, cancelText, checkBoxText, withCancel, rememberOnAccept, rememberOnReject, getter, setter);
    // The window announces its own run too: the host sees this pair around that one.
    GQUIModalScope modal(&dialog);
    CenterOnCursorScreen(&dialog);
    dialog.exec();
    // The answer to this run, whether or not it was remembered.
    return dialog.IsAccepted();
}

bool ShowPreferenceAlert(const GString& title, const GString& text, const GString& okText, const GString& cancelText,
                         const GString& checkBoxText, bool withCancel, bool rememberOnAccept, bool rememberOnReject,
                         GTriState* choice)
{
    // Both lambdas hold the pointer itself, so it must be valid until the dialog has ended.
    return RunPreferenceAlert(
        title, text, okText, cancelText, checkBoxText, withCancel, rememberOnAccept, rememberOnReject,
        [choice] { return *choice; }, [choice](GTriState value) { *choice = value; });
}

} // namespace GQUISupport
