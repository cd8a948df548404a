// QtUISupportLayer/Sources/GQUIUserMessage.cpp
#include "GQUIUserMessage.h"

#include "GQStringSupport.h"
#include "GQUIFileChooser.h"
#include "GQUIModalScope.h"
#include "GQUIPasswordWindow.h"
#include "GQUIPrefAlertDialog.h"
#include "GQUISupport.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"
#include "GStringPool.h"

#include <QAbstractButton>
#include <QMessageBox>

namespace {

// Answers the program's messages and questions with modal Qt boxes and reduces the button pressed
// to a result. The plain messages go through RunStandardBox, the alerts with their own button
// texts through ShowAlertWithPixmap; both build a GQUIMessageBox and end in its Run, which blocks
// until the user has answered. File choosers, password dialogs and the preference alert are passed
// on to GQUISupport functions. Two-way answers are turned into accepted or refused by ResultOf,
// while the alert functions return the number of the button.
const int32_t cYesStringID = 15;
const int32_t cNoStringID = 16;
const int32_t cDontShowAgainStringID = 1100;

/// A box of the main window with the caption and text, never quitting the application.
class GQUIMessageBox : public QMessageBox
{
public:
    GQUIMessageBox(const GString& caption, const GString& text)
        : QMessageBox(GQtUISupportLayer::GetMainWindowWrapper())
    {
        setWindowTitle(GQStringSupport::ToQString(caption));
        setText(GQStringSupport::ToQString(text));
        // Without this, closing the box while no other window is visible could count as closing
        // the last window and end the application.
        setAttribute(Qt::WA_QuitOnClose, false);
    }

    /// The standard button pressed; Escape and the close button give the escape button.
    QMessageBox::StandardButton Run()
    {
        {
            // The inner block ends the modal scope as soon as exec returns, also when it throws.
            // Centring comes before exec, so the box already opens in its place.
            GQUIModalScope modal(this);
            GQUISupport::CenterOnCursorScreen(this);
            exec();
        }
        // A box that ends without a clicked button gives NoButton here, which callers treat as not
        // accepted or as 0.
        return standardButton(clickedButton());
    }
};

QMessageBox::StandardButton RunStandardBox(const GString& caption, const GString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton)
{
    GQUIMessageBox box(caption, text);
    box.setIcon(icon);
    // The buttons must exist before one of them is made the default; Qt ignores a default button
    // that the box does not hold.
    box.setStandardButtons(buttons);
    box.setDefaultButton(defaultButton);
    return box.Run();
}

// The accepted result is 0, so a Result must be compared with cAccepted and not tested like a
// bool.
GUserMessage::Result ResultOf(bool positive)
{
    return positive ? GUserMessage::cAccepted : GUserMessage::cRefused;
}

} // namespace

GUserMessage::Result GQUIUserMessage::ShowMessage(const GString& caption, const GString& text) const
{
    return GetInstance().ShowWarningMessage(caption, text);
}

void GQUIUserMessage::ShowInfoMessage(const GString& caption, const GString& text) const
{
    RunStandardBox(caption, text, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok);
}

void GQUIUserMessage::ShowErrorMessage(const GString& caption, const GString& text) const
{
    RunStandardBox(caption, text, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok);
}

GUserMessage::Result GQUIUserMessage::ShowWarningMessage(const GString& caption, const GString& text) const
{
    // Qt takes Cancel as the escape button by itself, so closing the box compares unequal to Ok
    // and is refused.
    return ResultOf(RunStandardBox(caption, text, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel,
                                   QMessageBox::Ok) == QMessageBox::Ok);
}

GUserMessage::Result GQUIUserMessage::ShowYesNoMessage(const GString& caption, const GString& text) const
{
    // No is the only button with a negative role, so Qt uses it for Escape and the close button.
    return ResultOf(RunStandardBox(caption, text, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes) == QMessageBox::Yes);
}

GUserMessage::Result GQUIUserMessage::ShowFileChooserDialog(const GString& caption,
                                                            const GTable<const GFileType*>& types,
                                                            GPathName& chosen) const
{
    return ResultOf(GQUISupport::ChooseOpenFile(chosen, caption, types, GPathName()));
}

GUserMessage::Result GQUIUserMessage::ShowFileChooserDialog(const GString& caption, const GFileType* type,
                                                            GPathName& chosen) const
{
    return ResultOf(GQUISupport::ChooseOpenFile(chosen, caption, type, GPathName()));
}

bool GQUIUserMessage::ChooseSave(const GString& caption, const GString& text, const GFileType* type,
                                 GPathName& path) const
{
    return GQUISupport::ChooseSaveFile(path, caption, text, type);
}

GUserMessage::Result GQUIUserMessage::ShowPreferenceMessage(const GString& caption, const GString& text,
                                                            bool& dontShowAgain, bool withCancel) const
{
    // A message switched off earlier counts as agreed to, so the caller's action goes ahead
    // without a box.
    if (dontShowAgain) return cAccepted;
    // Starts at 1, so the caller's flag is set only if the alert changes the choice to 2. The flag
    // is not cleared here.
    GTriState choice = 1;
    const bool accepted = GQUISupport::ShowPreferenceAlert(caption, text, GString(), GString(),
                                                           GStringPool::GetString(cDontShowAgainStringID), withCancel,
                                                           true, false, &choice);
    if (choice == 2) dontShowAgain = true;
    return ResultOf(accepted);
}

bool GQUIUserMessage::ShowPasswordDialog(const GString& caption, const GString& text, GBuffer& password) const
{
    return GQUISupport::ShowPasswordDialog(caption, text, password);
}

bool GQUIUserMessage::CreatePasswordDialog(const GString& caption, const GString& text, GString& password) const
{
    return GQUISupport::CreatePasswordDialog(caption, text, password);
}

GUserMessage::Result GQUIUserMessage::ShowYesNoMessageWithImage(const GString& caption, const GString& text,
                                                                const QString& image) const
{
    // Button 1 carries the "Yes" text, so only the answer 1 is accepted. The two empty texts leave
    // out buttons 3 and 4.
    return ResultOf(GQUISupport::ShowAlertWithImage(caption, text, image, GStringPool::GetString(cYesStringID),
                                                    GStringPool::GetString(cNoStringID), GString(), GString()) == 1);
}

namespace GQUISupport {

int32_t ShowAlertWithPixmap(const GString& caption, const GString& text, int32_t icon, const GString& button1,
                            const GString& button2, const GString& button3, const GString& button4,
                            const QPixmap& pixmap)
{
    GQUIMessageBox box(caption, text);
    // The standard buttons serve as four slots: Yes, No, YesToAll and Cancel stand for buttons 1
    // to 4 whatever their texts say. Qt places them by role and platform, so their order on screen
    // need not follow the numbers.
    QMessageBox::StandardButtons buttons = button2.IsEmpty() ? QMessageBox::Yes : QMessageBox::Yes | QMessageBox::No;
    if (!button3.IsEmpty()) buttons |= QMessageBox::YesToAll;
    if (!button4.IsEmpty()) buttons |= QMessageBox::Cancel;
    box.setStandardButtons(buttons);
    switch (icon) {
    case cCriticalIcon: box.setIcon(QMessageBox::Critical); break;
    case cWarningIcon: box.setIcon(QMessageBox::Warning); break;
    case cInformationIcon: box.setIcon(QMessageBox::Information); break;
    case cPixmapIcon: box.setIconPixmap(pixmap); break;
    default: break;
    }
    if (!button1.IsEmpty()) box.button(QMessageBox::Yes)->setText(GQStringSupport::ToQString(button1));
    box.setDefaultButton(QMessageBox::Yes);
    // The test also guards the pointer, since button() gives null for a button that was not added.
    // Setting the escape button matters when button 4 is there too: Qt would otherwise pick
    // Cancel, and Escape would answer 4 instead of 2.
    if (!button2.IsEmpty()) {
        box.button(QMessageBox::No)->setText(GQStringSupport::ToQString(button2));
        box.setEscapeButton(QMessageBox::No);
    }
    if (!button3.IsEmpty()) box.button(QMessageBox::YesToAll)->setText(GQStringSupport::ToQString(button3));
    // With buttons 1 and 4 but no button 2, Qt finds Cancel as the escape button, so closing the
    // box answers 4.
    if (!button4.IsEmpty()) box.button(QMessageBox::Cancel)->setText(GQStringSupport::ToQString(button4));
    // Closing a box must give an answer the caller offered: a lone button is its own escape.
    if (buttons == QMessageBox::Yes) box.setEscapeButton(QMessageBox::Yes);

    // The numbers belong to the slots and do not shift when one is left out: with texts 1 and 3
    // alone, the second button still answers 3.
    switch (box.Run()) {
    case QMessageBox::Yes: return 1;
    case QMessageBox::No: return 2;
    case QMessageBox::YesToAll: return 3;
    case QMessageBox::Cancel: return 4;
    default: return 0;
    }
}

// Passes an empty pixmap, so cPixmapIcon shows no icon when used here.
int32_t ShowAlert(const GString& caption, const GString& text, int32_t icon, const GString& button1,
                  const GString& button2, const GString& button3, const GString& button4)
{
    return ShowAlertWithPixmap(caption, text, icon, button1, button2, button3, button4, QPixmap());
}

int32_t ShowAlertWithImage(const GString& caption, const GString& text, const QString& image, const GString& button1,
                           const GString& button2, const GString& button3, const GString& button4)
{
    return ShowAlertWithPixmap(caption, text, cPixmapIcon, button1, button2, button3, button4,
                               QPixmap(GetResourceImagePath(image)));
}

} // namespace GQUISupport
