// DovraneUISupportLayer/Sources/GDUSLockToolButton.cpp - a padlock toggle.
#include "GDUSLockToolButton.h"

#include <QIcon>

namespace {

const char* const cStyleSheet =
    "QToolButton:checked { border: 0; border-radius: 6px;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, "
    "y2: 1, stop: 0 #f6f7fa, stop: 1 #dadbde); }QToolButton { border: 0; border-radius: 6px;background-color: "
    "qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #f6f7fa, stop: 1 #dadbde); }QToolButton:pressed { border: "
    "0; border-radius: 6px;background-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 #dadbde, stop: 1 "
    "#f6f7fa); }QToolButton:hover { border: 1px solid gray; border-radius: 6px; }";

const char* const cLockedImage = ":/DUSIcons/Images/proj_lock.png";
const char* const cUnlockedImage = ":/DUSIcons/Images/proj_unlock.png";

QIcon PadlockIcon(bool locked)
{
    // A new icon each time: one that collected both images for the same mode and state would
    // keep showing the first.
    QIcon icon;
    icon.addFile(QLatin1String(locked ? cLockedImage : cUnlockedImage), QSize(), QIcon::Active, QIcon::On);
    return icon;
}

} // namespace

GDUSLockToolButton::GDUSLockToolButton(QWidget* parent) : QToolButton(parent)
{
    setCheckable(true);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setStyleSheet(QLatin1String(cStyleSheet));
    setMinimumSize(26, 26);
    setIcon(PadlockIcon(false));
    UpdateToolTip();
    connect(this, &QToolButton::toggled, this, &GDUSLockToolButton::SetToggleState);
}

void GDUSLockToolButton::SetToggleState(bool checked)
{
    setIcon(PadlockIcon(checked));
    UpdateToolTip();
}

void GDUSLockToolButton::UpdateToolTip()
{
    // Translated once, when the first button needs them, and shared by every button.
    static const QString sLocked = tr("Click to make changes for selected project.");
    static const QString sUnlocked = tr("Click to prevent further changes for selected project.");
    setToolTip(isChecked() ? sLocked : sUnlocked);
}
