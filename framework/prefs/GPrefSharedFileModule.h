// framework/prefs/GPrefSharedFileModule.h - a preference file that several processes share.
#ifndef FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H
#define FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H

#include "GPathName.h"
#include "GPrefModule.h"

/// Reads its file under a shared lock and writes it under an exclusive one, both taken on a
/// lock file beside it: the path with "lock" added to its extension ("Harbrix.uprefs" locks on
/// "Harbrix.uprefslock", a leaf without extension on the leaf and ".lock"). The locks are held
/// only while reading or writing. A write merges: under one hold of the exclusive lock it reads
/// the file, applies this module's own changes since its last read or write (entries set and
/// removed), and puts the result in the file's place in one step; the module then holds that
/// result. So processes that each write their own keys never lose one another's.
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
    /// When dirty, merges into the file under the exclusive lock, in the module's encoding;
    /// then clean. A file that cannot be read is not written (its error passes); one read with
    /// damage is first kept as "<name>.damaged". A lock file that cannot be made throws 40092;
    /// after any failure the module keeps its data and stays dirty.
    void WriteDict() override;

private:
    void GetLockPathName(GPathName& lockPath) const;
    /// The file's groups, by its own byte-order mark; the caller holds a lock. False when some
    /// of it was damaged (ReadPrefsFile).
    bool ReadFile(GPrefGroups& groups) const;

    GPathName mPath;
    /// The groups as last read from or written to the file: what this module's changes are
    /// measured against.
    GPrefGroups mBase;
};

#endif // FRAMEWORK_PREFS_GPREFSHAREDFILEMODULE_H
