// QtUISupportLayer/Sources/GQUIProgressor.cpp
#include "GQUIProgressor.h"

#include "GQStringSupport.h"
#include "PSystem.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

#include <limits>

namespace {

// Shows progress in a small fixed-size window that stays responsive to painting while the caller
// works. The progressor's hooks drive it: a new maximum sets the range and the next threshold, and
// values then move the bar only once they pass that threshold. In indeterminate mode the values
// merely step an animation.
const int cWidth = 250;
const int cHeight = 70;
const int cRightMargin = 30;
const int cBottomMargin = 120;
/// Windows XP: the first system whose progress bar animates without a range.
const int32_t cLastOSWithoutMarquee = 3004;

} // namespace

GQUIProgressor::GQUIProgressor(bool indeterminateWanted, const GString& title)
    : GQUIWindow(title, false),
      mBar(new QProgressBar(this)),
      mLabel(new QLabel(this)),
      mIndeterminate(indeterminateWanted && PSystem::GetOSCode() > cLastOSWithoutMarquee)
{
    SetRememberGeometry(false);
    if (mIndeterminate) {
        mBar->setValue(0);
        mBar->setRange(0, 100);
        mBar->setTextVisible(false);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLabel);
    layout->addWidget(mBar);
    updateGeometry();
    setFixedSize(cWidth, cHeight);

    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect area = screen->geometry();
        // The margins count from the whole screen, taskbar included. On a 1920 × 1080 screen at
        // the origin, right is 1919 and bottom 1079, which puts the window at 1639, 889.
        move(area.right() - cWidth - cRightMargin, area.bottom() - cHeight - cBottomMargin);
    }
    GQUIWindow::show();
}

GQUIProgressor::~GQUIProgressor() = default;

void GQUIProgressor::ComputeNextUpdateValue()
{
    const int64_t value = GetValue();
    const int64_t maximum = GetMaximum();
    if (maximum <= 0)
        mNextUpdateValue = std::numeric_limits<int64_t>::min();
    else if (value <= 0)
        mNextUpdateValue = static_cast<int64_t>(maximum / 1000.0);
    else
        mNextUpdateValue = static_cast<int64_t>((1 + 1000 * value / maximum) * maximum / 1000.0);
}

void GQUIProgressor::ValueChangedSelf()
{
    if (mIndeterminate) {
        if (mAnimationStep >= 100) mAnimationStep = 0;
        mBar->setValue(mAnimationStep++);
    } else if (GetValue() > mNextUpdateValue) {
        mBar->setValue(GetValue());
        ComputeNextUpdateValue();
    }
    // Paints at once, without waiting for the event loop.
    repaint();
}

void GQUIProgressor::MaximumChangedSelf()
{
    if (!mIndeterminate) {
        mBar->setMaximum(GetMaximum());
        ComputeNextUpdateValue();
    }
    // Lets the window paint, but holds back clicks and keys that could start other work in the
    // middle of the caller's.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void GQUIProgressor::SetTextSelf()
{
    mLabel->setText(GQStringSupport::ToQString(GetText()));
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
