// framework/prefs/GPrefSharedFileModule.h - a preference file that several processes share.
#ifndef FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H
#define FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H

#include "GPathName.h"
#include "GPrefModule.h"

/// Reads its file under a shared lock and writes it under an exclusive one, both taken on a
/// lock file beside it: the path with "lock" added to its extension ("Harbrix.uprefs" locks on
/// "Harbrix.uprefslock", a leaf without extension on the leaf and ".lock"). The locks are held
/// only while reading or writing. A write replaces the whole file; nothing is merged.
class GPrefSharedFileModule : public GPrefModule
{
public:
    /// Reads the file; a read or lock error is dropped and leaves what was read. Clean.
    GPrefSharedFileModule(const GPathName& path, const GEncoding* encoding);
    /// Does not write: the owner flushes first.
    ~GPrefSharedFileModule() override;

    /// The preference file's path, as given.
    const GPathName& GetPathName() const { return mPath; }

protected:
    /// Empties the module; when the file exists, reads it under the shared lock, by its own
    /// byte-order mark (without one in the platform encoding). Clean. A missing file takes no
    /// lock and makes no lock file.
    void ReadDict() override;
    /// When dirty, replaces the file under the exclusive lock, in the module's encoding; then
    /// clean. A lock file that cannot be made throws 40092, and the module stays dirty.
    void WriteDict() override;

private:
    void GetLockPathName(GPathName& lockPath) const;

    GPathName mPath;
};

#endif // FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H
