// framework/prefs/GPrefFileModule.h - a preference module kept in a text file.
#ifndef FRAMEWORK_PREFS_GPREFFILEMODULE_H
#define FRAMEWORK_PREFS_GPREFFILEMODULE_H

#include "GPathName.h"
#include "GPrefModule.h"

/// Reads its file when built and on Refresh, and rewrites the whole file on FlushPrefs when
/// something changed. Nothing is merged with what the file holds at that moment: for files that
/// several processes write, use the shared kind.
class GPrefFileModule : public GPrefModule
{
public:
    /// Reads the file in the encoding (a byte-order mark of it is skipped). A missing file gives
    /// an empty module; a read error is dropped and leaves what was read. Clean.
    GPrefFileModule(const GPathName& path, const GEncoding* encoding);
    /// Does not write: the owner flushes first.
    ~GPrefFileModule() override;

    /// Writes the whole module to the new path, which is used from then on.
    virtual void SaveAs(const GPathName& path);
    const GPathName& GetPathName() const { return mPath; }

protected:
    /// Empties the module and reads the file; clean. A read error passes, with the groups read
    /// up to it.
    void ReadDict() override;
    /// When dirty, replaces the file (its folder made when missing) with the preference text in
    /// the module's encoding, in one step, then clean. A failure leaves the file as it was and
    /// the module dirty and unchanged.
    void WriteDict() override;

private:
    GPathName mPath;
};

#endif // FRAMEWORK_PREFS_GPREFFILEMODULE_H
