// framework/geometry/GLocalPrecisionSetter.h - the process-wide comparison precision, its scope
// guard and the AreEqual family.
#ifndef FRAMEWORK_GEOMETRY_GLOCALPRECISIONSETTER_H
#define FRAMEWORK_GEOMETRY_GLOCALPRECISIONSETTER_H

/// Changes the comparison precision and precision type for the guard's lifetime; nested guards
/// restore in reverse order.
///
/// The two settings are plain process-wide statics without a lock: a guard on one thread changes
/// the comparisons of every thread while it lives. Nothing here is thread-safe by design.
class GLocalPrecisionSetter
{
public:
    /// 0: absolute comparison only; any other value: absolute, then relative.
    enum Precision { cAbsolute = 0, cRelative = 1 };

    /// Sets the precision and the absolute type.
    explicit GLocalPrecisionSetter(double precision);
    GLocalPrecisionSetter(double precision, Precision type);
    GLocalPrecisionSetter(const GLocalPrecisionSetter&) = default;
    GLocalPrecisionSetter& operator=(const GLocalPrecisionSetter&) = default;
    /// Writes the saved precision and type back.
    ~GLocalPrecisionSetter();

    static double GetPrecision() { return sReal_Epsilon; }
    static Precision GetPrecisionType() { return sPrecision; }

    /// 1.6e-05 at start.
    static double sReal_Epsilon;
    /// cAbsolute at start.
    static Precision sPrecision;

private:
    double mSavedPrecision;
    Precision mSavedType;
};

/// a == b or |a - b| <= precision (so equal infinities are equal); failing that, with a non-zero type, |a - b| / max(|a|, |b|) <= precision.
bool AreEqual(double a, double b, double precision, GLocalPrecisionSetter::Precision type);
/// With the current precision and type.
bool AreEqual(double a, double b);
/// Tuples compared pair by pair (a1 with b1, ...). When one pair fails the absolute test, a
/// non-zero type judges every pair relatively, including those that passed absolutely.
bool AreEqual(double a1, double a2, double b1, double b2, double precision, GLocalPrecisionSetter::Precision type);
bool AreEqual(double a1, double a2, double a3, double b1, double b2, double b3, double precision,
              GLocalPrecisionSetter::Precision type);
bool AreEqual(double a1, double a2, double a3, double a4, double b1, double b2, double b3, double b4,
              double precision, GLocalPrecisionSetter::Precision type);

#endif // FRAMEWORK_GEOMETRY_GLOCALPRECISIONSETTER_H
