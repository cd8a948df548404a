// framework/geometry/GSizeBase.h - a two-dimensional size.
#ifndef FRAMEWORK_GEOMETRY_GSIZEBASE_H
#define FRAMEWORK_GEOMETRY_GSIZEBASE_H

/// A plain size value: x (the width), then y (the height).
template <class T>
class GSizeBase
{
public:
    /// (0, 0).
    GSizeBase() = default;
    GSizeBase(T x, T y) : mX(x), mY(y) {}

    T GetX() const { return mX; }
    T GetY() const { return mY; }
    /// The same value as GetX.
    T GetWidth() const { return mX; }
    /// The same value as GetY.
    T GetHeight() const { return mY; }

private:
    T mX = T();
    T mY = T();
};

extern template class GSizeBase<double>;

#endif // FRAMEWORK_GEOMETRY_GSIZEBASE_H
