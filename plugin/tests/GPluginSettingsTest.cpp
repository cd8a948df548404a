/*
 * Checks how GPluginSettings turns typed values into texts in the "PluginSettings" group of a
 * preference module and back, what missing or unknown texts give, and which values count when two
 * settings are compared. Tests write raw texts with Put and read them with a getter, or call a
 * setter and look at the raw text with Stored, so each direction is tested without relying on the
 * other. The settings object works on the module it was given, so a text put there later is seen
 * by the next getter.
 */
#include "GPluginSettings.h"

#include "GRegistryTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GPluginSettingsTest : public GEncodingTestBase
{
protected:
    void Put(const char* key, const std::string& value) { mModule.Set(GBuffer("PluginSettings"), GBuffer(key), U8(value)); }
    std::string Stored(const char* key) const { return Utf8Of(mModule.Get(GBuffer("PluginSettings"), GBuffer(key))); }

    GPrefMemoryModule mModule;
    // Declared after mModule because it holds a pointer to it: members are built in this order and
    // destroyed in reverse, so the pointer does not outlive the module.
    GPluginSettings mSettings{&mModule};
};

// The same text goes under both keys, so a text meant for one choice is an unknown text for the
// other. "MarkWeight0125" gives weight 0 but bleed 0 by default, and "BleedValueSet" gives bleed 1
// but weight 1 by default.
struct ChoiceCase {
    const char* name;
    const char* text;  // null: the key is missing
    int32_t bleed;
    int32_t weight;
};

} // namespace

TEST_F(GPluginSettingsTest, ChoicesMatchTheirTextsExactly)
{
    for (const ChoiceCase& c : {ChoiceCase{"missing", nullptr, 0, 1}, ChoiceCase{"empty", "", 0, 1},
                                ChoiceCase{"not set", "BleedNotSet", 0, 1}, ChoiceCase{"value", "BleedValueSet", 1, 1},
                                ChoiceCase{"document", "BleedUseDocSettingsSet", 2, 1},
                                ChoiceCase{"case", "bleedvalueset", 0, 1}, ChoiceCase{"padded", "BleedValueSet ", 0, 1},
                                ChoiceCase{"thin", "MarkWeight0125", 0, 0}, ChoiceCase{"mid", "MarkWeight025", 0, 1},
                                ChoiceCase{"thick", "MarkWeight050", 0, 2}, ChoiceCase{"unknown", "MarkWeight100", 0, 1}}) {
        // Without this the "missing" case could read texts left from an earlier case.
        mModule.RemoveGroup(GBuffer("PluginSettings"));
        if (c.text) {
            Put("BleedChoice", c.text);
            Put("MarkWeight", c.text);
        }
        EXPECT_EQ(c.bleed, mSettings.GetBleedChoice()) << c.name;
        EXPECT_EQ(c.weight, mSettings.GetMarkWeight()) << c.name;
    }
}

TEST_F(GPluginSettingsTest, ChoicesWriteTheirTextsAndUnknownCodesTheDefault)
{
    // The two defaults differ: codes 7 and -1 write the bleed text of code 0, but the weight text
    // of code 1, not that of the first weight.
    const struct {
        int32_t code;
        const char* bleed;
        const char* weight;
    } cases[] = {{0, "BleedNotSet", "MarkWeight0125"}, {1, "BleedValueSet", "MarkWeight025"},
                 {2, "BleedUseDocSettingsSet", "MarkWeight050"}, {7, "BleedNotSet", "MarkWeight025"},
                 {-1, "BleedNotSet", "MarkWeight025"}};
    for (const auto& c : cases) {
        mSettings.SetBleedChoice(c.code);
        mSettings.SetMarkWeight(c.code);
        EXPECT_EQ(c.bleed, Stored("BleedChoice")) << c.code;
        EXPECT_EQ(c.weight, Stored("MarkWeight")) << c.code;
    }
}

TEST_F(GPluginSettingsTest, FlagsAreTrueOnlyForTheExactText)
{
    using Getter = bool (GPluginSettings::*)() const;
    using Setter = void (GPluginSettings::*)(bool);
    // Each key is listed with its own getter and setter, so an accessor that used the key of
    // another flag would fail here.
    const struct {
        const char* key;
        Getter get;
        Setter set;
    } flags[] = {{"BleedSlugArea", &GPluginSettings::GetBleedSlugArea, &GPluginSettings::SetBleedSlugArea},
                 {"PrintSpreads", &GPluginSettings::GetPrintSpreads, &GPluginSettings::SetPrintSpreads},
                 {"PrinterMarks", &GPluginSettings::GetPrinterMarks, &GPluginSettings::SetPrinterMarks},
                 {"Trim", &GPluginSettings::GetTrim, &GPluginSettings::SetTrim},
                 {"Bleed", &GPluginSettings::GetBleed, &GPluginSettings::SetBleed},
                 {"PrinterRegistration", &GPluginSettings::GetPrinterRegistration, &GPluginSettings::SetPrinterRegistration},
                 {"ColorBars", &GPluginSettings::GetColorBars, &GPluginSettings::SetColorBars},
                 {"PageInfo", &GPluginSettings::GetPageInfo, &GPluginSettings::SetPageInfo},
                 {"UserSettings", &GPluginSettings::GetUserSettings, &GPluginSettings::SetUserSettings}};
    for (const auto& flag : flags) {
        EXPECT_FALSE((mSettings.*flag.get)()) << flag.key << " missing";
        // Other spellings of true, a leading blank and the empty text all read as false; no case
        // folding or trimming takes place.
        for (const char* text : {"TRUE", "True", "1", "yes", " true", ""}) {
            Put(flag.key, text);
            EXPECT_FALSE((mSettings.*flag.get)()) << flag.key << " " << text;
        }
        Put(flag.key, "true");
        EXPECT_TRUE((mSettings.*flag.get)()) << flag.key;
        (mSettings.*flag.set)(false);
        // Clearing a flag writes the text "false" and does not remove the key.
        EXPECT_EQ("false", Stored(flag.key));
        (mSettings.*flag.set)(true);
        EXPECT_EQ("true", Stored(flag.key));
    }
}

TEST_F(GPluginSettingsTest, NumbersRoundTripAndUnreadableTextsGiveZero)
{
    using Getter = double (GPluginSettings::*)() const;
    using Setter = void (GPluginSettings::*)(double);
    const struct {
        const char* key;
        Getter get;
        Setter set;
    } numbers[] = {{"BleedTopValue", &GPluginSettings::GetBleedTopValue, &GPluginSettings::SetBleedTopValue},
                   {"BleedBottomValue", &GPluginSettings::GetBleedBottomValue, &GPluginSettings::SetBleedBottomValue},
                   {"BleedInsideValue", &GPluginSettings::GetBleedInsideValue, &GPluginSettings::SetBleedInsideValue},
                   {"BleedOutsideValue", &GPluginSettings::GetBleedOutsideValue, &GPluginSettings::SetBleedOutsideValue},
                   {"MarkOffset", &GPluginSettings::GetMarkOffset, &GPluginSettings::SetMarkOffset}};
    for (const auto& number : numbers) {
        EXPECT_EQ(0.0, (mSettings.*number.get)()) << number.key;
        (mSettings.*number.set)(2.5);
        // The stored text is the short form, without padding zeros.
        EXPECT_EQ("2.5", Stored(number.key));
        EXPECT_EQ(2.5, (mSettings.*number.get)()) << number.key;
        (mSettings.*number.set)(-9.125);
        // -9.125 has an exact binary form, so an exact comparison is fair; the sign must survive
        // the trip through text as well.
        EXPECT_EQ(-9.125, (mSettings.*number.get)()) << number.key;
        // The key holds -9.125 before this loop, so 0.0 shows that an unreadable text does not
        // fall back to the earlier value.
        for (const char* text : {"", "abc", "--"}) {
            Put(number.key, text);
            EXPECT_EQ(0.0, (mSettings.*number.get)()) << number.key << " " << text;
        }
    }
}

TEST_F(GPluginSettingsTest, EqualityComparesWhatTheExportUses)
{
    // The steps build on each other: differences made in one step either remain to the end or are
    // evened out before the next one.
    GPrefMemoryModule otherModule;
    GPluginSettings other(&otherModule);
    EXPECT_TRUE(mSettings == other);  // both empty

    // Slug area and mark offset take no part.
    mSettings.SetBleedSlugArea(true);
    // Slug area and mark offset stay different from here on, so each later expectation of equality
    // confirms again that they are ignored.
    mSettings.SetMarkOffset(3.0);
    EXPECT_TRUE(mSettings == other);

    // Bleed values count only with choice 1, and as texts.
    mSettings.SetBleedChoice(2);
    other.SetBleedChoice(2);
    // Only one side has a top value now. With choice 2 that makes no difference; with choice 1 on
    // both sides the same values make the settings unequal.
    mSettings.SetBleedTopValue(9.0);
    EXPECT_TRUE(mSettings == other);
    mSettings.SetBleedChoice(1);
    other.SetBleedChoice(1);
    EXPECT_FALSE(mSettings == other);
    other.SetBleedTopValue(9.0);
    EXPECT_TRUE(mSettings == other);
    Put("BleedBottomValue", "0");
    otherModule.Set(GBuffer("PluginSettings"), GBuffer("BleedBottomValue"), GString("0.0"));
    EXPECT_FALSE(mSettings == other);  // equal numbers, different texts
    otherModule.Set(GBuffer("PluginSettings"), GBuffer("BleedBottomValue"), GString("0"));
    EXPECT_TRUE(mSettings == other);

    // Each compared flag and the mark weight on its own makes a difference.
    using Setter = void (GPluginSettings::*)(bool);
    // Each flag is set on one side, then on the other, so every pass starts from equal settings
    // and the difference comes from that flag alone. Both operators are used, so they must agree.
    for (Setter set : {&GPluginSettings::SetPrintSpreads, &GPluginSettings::SetPrinterMarks, &GPluginSettings::SetTrim,
                       &GPluginSettings::SetBleed, &GPluginSettings::SetPrinterRegistration,
                       &GPluginSettings::SetColorBars, &GPluginSettings::SetPageInfo,
                       &GPluginSettings::SetUserSettings}) {
        (mSettings.*set)(true);
        EXPECT_TRUE(mSettings != other);
        (other.*set)(true);
        EXPECT_TRUE(mSettings == other);
    }
    mSettings.SetMarkWeight(2);
    EXPECT_FALSE(mSettings == other);
    other.SetMarkWeight(2);
    EXPECT_TRUE(mSettings == other);
    // A missing weight and the written default are the same weight.
    mSettings.SetMarkWeight(1);
    otherModule.Remove(GBuffer("PluginSettings"), GBuffer("MarkWeight"));
    EXPECT_TRUE(mSettings == other);
}
