// framework/platform/GTimer.h - a stopwatch in seconds.
#ifndef FRAMEWORK_PLATFORM_GTIMER_H
#define FRAMEWORK_PLATFORM_GTIMER_H

/// Accumulates running time across Start/Stop pairs.
class GTimer
{
public:
    GTimer() = default;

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
    /// The performance counter in seconds, or the system time where that is missing.
    double GetCurrentSeconds() const;

    double mStart = 0.0;
    double mAccumulated = 0.0;
    bool mRunning = false;
};

#endif // FRAMEWORK_PLATFORM_GTIMER_H
