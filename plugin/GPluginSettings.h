// plugin/GPluginSettings.h - the PDF adjustments of a Parcelon, read from its project preferences.
#ifndef PLUGIN_GPLUGINSETTINGS_H
#define PLUGIN_GPLUGINSETTINGS_H

#include "GPrefMemoryModule.h"

#include <cstdint>

/// Typed access to the group "PluginSettings" of a package's project preferences, which another
/// program wrote: every value is a text, and one that does not read gives the key's default
/// (choices and flags compare exactly, numbers read as GString::GetReal does). Borrows the
/// module; writes only change that module, never the package.
class GPluginSettings
{
public:
    /// BleedChoice codes.
    static constexpr int32_t cBleedNotSet = 0;
    static constexpr int32_t cBleedValueSet = 1;
    static constexpr int32_t cBleedUseDocSettings = 2;
    /// MarkWeight codes: 0.125, 0.25 and 0.50 pt.
    static constexpr int32_t cMarkWeight0125 = 0;
    static constexpr int32_t cMarkWeight025 = 1;
    static constexpr int32_t cMarkWeight050 = 2;

    explicit GPluginSettings(GPrefMemoryModule* module) : mModule(module) {}

    /// 0 for a missing or unknown text.
    int32_t GetBleedChoice() const;
    /// A code other than 1 and 2 writes "BleedNotSet".
    void SetBleedChoice(int32_t choice);
    double GetBleedTopValue() const;
    void SetBleedTopValue(double value);
    double GetBleedBottomValue() const;
    void SetBleedBottomValue(double value);
    double GetBleedInsideValue() const;
    void SetBleedInsideValue(double value);
    double GetBleedOutsideValue() const;
    void SetBleedOutsideValue(double value);
    bool GetBleedSlugArea() const;
    void SetBleedSlugArea(bool on);
    bool GetPrintSpreads() const;
    void SetPrintSpreads(bool on);
    /// All printer's marks.
    bool GetPrinterMarks() const;
    void SetPrinterMarks(bool on);
    /// Crop marks.
    bool GetTrim() const;
    void SetTrim(bool on);
    /// Bleed marks.
    bool GetBleed() const;
    void SetBleed(bool on);
    bool GetPrinterRegistration() const;
    void SetPrinterRegistration(bool on);
    bool GetColorBars() const;
    void SetColorBars(bool on);
    bool GetPageInfo() const;
    void SetPageInfo(bool on);
    /// 1 (0.25 pt) for a missing or unknown text.
    int32_t GetMarkWeight() const;
    /// A code other than 0 and 2 writes "MarkWeight025".
    void SetMarkWeight(int32_t weight);
    double GetMarkOffset() const;
    void SetMarkOffset(double value);
    /// Whether the user may change the adjustments in the export dialog.
    bool GetUserSettings() const;
    void SetUserSettings(bool on);

    /// The bleed choice; the four bleed value texts only when this side's choice is 1; then the
    /// spreads, the marks, the user-settings flag and the mark weight. The slug area and the
    /// mark offset take no part.
    bool operator==(const GPluginSettings& other) const;
    bool operator!=(const GPluginSettings& other) const { return !(*this == other); }

private:
    const GString& GetText(const char* key) const;
    void SetText(const char* key, const GString& value);
    bool GetFlag(const char* key) const;
    void SetFlag(const char* key, bool on);
    double GetNumber(const char* key) const;
    void SetNumber(const char* key, double value);
    /// The index of the text among the choices, or `missing`.
    int32_t GetChoice(const char* key, const char* const* choices, int32_t count, int32_t missing) const;

    GPrefMemoryModule* mModule;
};

#endif // PLUGIN_GPLUGINSETTINGS_H
