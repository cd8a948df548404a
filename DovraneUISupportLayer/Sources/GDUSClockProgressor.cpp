// DovraneUISupportLayer/Sources/GDUSClockProgressor.cpp - a small clock face that shows progress.
#include "GDUSClockProgressor.h"

#include <QConicalGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QTimer>

#include <algorithm>

#if defined(__SANITIZE_THREAD__)
#include <sanitizer/tsan_interface.h>
#endif

namespace {

// With 15 degrees a tick, a full turn takes 24 ticks, or 7.2 seconds.
constexpr int cTickMilliseconds = 300;
constexpr int cTickDegrees = 15;

/// Holds the clock's mutex for a scope. QMutex does its work inside the Qt library, which
/// ThreadSanitizer does not see into: under it the lock says what the mutex orders.
class GClockLock
{
public:
    explicit GClockLock(QMutex& mutex) : mMutex(mutex)
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_pre_lock(&mMutex, 0);
#endif
        mMutex.lock();
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_post_lock(&mMutex, 0, 0);
#endif
    }
    ~GClockLock()
    {
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_pre_unlock(&mMutex, 0);
#endif
        mMutex.unlock();
#if defined(__SANITIZE_THREAD__)
        __tsan_mutex_post_unlock(&mMutex, 0);
#endif
    }
    GClockLock(const GClockLock&) = delete;
    GClockLock& operator=(const GClockLock&) = delete;

private:
    QMutex& mMutex;
};

} // namespace

GDUSClockProgressor::GDUSClockProgressor(QWidget* parent) : QWidget(parent, Qt::WindowFlags())
{
}

GDUSClockProgressor::~GDUSClockProgressor()
{
#if defined(__SANITIZE_THREAD__)
    // Runs while mMutex still exists, as members are destroyed after the destructor's body.
    __tsan_mutex_destroy(&mMutex, 0);
#endif
}

QSize GDUSClockProgressor::minimumSizeHint() const
{
    return QSize(28, 28);
}

bool GDUSClockProgressor::IsRunning() const
{
    const GClockLock lock(mMutex);
    return mRunning;
}

double GDUSClockProgressor::GetFraction() const
{
    const GClockLock lock(mMutex);
    return mFraction;
}

void GDUSClockProgressor::Start()
{
    {
        const GClockLock lock(mMutex);
        mRunning = true;
    }
    ScheduleTick();
}

// Only clears the flag. A tick already scheduled still comes, turns the shading and repaints once
// more, then finds the flag cleared and schedules no other.
void GDUSClockProgressor::End()
{
    const GClockLock lock(mMutex);
    mRunning = false;
}

void GDUSClockProgressor::UpdateProgress()
{
    // Wraps from 345 to 0. The angle needs no lock: the tick runs in the widget's own thread, as
    // paintEvent does.
    mAngle = (mAngle + cTickDegrees) % 360;
    update();
    const GClockLock lock(mMutex);
    // Scheduling under the lock is possible because ScheduleTick only arms a timer and does not
    // take the mutex, which the same thread could not lock twice.
    if (mRunning) ScheduleTick();
}

void GDUSClockProgressor::ScheduleTick()
{
    // Passing this as the context drops a pending tick if the widget is deleted first.
    QTimer::singleShot(cTickMilliseconds, this, &GDUSClockProgressor::UpdateProgress);
}

void GDUSClockProgressor::ValueChangedSelf()
{
    const GClockLock lock(mMutex);
    // A maximum of 0 makes any positive value complete (the quotient is infinite); 0 over 0 is
    // no number and changes nothing.
    const double x = double(GetValue()) / double(GetMaximum());
    // Written as a negation so that a quotient that is no number returns here too. Progress never
    // goes back: after 30 of 120 gives 0.25, a value of 20 is ignored, and 150 is cut to 1.0 and
    // stops the clock.
    if (!(x > mFraction)) return;
    mFraction = std::min(x, 1.0);
    if (mFraction == 1.0) mRunning = false;
}

void GDUSClockProgressor::paintEvent(QPaintEvent* event)
{
    const QRect area = event->rect();
    // Half the shorter side. At 28 by 28, r is 14: the rim has radius 12, the dial 8, and the
    // cross reaches 10 from the centre.
    const int r = std::min(area.width(), area.height()) / 2;
    const int cx = (area.left() + area.right()) / 2;
    const int cy = (area.top() + area.bottom()) / 2;

    QPainter painter(this);
    painter.setOpacity(0.7);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(Qt::NoBrush);

    // Gradient angles run counter-clockwise, so subtracting the growing mAngle turns the shading
    // clockwise.
    QConicalGradient shading(cx, cy, 360 - mAngle);
    shading.setColorAt(0, Qt::black);
    shading.setColorAt(0.4, Qt::gray);
    shading.setColorAt(1, Qt::lightGray);
    QPen rim(QBrush(shading), 2, Qt::DotLine);
    rim.setJoinStyle(Qt::RoundJoin);
    painter.setPen(rim);
    painter.drawEllipse(QRect(cx - (r - 2), cy - (r - 2), 2 * (r - 2), 2 * (r - 2)));

    QPen line(Qt::black);
    line.setCosmetic(true);
    painter.setPen(line);
    painter.drawEllipse(QRect(cx - (r - 6), cy - (r - 6), 2 * (r - 6), 2 * (r - 6)));
    painter.drawLine(cx - r + 4, cy, cx + r - 4, cy);
    painter.drawLine(cx, cy - r + 4, cx, cy + r - 4);

    double fraction;
    {
        // Copied under the lock, so that the drawing below does not hold it.
        const GClockLock lock(mMutex);
        fraction = mFraction;
    }
    QPainterPath sector(QPointF(cx, cy));
    // Starts at twelve o'clock (90) and sweeps clockwise, as the negative length asks: 0.25 gives
    // -90, the quarter from twelve to three.
    sector.arcTo(QRectF(cx - r + 6, cy - r + 6, 2 * (r - 6), 2 * (r - 6)), 90, -360 * fraction);
    sector.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::green, Qt::SolidPattern));
    painter.drawPath(sector);
}
