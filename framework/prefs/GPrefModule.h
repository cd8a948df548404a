// framework/prefs/GPrefModule.h - a store of settings: named groups of named string values.
#ifndef FRAMEWORK_PREFS_GPREFMODULE_H
#define FRAMEWORK_PREFS_GPREFMODULE_H

#include "GBuffer.h"
#include "GDict.h"
#include "GDictListReader.h"
#include "GEncoding.h"
#include "GSharedObject.h"
#include "GString.h"
#include "GTable.h"

#include <cstdint>

class GOutStream;
class GPathName;

/// Group name to a dictionary of key to value; names and keys compare byte by byte.
using GPrefGroups = GDict<GBuffer, GDict<GBuffer, GString>>;

/// Reading and writing settings by group and key.
class GSettingsInterface
{
public:
    GSettingsInterface() = default;
    GSettingsInterface(const GSettingsInterface&) = default;
    GSettingsInterface& operator=(const GSettingsInterface&) = default;
    virtual ~GSettingsInterface() = default;

    /// The stored value, or an empty string.
    virtual const GString& Get(const GBuffer& group, const GBuffer& key) const = 0;
    virtual void Set(const GBuffer& group, const GBuffer& key, const GString& value) = 0;
    virtual bool Has(const GBuffer& group, const GBuffer& key) const = 0;
};

/// The in-memory part of every preference module: the groups, a dirty flag and nested
/// temporary uses whose changes can be thrown away as a whole. Subclasses say where the groups
/// are read from and written to. No lock: a module belongs to the thread that uses it.
class GPrefModule : public GSettingsInterface
{
public:
    /// Empty and clean; acquires the encoding (may be null) in which subclasses read and write.
    explicit GPrefModule(const GEncoding* encoding);
    ~GPrefModule() override;
    GPrefModule(const GPrefModule&) = delete;
    GPrefModule& operator=(const GPrefModule&) = delete;

    /// The value when the group holds the key, otherwise the shared empty string. The reference
    /// stays valid until the entry changes or is removed.
    const GString& Get(const GBuffer& group, const GBuffer& key) const override;
    /// Sets dirty; makes the group when missing.
    void Set(const GBuffer& group, const GBuffer& key, const GString& value) override;
    /// True also for an empty value.
    bool Has(const GBuffer& group, const GBuffer& key) const override;
    /// Writes the groups out (WriteDict).
    virtual void FlushPrefs();
    /// Reads the groups again (ReadDict), dropping unwritten changes.
    virtual void Refresh();
    /// Opens a temporary use; uses nest, and only the outermost takes a snapshot.
    virtual void StartUsingTempModule();
    virtual bool IsDirty() const;
    virtual void SetDirty(bool dirty);
    /// Closes a temporary use. When the outermost one ends and no end of it passed true, the
    /// groups and the dirty flag go back to the snapshot. Calls must balance the starts.
    virtual void EndUsingTempModule(bool keep);
    /// Set, and inside a temporary use the same value in the snapshot too, so that it survives
    /// a discarding end.
    virtual void SetIgnoreTemp(const GBuffer& group, const GBuffer& key, const GString& value);
    /// Sets dirty; removes the group with its keys.
    virtual void RemoveGroup(const GBuffer& group);
    /// Acquires the new encoding, releases the old one.
    virtual void SetEncoding(const GEncoding* encoding);
    /// Appends every group's name, empty groups included; the table is not cleared.
    virtual void GetGroupNames(GTable<GBuffer>& names) const;
    /// Replaces the dictionary's content with the group's entries.
    virtual void GetGroupPreferences(const GBuffer& group, GDict<GBuffer, GString>& entries) const;
    /// Appends the group's keys; the table is not cleared.
    virtual void GetGroupPreferences(const GBuffer& group, GTable<GBuffer>& keys) const;
    /// Sets dirty, also when the key is absent. An emptied group stays (it is not written).
    virtual void Remove(const GBuffer& group, const GBuffer& key);
    /// Sets every entry of the other module here through Set; keys only this module has stay.
    virtual void UpdateWith(const GPrefModule* other);

    /// Writes the preference text form of the groups into the stream in the encoding (the
    /// Unicode encoding when null): "#BEGINPREFS", for each group with entries an empty line,
    /// its quoted name and its dictionary text, then an empty line and "#ENDPREFS"; CR LF line
    /// ends. The dirty flag stays as it is. UTF-8 writes each escape U+DC80..U+DCFF, which the
    /// reading keeps for a byte that is not UTF-8, as that byte, so that a file read and written
    /// back keeps its bytes; any other lone surrogate (and an escape that would join the escapes
    /// after it into a character) becomes U+FFFD.
    void GetPrefsDataToStream(GOutStream& out, const GEncoding* encoding) const;

protected:
    virtual void ReadDict() = 0;
    virtual void WriteDict() = 0;

    /// Replaces the file at the path with the preference text in the encoding, without ever
    /// leaving it cut: the text goes to a new file beside it, written through to the disk, which
    /// then takes the old file's place in one step. The folder is made when missing. On failure
    /// the old file stays as it was and the new one is removed.
    void WritePrefsFile(const GPathName& path, const GEncoding* encoding) const;
    /// Reads the preference file at the path into the groups (emptied first) through the
    /// reader's encoding rule; true when it read whole, false when some of it was damaged. A
    /// missing file reads as empty and whole. A file that cannot be opened or decoded throws;
    /// one that is no preference text throws 2454, with the path as its context.
    static bool ReadPrefsFile(const GPathName& path, const GEncoding* encoding, GPrefGroups& groups);
    /// Before a file read with damage is written over: keeps it as "<name>.damaged" beside it,
    /// replacing an older copy, and says so through the trace. Nothing for a missing file.
    static void KeepDamagedFile(const GPathName& path);

    const GEncoding* GetModuleEncoding() const { return mEncoding.Get(); }
    GPrefGroups& GetGroups() { return mGroups; }
    const GPrefGroups& GetGroups() const { return mGroups; }

private:
    int32_t mTempDepth = 0;
    bool mKeepChanges = false;
    GPrefGroups* mSnapshot = nullptr;
    bool mDirty = false;
    bool mSavedDirty = false;
    GPrefGroups mGroups;
    GSharedObject<const GEncoding> mEncoding;
};

#endif // FRAMEWORK_PREFS_GPREFMODULE_H
