// framework/geometry/GMatrixBase.h - the affine matrix (a b 0), (c d 0), (tx ty 1) applied to
// row vectors: (x, y) becomes (x·a + y·c + tx, x·b + y·d + ty).
#ifndef FRAMEWORK_GEOMETRY_GMATRIXBASE_H
#define FRAMEWORK_GEOMETRY_GMATRIXBASE_H

#include "GString.h"

/// Six values a, b, c, d, tx, ty in this order; the default is the identity. Only the double
/// instance has operations beyond the fields and their accessors (they are instantiated for it
/// alone): the short and long instances are the parameters of the integer transforms.
template <class T>
class GMatrixBase
{
public:
    /// The kinds of the kind constructors and setters; any other kind gives the identity.
    enum Kind { cTranslation = 1, cScaling = 2, cRotation = 3 };

    GMatrixBase() = default;
    GMatrixBase(T a, T b, T c, T d, T tx, T ty) : mA(a), mB(b), mC(c), mD(d), mTX(tx), mTY(ty) {}
    /// Translation by (x, y) or scaling by x and y.
    GMatrixBase(int kind, T x, T y);
    /// Translation by (v, v), scaling by v, or rotation by v degrees.
    GMatrixBase(int kind, T v);
    /// "a b c d tx ty" read as six reals; an empty text gives the identity, and values the text
    /// does not hold keep the identity's.
    explicit GMatrixBase(const GString& text);

    void Set(T a, T b, T c, T d, T tx, T ty) { *this = GMatrixBase(a, b, c, d, tx, ty); }
    void Set(int kind, T x, T y);
    void Set(int kind, T v);
    void Set(const GString& text);
    void Set(const GMatrixBase& m) { *this = m; }

    T GetA() const { return mA; }
    T GetB() const { return mB; }
    T GetC() const { return mC; }
    T GetD() const { return mD; }
    T GetTX() const { return mTX; }
    T GetTY() const { return mTY; }
    void SetA(T v) { mA = v; }
    void SetB(T v) { mB = v; }
    void SetC(T v) { mC = v; }
    void SetD(T v) { mD = v; }
    void SetTX(T v) { mTX = v; }
    void SetTY(T v) { mTY = v; }

    /// this = this × m: this transform first, then m.
    GMatrixBase& PostConcat(const GMatrixBase& m);
    /// this = m × this: m first.
    GMatrixBase& PreConcat(const GMatrixBase& m);
    /// |a·d − b·c| > 1e-30.
    bool CanInvert() const;
    /// A matrix that cannot be inverted becomes the identity; nothing is reported.
    GMatrixBase& Invert();
    GMatrixBase GetInverse() const;

    /// All six values AreEqual under the current precision and type.
    bool operator==(const GMatrixBase& m) const;
    bool operator!=(const GMatrixBase& m) const { return !(*this == m); }
    /// "a b c d tx ty", each as "%.15g", in ASCII.
    void ToString(GString& out) const;

private:
    T mA = 1, mB = 0, mC = 0, mD = 1, mTX = 0, mTY = 0;
};

#endif // FRAMEWORK_GEOMETRY_GMATRIXBASE_H
