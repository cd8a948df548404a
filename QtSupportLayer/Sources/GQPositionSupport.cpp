// QtSupportLayer/Sources/GQPositionSupport.cpp - rectangle conversions between the framework and Qt.
#include "GQPositionSupport.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace GQPositionSupport {

namespace {

// QRect's width() is right - left + 1 in int: edges within this bound keep it from overflowing.
constexpr int64_t cEdgeLimit = std::numeric_limits<int>::max() / 2;

int64_t Clamp(int64_t value)
{
    return value < -cEdgeLimit ? -cEdgeLimit : value > cEdgeLimit ? cEdgeLimit : value;
}

/// Truncated toward zero and clamped to +-limit, so that no conversion overflows.
int64_t Truncate(double value, int64_t limit)
{
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(value);
    if (whole <= double(-limit)) return -limit;
    if (whole >= double(limit)) return limit;
    return int64_t(whole);
}

} // namespace

GRectBase<double> ToGRect(const QRect& rect)
{
    return GRectBase<double>(rect.left(), rect.top(), rect.right(), rect.bottom());
}

QRect ToQRect(const GRectBase<double>& rect)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const bool infinite = rect.IsInfinite();
    const int64_t x = Truncate(rect.GetMinX(), cEdgeLimit);
    const int64_t y = Truncate(rect.GetMaxY(), cEdgeLimit);
    // Wide enough to reach from one limit to the other.
    const int64_t width = Truncate(infinite ? infinity : rect.GetWidth(), 2 * cEdgeLimit + 1);
    const int64_t height = Truncate(infinite ? infinity : rect.GetHeight(), 2 * cEdgeLimit + 1);
    // QRect(x, y, w, h) keeps x + w - 1 as its right edge: computed here, where it cannot overflow.
    return QRect(QPoint(int(x), int(y)), QPoint(int(Clamp(x + width - 1)), int(Clamp(y + height - 1))));
}

} // namespace GQPositionSupport
