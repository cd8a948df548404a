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
    /// Reads the file in the encoding (a byte-order mark decides in its place). A missing file
    /// gives an empty module. A file that cannot be read (held unshared, not text in its
    /// encoding, no preference text) gives an empty module without an error here: the first
    /// write throws 2454 and leaves the file as it is. Clean.
    GPrefFileModule(const GPathName& path, const GEncoding* encoding);
    /// Does not write: the owner flushes first.
    ~GPrefFileModule() override;

    /// Writes the whole module to the new path, which is used from then on; a path other than
    /// the one read may be written although that one could not be read.
    virtual void SaveAs(const GPathName& path);
    const GPathName& GetPathName() const { return mPath; }

protected:
    /// Empties the module and reads the file; clean. Damaged groups are left out (the others
    /// read); a file that cannot be read throws, with the module empty.
    void ReadDict() override;
    /// When dirty, replaces the file (its folder made when missing) with the preference text in
    /// the module's encoding, in one step, then clean. A file last read with damage is first
    /// kept as "<name>.damaged"; one that could not be read is never replaced: 2454. A failure
    /// leaves the file as it was and the module dirty and unchanged.
    void WriteDict() override;

private:
    GPathName mPath;
    /// The last read of the file failed.
    bool mUnread = false;
    /// The last read of the file met damage, and the file was not written since.
    bool mDamaged = false;
};

#endif // FRAMEWORK_PREFS_GPREFFILEMODULE_H
