// CSPluginUILayer/Sources/GCSPUUserMessage.cpp
#include "GCSPUUserMessage.h"

#include "GQStringSupport.h"
#include "GQUIModalScope.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QMessageBox>

namespace {

/// The pressed button, or NoButton when the box was closed without one.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const GString& caption, const GString& text,
                                   QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, GQStringSupport::ToQString(caption), GQStringSupport::ToQString(text), buttons,
                    GQtUISupportLayer::GetMainWindowWrapper());
    // Closing the box must never end the host's Qt application.
    box.setAttribute(Qt::WA_QuitOnClose, false);
    // The host learns of the run as it does of the Qt layer's own boxes.
    const GQUIModalScope modal(&box);
    box.exec();
    return box.standardButton(box.clickedButton());
}

} // namespace

void GCSPUUserMessage::ShowInfoMessage(const GString& caption, const GString& text) const
{
    RunBox(QMessageBox::Information, caption, text, QMessageBox::Ok);
}

void GCSPUUserMessage::ShowErrorMessage(const GString& caption, const GString& text) const
{
    RunBox(QMessageBox::Critical, caption, text, QMessageBox::Ok);
}

GUserMessage::Result GCSPUUserMessage::ShowWarningMessage(const GString& caption, const GString& text) const
{
    return RunBox(QMessageBox::Warning, caption, text, QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok
               ? cAccepted
               : cRefused;
}
