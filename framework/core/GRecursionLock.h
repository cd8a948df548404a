// framework/core/GRecursionLock.h - a scope guard against re-entry on one thread.
#ifndef FRAMEWORK_CORE_GRECURSIONLOCK_H
#define FRAMEWORK_CORE_GRECURSIONLOCK_H

#include <cstdint>

/// Lowers its user's counter for its lifetime. The user sets the counter to the number of
/// entries that may run at once (1 everywhere in the system); a nested entry finds it below 0.
/// Not atomic: it guards one thread against itself, not threads against each other.
class GRecursionLock
{
public:
    explicit GRecursionLock(int32_t& counter) : mCounter(counter) { --mCounter; }
    ~GRecursionLock() { ++mCounter; }
    GRecursionLock(const GRecursionLock&) = delete;
    GRecursionLock& operator=(const GRecursionLock&) = delete;

    bool IsOpen() const { return mCounter >= 0; }
    bool IsClosed() const { return mCounter < 0; }

private:
    int32_t& mCounter;
};

#endif // FRAMEWORK_CORE_GRECURSIONLOCK_H
