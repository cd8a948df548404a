// framework/prefs/GPrefMemoryModule.h - a preference module that lives only in memory.
#ifndef FRAMEWORK_PREFS_GPREFMEMORYMODULE_H
#define FRAMEWORK_PREFS_GPREFMEMORYMODULE_H

#include "GPrefModule.h"
#include "GString.h"

/// Keeps a stored copy of the groups in place of a file: FlushPrefs commits the live groups to
/// it, Refresh goes back to it.
class GPrefMemoryModule : public GPrefModule
{
public:
    /// Empty and clean.
    GPrefMemoryModule();
    /// The groups of a preference text, in the text's own encoding (a byte-order mark in it is
    /// skipped). A text without "#BEGINPREFS" gives an empty module; a damaged group ends the
    /// reading and the groups before it stay. Clean.
    explicit GPrefMemoryModule(const GString& text);
    ~GPrefMemoryModule() override;

    /// The live groups as preference text in the Unicode encoding, byte-order mark included.
    void GetPrefsData(GString& text) const;

protected:
    /// Back to the stored groups; clean.
    void ReadDict() override;
    /// When dirty, the live groups become the stored ones; clean.
    void WriteDict() override;

private:
    GPrefGroups mStored;
};

#endif // FRAMEWORK_PREFS_GPREFMEMORYMODULE_H
