// framework/platform/GTimer.h - a stopwatch in seconds.
#ifndef FRAMEWORK_PLATFORM_GTIMER_H
#define FRAMEWORK_PLATFORM_GTIMER_H

/// Accumulates running time across Start/Stop pairs.
class GTimer
{
public:
    /// A source of seconds on a monotonic scale, for code whose timing a test drives.
    using Clock = double (*)();

    GTimer() = default;

    /// Reads `clock` from now on; null for the performance counter.
    void SetClock(Clock clock) { mClock = clock; }

    /// Starts from now; does nothing while running.
    void Start();
    /// Adds the time since Start; does nothing while stopped.
    void Stop();
    /// Zero and running from now.
    void Restart();
    /// Stopped and zero (the start value stays as it was).
    void Reset();
    double GetElapsedSeconds() const;
    bool IsRunning() const { return mRunning; }
    bool operator==(const GTimer& other) const;

private:
    /// The clock set, else the performance counter in seconds, or the system time where that
    /// is missing.
    double GetCurrentSeconds() const;

    Clock mClock = nullptr;
    double mStart = 0.0;
    double mAccumulated = 0.0;
    bool mRunning = false;
};

#endif // FRAMEWORK_PLATFORM_GTIMER_H
