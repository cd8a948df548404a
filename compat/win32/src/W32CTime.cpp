// The C runtime's 64-bit time functions over the host's thread-safe ones.
#include <time.h>

namespace {
// 3000-12-31 23:59:59 UTC: the last time value the Windows runtime makes.
constexpr __time64_t kMaxTime = 32535215999LL;
// Broken-down times are made a little past it, as the Windows runtime does, so that the last
// day's local time still converts east of UTC.
constexpr __time64_t kMaxBrokenDownTime = kMaxTime + 8 * 3600;

thread_local tm tBrokenDown;

bool IsConvertible(const __time64_t* timer)
{
    return timer && *timer >= 0 && *timer <= kMaxBrokenDownTime;
}

__time64_t MakeTime(tm* fields, time_t (*convert)(tm*))
{
    tm copy = *fields;
    const time_t result = convert(&copy);
    if (result < 0 || result > kMaxTime) return -1;
    *fields = copy;
    return result;
}
} // namespace

extern "C" {

__time64_t _time64(__time64_t* timer)
{
    const __time64_t now = time(nullptr);
    if (timer) *timer = now;
    return now;
}

tm* _gmtime64(const __time64_t* timer)
{
    if (!IsConvertible(timer)) return nullptr;
    const time_t value = *timer;
    return gmtime_r(&value, &tBrokenDown);
}

tm* _localtime64(const __time64_t* timer)
{
    if (!IsConvertible(timer)) return nullptr;
    const time_t value = *timer;
    return localtime_r(&value, &tBrokenDown);
}

__time64_t _mktime64(tm* fields)
{
    return MakeTime(fields, mktime);
}

__time64_t _mkgmtime64(tm* fields)
{
    return MakeTime(fields, timegm);
}

double _difftime64(__time64_t a, __time64_t b)
{
    return static_cast<double>(a - b);
}

} // extern "C"
