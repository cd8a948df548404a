// DovraneUISupportLayer/Sources/GDUSClockProgressor.h - a small clock face that shows progress.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSCLOCKPROGRESSOR_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSCLOCKPROGRESSOR_H
#include "GProgressor.h"

#include <QMutex>
#include <QWidget>

/// A round face whose dotted rim turns its shading by 15 degrees every 300 ms while running, with
/// a green sector that grows clockwise from twelve o'clock as the value rises and never shrinks.
///
/// The progressor part may be driven from any thread: a value change only stores the fraction
/// (and, at 1.0, ends the animation) under a mutex, and the next tick shows it. Everything else,
/// the timers and the painting, belongs to the UI thread.
class GDUSClockProgressor : public QWidget, public GProgressor
{
    Q_OBJECT

public:
    explicit GDUSClockProgressor(QWidget* parent = nullptr);
    ~GDUSClockProgressor() override;
    GDUSClockProgressor(const GDUSClockProgressor&) = delete;
    GDUSClockProgressor& operator=(const GDUSClockProgressor&) = delete;

    /// 28 x 28.
    QSize minimumSizeHint() const override;

    /// The rim's rotation in degrees, 0 to 359.
    int GetAngle() const { return mAngle; }
    /// Whether the next tick schedules another one.
    bool IsRunning() const;
    /// The shown progress, 0.0 to 1.0.
    double GetFraction() const;

public Q_SLOTS:
    /// Starts a chain of ticks; a second call without End starts a second chain, and the face
    /// turns twice as fast.
    void Start();
    /// The pending tick still runs once and schedules no other.
    void End();

protected Q_SLOTS:
    /// One animation tick.
    void UpdateProgress();

protected:
    void paintEvent(QPaintEvent* event) override;
    void ValueChangedSelf() override;

private:
    void ScheduleTick();

    int mAngle = 0;
    bool mRunning = false;
    /// Guards the fraction and the running flag.
    mutable QMutex mMutex;
    double mFraction = 0.0;
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSCLOCKPROGRESSOR_H
