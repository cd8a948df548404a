// QtUISupportLayer/Sources/GQUIWizard.cpp
#include "GQUIWizard.h"

#include "GQStringSupport.h"
#include "GQUISupport.h"
#include "GQUIWinWidget.h"
#include "GQtUISupportLayer.h"

#include <QIcon>
#include <QPixmap>

#include <windows.h>

namespace {

// Sets up an application-modal wizard with title, size grip and optional watermark, and brackets
// its run with the host's modal callbacks. The constructor does all of the look; exec fetches the
// native handle once and passes the same one to both callbacks. No flag records the run, so every
// exec call announces itself anew.
const int cWatermarkHeight = 310;

} // namespace

GQUIWizard::GQUIWizard(const GString& title, QWidget* parent)
    : QWizard(parent ? parent : GQtUISupportLayer::GetMainWindowWrapper())
{
    setWindowModality(Qt::ApplicationModal);
    setModal(true);
    // Changing the flags drops the icon on some platforms.
    const QIcon icon = windowIcon();
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowIcon(icon);
    setWindowTitle(GQStringSupport::ToQString(title));
    setSizeGripEnabled(true);
    const QPixmap watermark(GQUISupport::GetResourceImagePath(QStringLiteral("GQUIWizardWin620x440.bmp")));
    // Scaling to a height keeps the proportions: an image of 620 by 440 would come out about 437
    // wide.
    if (!watermark.isNull())
        setPixmap(QWizard::WatermarkPixmap, watermark.scaledToHeight(cWatermarkHeight, Qt::SmoothTransformation));
}

int GQUIWizard::exec()
{
    // winId creates the native window if needed, so the handle is valid before the wizard is
    // shown.
    const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(winId()));
    GQtUISupportLayer::CallBeginModalCallback(handle);
    int result = 0;
    try {
        result = QDialog::exec();
    } catch (...) {
        try {
            GQtUISupportLayer::CallEndModalCallback(handle);
        } catch (...) {
            // The exception of the run is the one to report.
        }
        throw;
    }
    // Stands outside the try block, so an end hook that throws here is not called a second time;
    // its exception reaches the caller.
    GQtUISupportLayer::CallEndModalCallback(handle);
    return result;
}
