// plugin/GPluginSettings.cpp - the PDF adjustments of a Parcelon, read from its project preferences.
#include "GPluginSettings.h"

#include "GUTF8Encoding.h"

namespace {

const GBuffer cGroup("PluginSettings");
// The position of a text is its code: cBleedUseDocSettings is 2 and picks
// "BleedUseDocSettingsSet". Reading and writing both index this table, so its order must stay in
// step with the constants of the class.
const char* const cBleedChoices[] = {"BleedNotSet", "BleedValueSet", "BleedUseDocSettingsSet"};
// Indexed by the mark weight codes in the same way: code 0 is "MarkWeight0125" and code 2 is
// "MarkWeight050".
const char* const cMarkWeights[] = {"MarkWeight0125", "MarkWeight025", "MarkWeight050"};
// The accessors below take their key by its fixed index, 0 for top up to 3 for outside, so a
// changed order would swap the edges without an error. The comparison walks all four.
const char* const cBleedValueKeys[] = {"BleedTopValue", "BleedBottomValue", "BleedInsideValue", "BleedOutsideValue"};

} // namespace

const GString& GPluginSettings::GetText(const char* key) const
{
    return mModule->Get(cGroup, GBuffer(key));
}

void GPluginSettings::SetText(const char* key, const GString& value)
{
    mModule->Set(cGroup, GBuffer(key), value);
}

// The text must match byte for byte: "true" gives true, while "True", "1" or an empty text gives
// false.
bool GPluginSettings::GetFlag(const char* key) const
{
    return GetText(key).GetBuffer(GUTF8Encoding::GetInstance()) == GBuffer("true");
}

void GPluginSettings::SetFlag(const char* key, bool on)
{
    SetText(key, GString(on ? "true" : "false"));
}

double GPluginSettings::GetNumber(const char* key) const
{
    return GetText(key).GetReal();
}

void GPluginSettings::SetNumber(const char* key, double value)
{
    SetText(key, GString(value));
}

// Compares the UTF-8 bytes of the text with each choice in turn and returns the index of the first
// match. With the mark weights, "MarkWeight050" gives 2, while "markweight050" matches nothing and
// gives `missing`. `count` must not exceed the length of `choices`, since the loop trusts it.
int32_t GPluginSettings::GetChoice(const char* key, const char* const* choices, int32_t count, int32_t missing) const
{
    const GBuffer bytes = GetText(key).GetBuffer(GUTF8Encoding::GetInstance());
    for (int32_t i = 0; i < count; ++i)
        if (bytes == GBuffer(choices[i])) return i;
    return missing;
}

int32_t GPluginSettings::GetBleedChoice() const
{
    return GetChoice("BleedChoice", cBleedChoices, 3, cBleedNotSet);
}

void GPluginSettings::SetBleedChoice(int32_t choice)
{
    // Keeps the index inside the table: a choice of 7 is not known and falls back to index 0.
    // cBleedNotSet itself also takes the fallback, with the same text as result.
    const bool known = choice == cBleedValueSet || choice == cBleedUseDocSettings;
    SetText("BleedChoice", GString(cBleedChoices[known ? choice : cBleedNotSet]));
}

double GPluginSettings::GetBleedTopValue() const { return GetNumber(cBleedValueKeys[0]); }
void GPluginSettings::SetBleedTopValue(double value) { SetNumber(cBleedValueKeys[0], value); }
double GPluginSettings::GetBleedBottomValue() const { return GetNumber(cBleedValueKeys[1]); }
void GPluginSettings::SetBleedBottomValue(double value) { SetNumber(cBleedValueKeys[1], value); }
double GPluginSettings::GetBleedInsideValue() const { return GetNumber(cBleedValueKeys[2]); }
void GPluginSettings::SetBleedInsideValue(double value) { SetNumber(cBleedValueKeys[2], value); }
double GPluginSettings::GetBleedOutsideValue() const { return GetNumber(cBleedValueKeys[3]); }
void GPluginSettings::SetBleedOutsideValue(double value) { SetNumber(cBleedValueKeys[3], value); }
bool GPluginSettings::GetBleedSlugArea() const { return GetFlag("BleedSlugArea"); }
void GPluginSettings::SetBleedSlugArea(bool on) { SetFlag("BleedSlugArea", on); }
bool GPluginSettings::GetPrintSpreads() const { return GetFlag("PrintSpreads"); }
void GPluginSettings::SetPrintSpreads(bool on) { SetFlag("PrintSpreads", on); }
bool GPluginSettings::GetPrinterMarks() const { return GetFlag("PrinterMarks"); }
void GPluginSettings::SetPrinterMarks(bool on) { SetFlag("PrinterMarks", on); }
bool GPluginSettings::GetTrim() const { return GetFlag("Trim"); }
void GPluginSettings::SetTrim(bool on) { SetFlag("Trim", on); }
bool GPluginSettings::GetBleed() const { return GetFlag("Bleed"); }
void GPluginSettings::SetBleed(bool on) { SetFlag("Bleed", on); }
bool GPluginSettings::GetPrinterRegistration() const { return GetFlag("PrinterRegistration"); }
void GPluginSettings::SetPrinterRegistration(bool on) { SetFlag("PrinterRegistration", on); }
bool GPluginSettings::GetColorBars() const { return GetFlag("ColorBars"); }
void GPluginSettings::SetColorBars(bool on) { SetFlag("ColorBars", on); }
bool GPluginSettings::GetPageInfo() const { return GetFlag("PageInfo"); }
void GPluginSettings::SetPageInfo(bool on) { SetFlag("PageInfo", on); }

int32_t GPluginSettings::GetMarkWeight() const
{
    return GetChoice("MarkWeight", cMarkWeights, 3, cMarkWeight025);
}

void GPluginSettings::SetMarkWeight(int32_t weight)
{
    // The fallback here is index 1, not 0, in line with what the getter returns for an unknown
    // text. A weight of 1 reaches its own text by this way too, and a weight of -1 never indexes
    // the table.
    const bool known = weight == cMarkWeight0125 || weight == cMarkWeight050;
    SetText("MarkWeight", GString(cMarkWeights[known ? weight : cMarkWeight025]));
}

double GPluginSettings::GetMarkOffset() const { return GetNumber("MarkOffset"); }
void GPluginSettings::SetMarkOffset(double value) { SetNumber("MarkOffset", value); }
bool GPluginSettings::GetUserSettings() const { return GetFlag("UserSettings"); }
void GPluginSettings::SetUserSettings(bool on) { SetFlag("UserSettings", on); }

bool GPluginSettings::operator==(const GPluginSettings& other) const
{
    if (GetBleedChoice() != other.GetBleedChoice()) return false;
    // Both choices are equal from here on, so testing this side covers the other. With another
    // choice, differing bleed values left in the modules do not make the settings unequal.
    if (GetBleedChoice() == cBleedValueSet) {
        // The values compare as texts, not as numbers, so "3" and "3.0" count as different.
        for (const char* key : cBleedValueKeys)
            if (GetText(key) != other.GetText(key)) return false;
    }
    // These compare as read, not as stored: a flag text of "no" equals "false", and an unknown
    // mark weight text equals "MarkWeight025".
    return GetPrintSpreads() == other.GetPrintSpreads() && GetPrinterMarks() == other.GetPrinterMarks() &&
           GetTrim() == other.GetTrim() && GetBleed() == other.GetBleed() &&
           GetPrinterRegistration() == other.GetPrinterRegistration() && GetColorBars() == other.GetColorBars() &&
           GetPageInfo() == other.GetPageInfo() && GetUserSettings() == other.GetUserSettings() &&
           GetMarkWeight() == other.GetMarkWeight();
}
