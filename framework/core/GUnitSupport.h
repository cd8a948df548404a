// framework/core/GUnitSupport.h - measurement units and lengths formatted for people.
#ifndef FRAMEWORK_CORE_GUNITSUPPORT_H
#define FRAMEWORK_CORE_GUNITSUPPORT_H

#include "GRectBase.h"
#include "GSizeBase.h"
#include "GString.h"

#include <cstdint>

/// Lengths are held in points; this converts them to and from the five known units. The user's
/// default unit lives in the preferences ("General"/"Unit", as its symbol) and is read again on
/// every call, so a change applies to the next one. Unit arguments must be valid codes.
class GUnitSupport
{
public:
    enum Unit : int32_t { cPoints = 0, cPicas = 1, cInches = 2, cCentimeters = 3, cMillimeters = 4 };

    /// Points per unit.
    static double GetFactorForUnitCode(Unit unit);
    /// "pt", "p", "in", "cm" or "mm", ASCII.
    static GString GetSymbolForUnitCode(Unit unit);
    /// The unit whose symbol equals the text exactly (case and blanks count); points when none.
    static Unit GetUnitCodeForSymbol(const GString& symbol);
    /// False, and `unit` untouched, when no symbol equals the text.
    static bool GetUnitCodeForSymbol(const GString& symbol, Unit& unit);

    /// The value in `unit` converted to points, as "%f" writes it without trailing zeros.
    static void FormatValueToPointsWithoutUnit(GString& out, double value, Unit unit);
    static GString FormatValueToPointsWithoutUnit(double value, Unit unit);

    /// Registers the unit names (IDs 1300 + code) in the string pool for "enUS".
    static void Initialize();

    /// Stores the unit's symbol as the default unit in the user preferences, then sends the
    /// preferences-changed signal.
    static void SetDefaultUnitCode(Unit unit);
    /// The unit of the stored symbol; points when there is none or it is unknown.
    static Unit GetDefaultUnitCode();
    static GString GetDefaultUnitSymbol();
    static double GetDefaultUnitFactor();

    /// Points in the default unit, with `digits` decimals (one more for units above 3 points),
    /// trailing zeros and point dropped; ASCII.
    static void FormatValueWithoutUnit(GString& out, double points, int32_t digits);
    static GString FormatValueWithoutUnit(double points, int32_t digits);
    /// The same, a blank and the default unit's symbol.
    static void FormatValueWithUnit(GString& out, double points, int32_t digits);
    static GString FormatValueWithUnit(double points, int32_t digits);
    /// "(width, height) symbol".
    static GString FormatValueWithUnit(const GSizeBase<double>& size, int32_t digits);
    /// "(min x, max x, min y, max y) symbol": both x values first.
    static GString FormatValueWithUnit(const GRectBase<double>& rect, int32_t digits);
};

#endif // FRAMEWORK_CORE_GUNITSUPPORT_H
