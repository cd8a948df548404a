/*
 * Checks the symbols and factors of the length units, the choice of the default unit and the
 * formatting of values, sizes and rectangles in it. The preference hooks are pointed at a map in
 * memory, which is emptied before each test. The default unit comes from the symbol stored under
 * "Unit", without one from the number stored under "2", and otherwise is points. Tests therefore
 * set a preference first and then expect the next call to follow it.
 */
#include "GUnitSupport.h"

#include "GHarbrixGeneralPrefs.h"
#include "GMessageTestSupport.h"
#include "GPreferenceAccess.h"
#include "GSignal.h"
#include "GStringLookup.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using Unit = GUnitSupport::Unit;

std::string Ascii(const GString& text) { return Text(text.GetBuffer(GASCIIEncoding::GetInstance())); }

class PreferencesChangedCounter : public GReceiver<GEmptyMessage>
{
public:
    PreferencesChangedCounter() { Subscribe(GBasicSignals::cPreferencesChanged); }
    void Receive(int32_t, const GEmptyMessage&) override { ++mCalls; }
    int mCalls = 0;
};

/// The preferences facade's answers from one store of the user module's values (-3), which is
/// where the default unit goes.
class GTestPreferences
{
public:
    static void Install()
    {
        // The map outlives a single test, so values left by the one before have to go.
        Store().clear();
        // SetHooks is given only the address, so the table is static and outlasts this call.
        static const GPreferenceAccess::Hooks cHooks = {Has, Get, Set};
        GPreferenceAccess::SetHooks(&cHooks);
    }
    static void Remove() { GPreferenceAccess::SetHooks(nullptr); }

private:
    using GKey = std::pair<std::string, std::string>;

    // A static inside the function is built on first use, whatever the order in which other static
    // objects are set up.
    static std::map<GKey, GString>& Store()
    {
        static std::map<GKey, GString> sStore;
        return sStore;
    }
    static GKey Key(const GBuffer& group, const GBuffer& key) { return {Text(group), Text(key)}; }
    static bool Has(const GBuffer& group, const GBuffer& key) { return Store().count(Key(group, key)) != 0; }
    // Returns a reference, so a missing key is answered with the shared empty string and not with
    // a temporary.
    static const GString& Get(const GBuffer& group, const GBuffer& key)
    {
        const auto found = Store().find(Key(group, key));
        return found == Store().end() ? GString::cEmptyString : found->second;
    }
    static void Set(int32_t module, const GBuffer& group, const GBuffer& key, const GString& value)
    {
        // The module is checked here because the map's key leaves it out.
        EXPECT_EQ(module, -3);
        Store()[Key(group, key)] = value;
    }
};

/// The encodings, the string pool and an empty preference store.
class GUnitSupportTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GTestPreferences::Install();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the hooks go before the base class takes down what it set up.
        GTestPreferences::Remove();
        GMessageTestBase::TearDown();
    }

    static void SetGeneral(const char* key, const char* value)
    {
        GPreferenceAccess::Set(-3, GHarbrixGeneralPrefs::cGroupIDGeneralPrefs, GBuffer(key), GString(value));
    }
};

TEST_F(GUnitSupportTest, SymbolTable)
{
    // The factor is the number of points in one unit, so a centimeter is 72 / 2.54, about 28.35.
    struct Row { Unit unit; const char* symbol; double factor; };
    const Row rows[] = {
        {GUnitSupport::cPoints, "pt", 1.0},
        {GUnitSupport::cPicas, "p", 12.0},
        {GUnitSupport::cInches, "in", 72.0},
        {GUnitSupport::cCentimeters, "cm", 72.0 / 2.54},
        {GUnitSupport::cMillimeters, "mm", 72.0 / 25.4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.symbol);
        EXPECT_EQ(Ascii(GUnitSupport::GetSymbolForUnitCode(r.unit)), r.symbol);
        EXPECT_DOUBLE_EQ(GUnitSupport::GetFactorForUnitCode(r.unit), r.factor);
        EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString(r.symbol)), r.unit);
        Unit found = GUnitSupport::cPoints;
        EXPECT_TRUE(GUnitSupport::GetUnitCodeForSymbol(GString(r.symbol), found));
        EXPECT_EQ(found, r.unit);
    }
}

TEST_F(GUnitSupportTest, SymbolLookupIsExact)
{
    for (const char* text : {"MM", " mm", "mm ", "Pt", "", "inch", "m"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString(text)), GUnitSupport::cPoints);
        // Starts as inches, so that a failed lookup that wrote the fallback, points, would be
        // noticed. The form with one argument does return that fallback.
        Unit untouched = GUnitSupport::cInches;
        EXPECT_FALSE(GUnitSupport::GetUnitCodeForSymbol(GString(text), untouched));
        EXPECT_EQ(untouched, GUnitSupport::cInches);
    }
    // Any encoding of the text will do; a character beyond ASCII matches nothing.
    EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString(u8"mm", GUTF8Encoding::GetInstance(), true)),
              GUnitSupport::cMillimeters);
    EXPECT_EQ(GUnitSupport::GetUnitCodeForSymbol(GString("c\xB5", GWinAnsiEncoding::GetInstance(), true)),
              GUnitSupport::cPoints);
}

TEST_F(GUnitSupportTest, ValuesConvertedToPoints)
{
    struct Row { double value; Unit unit; const char* text; };
    // Results have at most six decimals and no trailing zeros: 72 / 2.54 = 28.34645... becomes
    // "28.346457", and 2.5 * 12 becomes "30".
    const Row rows[] = {
        {1, GUnitSupport::cInches, "72"},
        {1, GUnitSupport::cCentimeters, "28.346457"},
        {1, GUnitSupport::cMillimeters, "2.834646"},
        {2.5, GUnitSupport::cPicas, "30"},
        {-0.5, GUnitSupport::cPoints, "-0.5"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(Ascii(GUnitSupport::FormatValueToPointsWithoutUnit(r.value, r.unit)), r.text);
        GString out("stale");
        GUnitSupport::FormatValueToPointsWithoutUnit(out, r.value, r.unit);
        EXPECT_EQ(Ascii(out), r.text);
    }
}

TEST_F(GUnitSupportTest, InitializeRegistersTheUnitNames)
{
    GUnitSupport::Initialize();
    const char* names[] = {"Points", "Picas", "Inches", "Centimeters", "Millimeters"};
    // The string numbers are 1300 plus the unit code, so the names above must stay in the order of
    // the codes: 1302 is "Inches".
    for (int32_t code = 0; code < 5; ++code) EXPECT_EQ(Utf8(GStringLookup::GetString(1300 + code)), names[code]);
}

TEST_F(GUnitSupportTest, WithoutAPreferenceTheDefaultUnitIsPoints)
{
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cPoints);
    EXPECT_EQ(Ascii(GUnitSupport::GetDefaultUnitSymbol()), "pt");
    EXPECT_EQ(GUnitSupport::GetDefaultUnitFactor(), 1.0);
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(12.345, 2)), "12.35 pt");
}

TEST_F(GUnitSupportTest, DefaultUnitFollowsThePreference)
{
    struct Row { const char* key; const char* value; Unit unit; };
    // Each row overwrites the value of the row before. A text that is no symbol, or an empty one,
    // leads to points.
    const Row rows[] = {
        {"Unit", "mm", GUnitSupport::cMillimeters},
        {"Unit", "in", GUnitSupport::cInches},
        {"Unit", "inch", GUnitSupport::cPoints},  // no symbol
        {"Unit", "", GUnitSupport::cPoints},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        SetGeneral(r.key, r.value);
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), r.unit);
    }
}

TEST_F(GUnitSupportTest, WithoutTheSymbolTheNumberedPreferenceCounts)
{
    struct Row { const char* value; Unit unit; };
    // The numbers are the unit codes, 0 for points to 4 for millimeters. Values on either side of
    // that range give points.
    const Row rows[] = {
        {"2", GUnitSupport::cInches},
        {"4", GUnitSupport::cMillimeters},
        {"5", GUnitSupport::cPoints},  // no unit code
        {"-1", GUnitSupport::cPoints},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.value);
        SetGeneral("2", r.value);
        EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), r.unit);
        EXPECT_EQ(Ascii(GUnitSupport::GetDefaultUnitSymbol()), Ascii(GUnitSupport::GetSymbolForUnitCode(r.unit)));
    }
    // The "-1" of the last row is still stored, and the symbol decides in spite of it.
    SetGeneral("Unit", "cm");
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cCentimeters);
}

TEST_F(GUnitSupportTest, FormattingInTheDefaultUnit)
{
    struct Row { const char* unit; double points; int32_t digits; const char* without; };
    // 100 points are 1.388... inches, and 0 digits plus the extra one give "1.4". A millimeter is
    // only 2.83 points, so 35.277... with 0 digits stays "35". For 72 points in centimeters three
    // digits would be 2.540, and the trailing zero is dropped.
    const Row rows[] = {
        {"in", 36, 1, "0.5"},    // one digit more for units above 3 points
        {"in", 72, 0, "1"},
        {"in", 100, 0, "1.4"},
        {"mm", 100, 2, "35.28"},  // no extra digit
        {"mm", 100, 0, "35"},
        {"pt", 12.6, 0, "13"},
        {"p", 18, 0, "1.5"},
        {"cm", 72, 2, "2.54"},
        {"cm", -72, 1, "-2.54"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.unit) + " " + std::to_string(r.points));
        SetGeneral("Unit", r.unit);
        EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithoutUnit(r.points, r.digits)), r.without);
        EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(r.points, r.digits)), std::string(r.without) + " " + r.unit);
        GString out("stale");
        GUnitSupport::FormatValueWithoutUnit(out, r.points, r.digits);
        EXPECT_EQ(Ascii(out), r.without);
        // Reuses the string filled above, so the call must replace the text and not append to it.
        GUnitSupport::FormatValueWithUnit(out, r.points, r.digits);
        EXPECT_EQ(Ascii(out), std::string(r.without) + " " + r.unit);
    }
}

TEST_F(GUnitSupportTest, SizesAndRectanglesInTheDefaultUnit)
{
    SetGeneral("Unit", "in");
    // The text gives the first and third constructor values, then the second and fourth: 0, 72, 0,
    // 144 points become 0, 1, 0, 2. The symbol follows once, after the bracket.
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(GRectBase<double>(0, 0, 72, 144), 0)), "(0, 1, 0, 2) in");
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(GRectBase<double>(36, 72, 108, 216), 1)), "(0.5, 1.5, 1, 3) in");
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(GSizeBase<double>(144, 72), 0)), "(2, 1) in");

    SetGeneral("Unit", "mm");
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(GSizeBase<double>(100, 0), 2)), "(35.28, 0) mm");
}

TEST_F(GUnitSupportTest, SetDefaultUnitCodeStoresTheSymbolAndTellsObserversOnce)
{
    // Has to exist before the unit is changed, or it would miss the message.
    PreferencesChangedCounter counter;
    GUnitSupport::SetDefaultUnitCode(GUnitSupport::cCentimeters);
    EXPECT_EQ(counter.mCalls, 1);
    EXPECT_EQ(Ascii(GPreferenceAccess::Get(GHarbrixGeneralPrefs::cGroupIDGeneralPrefs, GHarbrixGeneralPrefs::cPrefIDUnit)), "cm");
    EXPECT_EQ(GUnitSupport::GetDefaultUnitCode(), GUnitSupport::cCentimeters);
    EXPECT_EQ(Ascii(GUnitSupport::FormatValueWithUnit(72, 2)), "2.54 cm");
}

} // namespace
