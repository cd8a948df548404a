// framework/geometry/GRectBase.h - an axis-aligned rectangle.
#ifndef FRAMEWORK_GEOMETRY_GRECTBASE_H
#define FRAMEWORK_GEOMETRY_GRECTBASE_H

/// A plain rectangle value: min x, min y, max x, max y, in this order. Normally min <= max on
/// both axes; the constructor keeps the values as given.
template <class T>
class GRectBase
{
public:
    /// All four values zero.
    GRectBase() = default;
    GRectBase(T minX, T minY, T maxX, T maxY) : mMinX(minX), mMinY(minY), mMaxX(maxX), mMaxY(maxY) {}

    T GetMinX() const { return mMinX; }
    T GetMinY() const { return mMinY; }
    T GetMaxX() const { return mMaxX; }
    T GetMaxY() const { return mMaxY; }

private:
    T mMinX = T();
    T mMinY = T();
    T mMaxX = T();
    T mMaxY = T();
};

extern template class GRectBase<double>;

#endif // FRAMEWORK_GEOMETRY_GRECTBASE_H
