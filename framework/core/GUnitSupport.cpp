/*
 * Converts lengths between points and five units and formats them as text, driven by one table
 * whose row index is the unit code. The default unit is stored in the preferences as a symbol;
 * reading it back means matching that symbol to a code, and the code then gives factor and symbol.
 * Formatting in the default unit divides by that factor, while the conversion to points multiplies
 * by it. Calls that print several numbers or a symbol fetch the unit once and pass its factor
 * down.
 */
#include "GUnitSupport.h"

#include "GASCIIEncoding.h"
#include "GHarbrixGeneralPrefs.h"
#include "GPreferenceAccess.h"
#include "GSignal.h"
#include "GStringLookup.h"

namespace {

struct GUnitRow
{
    const char* mSymbol;
    double mFactor;
};

// Indexed by the unit code.
const GUnitRow cUnits[] = {
    {"pt", 1.0},
    {"p", 12.0},
    {"in", 72.0},
    {"cm", 28.346456692913385},  // 72 / 2.54
    {"mm", 2.834645669291339},   // 72 / 25.4
};
// Also the row count that Initialize passes for cUnitNames, so both tables must grow together.
constexpr int32_t cNumUnits = sizeof cUnits / sizeof cUnits[0];

// Rows follow the unit codes: the -1 entries continue from 1300, which makes inches 1302.
const GStringPoolDataStruct cUnitNames[] = {
    {1300, "Points"}, {-1, "Picas"}, {-1, "Inches"}, {-1, "Centimeters"}, {-1, "Millimeters"},
};

// The user preference file.
constexpr int32_t cUserPrefsModule = -3;

// Digits grow by one for the coarse units, whose values are small numbers.
void FormatInFactor(GString& out, double points, int32_t digits, double factor)
{
    // The limit of 3.0 lies between millimeters (2.83) and picas (12). With 2 digits, 100 points
    // give 35.28 in millimeters but 1.389 in inches.
    out.Set(points / factor, factor > 3.0 ? digits + 1 : digits);
}

// Takes the factor instead of reading the preference, so that a caller with several numbers uses
// one unit for all of them.
GString Formatted(double points, int32_t digits, double factor)
{
    GString text;
    FormatInFactor(text, points, digits, factor);
    return text;
}

} // namespace

double GUnitSupport::GetFactorForUnitCode(Unit unit) { return cUnits[unit].mFactor; }

GString GUnitSupport::GetSymbolForUnitCode(Unit unit) { return GString(cUnits[unit].mSymbol); }

GUnitSupport::Unit GUnitSupport::GetUnitCodeForSymbol(const GString& symbol)
{
    // The fallback: the call below leaves this value alone when no symbol matches.
    Unit unit = cPoints;
    GetUnitCodeForSymbol(symbol, unit);
    return unit;
}

bool GUnitSupport::GetUnitCodeForSymbol(const GString& symbol, Unit& unit)
{
    GBuffer bytes;
    symbol.GetBuffer(bytes, GASCIIEncoding::GetInstance());
    for (int32_t code = 0; code < cNumUnits; ++code) {
        if (bytes == GBuffer(cUnits[code].mSymbol)) {
            unit = static_cast<Unit>(code);
            return true;
        }
    }
    return false;
}

void GUnitSupport::FormatValueToPointsWithoutUnit(GString& out, double value, Unit unit)
{
    // Multiplies where FormatInFactor divides: 2 inches become 144 points. The default unit plays
    // no part.
    out.Set(value * GetFactorForUnitCode(unit), GBuffer("%f"));
}

GString GUnitSupport::FormatValueToPointsWithoutUnit(double value, Unit unit)
{
    GString text;
    FormatValueToPointsWithoutUnit(text, value, unit);
    return text;
}

void GUnitSupport::Initialize()
{
    GStringLookup::AddStringData(GBuffer("enUS"), "WinAnsiEncoding", cUnitNames, cNumUnits);
}

void GUnitSupport::SetDefaultUnitCode(Unit unit)
{
    GPreferenceAccess::Set(cUserPrefsModule, GHarbrixGeneralPrefs::cGroupIDGeneralPrefs,
                           GHarbrixGeneralPrefs::cPrefIDUnit, GetSymbolForUnitCode(unit));
    // Sent after the store, so a receiver that asks for the default unit gets the new one.
    GBasicSignals::SendPreferencesChanged();
}

GUnitSupport::Unit GUnitSupport::GetDefaultUnitCode()
{
    const GBuffer& group = GHarbrixGeneralPrefs::cGroupIDGeneralPrefs;
    // A stored symbol wins even when it is unknown: it then reads as points, and the numeric form
    // below is not consulted.
    if (GPreferenceAccess::Has(group, GHarbrixGeneralPrefs::cPrefIDUnit))
        return GetUnitCodeForSymbol(GPreferenceAccess::Get(group, GHarbrixGeneralPrefs::cPrefIDUnit));
    // An older numeric form of the setting, normally absent (and then 0). A number that is no
    // unit code would index past the unit table, so it reads as points.
    const int32_t code = GPreferenceAccess::Get(group, GBuffer("2")).GetInt32();
    // The range is checked before the cast: 4 gives millimeters, 5 or -1 gives points.
    return code >= 0 && code < cNumUnits ? static_cast<Unit>(code) : cPoints;
}

GString GUnitSupport::GetDefaultUnitSymbol() { return GetSymbolForUnitCode(GetDefaultUnitCode()); }

double GUnitSupport::GetDefaultUnitFactor() { return GetFactorForUnitCode(GetDefaultUnitCode()); }

void GUnitSupport::FormatValueWithoutUnit(GString& out, double points, int32_t digits)
{
    FormatInFactor(out, points, digits, GetDefaultUnitFactor());
}

GString GUnitSupport::FormatValueWithoutUnit(double points, int32_t digits)
{
    return Formatted(points, digits, GetDefaultUnitFactor());
}

void GUnitSupport::FormatValueWithUnit(GString& out, double points, int32_t digits)
{
    // The preference is read once, so number and symbol always agree.
    const Unit unit = GetDefaultUnitCode();
    // With inches as default and 2 digits, 36 points become "0.5 in".
    FormatInFactor(out, points, digits, GetFactorForUnitCode(unit));
    out += GString(" ");
    out += GetSymbolForUnitCode(unit);
}

GString GUnitSupport::FormatValueWithUnit(double points, int32_t digits)
{
    GString text;
    FormatValueWithUnit(text, points, digits);
    return text;
}

GString GUnitSupport::FormatValueWithUnit(const GSizeBase<double>& size, int32_t digits)
{
    // One read serves both numbers and the symbol: 612 by 792 points in inches give "(8.5, 11)
    // in".
    const Unit unit = GetDefaultUnitCode();
    const double factor = GetFactorForUnitCode(unit);
    GString text("(");
    text += Formatted(size.GetWidth(), digits, factor);
    text += GString(", ");
    text += Formatted(size.GetHeight(), digits, factor);
    text += GString(") ");
    text += GetSymbolForUnitCode(unit);
    return text;
}

GString GUnitSupport::FormatValueWithUnit(const GRectBase<double>& rect, int32_t digits)
{
    // As for sizes, one read covers the whole text. In inches, x from 72 to 144 and y from 36 to
    // 72 points give "(1, 2, 0.5, 1) in".
    const Unit unit = GetDefaultUnitCode();
    const double factor = GetFactorForUnitCode(unit);
    GString text("(");
    text += Formatted(rect.GetMinX(), digits, factor);
    text += GString(", ");
    text += Formatted(rect.GetMaxX(), digits, factor);
    text += GString(", ");
    text += Formatted(rect.GetMinY(), digits, factor);
    text += GString(", ");
    text += Formatted(rect.GetMaxY(), digits, factor);
    text += GString(") ");
    text += GetSymbolForUnitCode(unit);
    return text;
}
