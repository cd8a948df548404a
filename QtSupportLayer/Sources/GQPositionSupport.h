// QtSupportLayer/Sources/GQPositionSupport.h - framework rectangles as Qt's, and back.
#ifndef QTSUPPORTLAYER_SOURCES_GQPOSITIONSUPPORT_H
#define QTSUPPORTLAYER_SOURCES_GQPOSITIONSUPPORT_H
#include "GRectBase.h"

#include <QRect>

/// The two directions are not each other's inverse: Qt's right and bottom are inclusive and are
/// taken as the maxima, and ToQRect places the rectangle at the maximum y.
namespace GQPositionSupport {

/// Minimum x, y = left(), top(); maximum x, y = right(), bottom().
GRectBase<double> ToGRect(const QRect& rect);
/// QRect(minimum x, maximum y, width, height), each truncated toward zero; an infinite
/// rectangle has infinite width and height. Edges beyond +-(2^30 - 1), the widest span whose
/// width and height QRect can still compute in an int, are clamped to it; NaN becomes 0.
QRect ToQRect(const GRectBase<double>& rect);

} // namespace GQPositionSupport

#endif // QTSUPPORTLAYER_SOURCES_GQPOSITIONSUPPORT_H
