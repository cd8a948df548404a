// CSPluginUILayer/Sources/GCSPUUserMessage.cpp
#include "GCSPUUserMessage.h"

#include "GQStringSupport.h"
#include "GQUIModalScope.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QMessageBox>

namespace {

/// The longest run of characters a box's text keeps without a place to wrap.
constexpr int cLongestRun = 32;

/// The text with a zero-width space after every cLongestRun characters that hold no space, so
/// that a long name or path wraps inside the box instead of running past its edge.
QString WithWrapPoints(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / cLongestRun);
    int run = 0;
    for (const QChar c : text) {
        out += c;
        run = c.isSpace() ? 0 : run + 1;
        if (run >= cLongestRun && !c.isHighSurrogate()) {
            out += QChar(0x200B);
            run = 0;
        }
    }
    return out;
}

/// The pressed button, or NoButton when the box was closed without one.
QMessageBox::StandardButton RunBox(QMessageBox::Icon icon, const GString& caption, const GString& text,
                                   QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, GQStringSupport::ToQString(caption), WithWrapPoints(GQStringSupport::ToQString(text)),
                    buttons, GQtUISupportLayer::GetMainWindowWrapper());
    box.setTextFormat(Qt::PlainText);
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
