// framework/core/GNonCopyable.h - base of objects that cannot be copied.
#ifndef FRAMEWORK_CORE_GNONCOPYABLE_H
#define FRAMEWORK_CORE_GNONCOPYABLE_H

class GNonCopyable
{
protected:
    GNonCopyable() = default;
    ~GNonCopyable() = default;

public:
    GNonCopyable(const GNonCopyable&) = delete;
    GNonCopyable& operator=(const GNonCopyable&) = delete;
};

#endif // FRAMEWORK_CORE_GNONCOPYABLE_H
