// QtUISupportLayer/Sources/GQUIWizard.h - the base of the layer's wizards.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIWIZARD_H
#define QTUISUPPORTLAYER_SOURCES_GQUIWIZARD_H

#include "GString.h"

#include <QWizard>

/// An application-modal QWizard, parented unless given to the Qt UI layer's main-window wrapper,
/// with the artwork folder's watermark "GQUIWizardWin620x440.bmp" at a height of 310 pixels (none
/// when the image is missing). Run it through GQUIWizard::exec. UI thread only.
class GQUIWizard : public QWizard
{
    Q_OBJECT

public:
    explicit GQUIWizard(const GString& title, QWidget* parent = nullptr);

    /// QDialog::exec between the host's begin-modal and end-modal callbacks; the end also runs
    /// when exec is left by an exception.
    int exec() override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIWIZARD_H
