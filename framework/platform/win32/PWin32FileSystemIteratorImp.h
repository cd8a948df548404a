// framework/platform/win32/PWin32FileSystemIteratorImp.h - the find-file walk beneath GFileSystemIterator.
#ifndef FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMITERATORIMP_H
#define FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMITERATORIMP_H

#include "GPathName.h"

#include <cstdint>

/// Walks one folder with the system's find-file calls and hands out the entries that the filter
/// mask reports, descending through sub-iterators where the descent mask allows. A folder is
/// reported before its content; "." and ".." never are. A folder that cannot be read yields
/// nothing, without an exception.
///
/// Mask bits (-1 for all): 1 plain files (filter only), 2 folders, 4 shell links (descent: their
/// targets), 8 hidden entries as well. A junction or symbolic link (a reparse point) counts as
/// a link: reported with bit 4, and a folder one entered only with bit 4 in the descent mask.
///
/// A link whose target is the link itself, or the folder (or linked object) of this walk or of one
/// that contains it, is reported but not descended into, so that links back up the tree end.
class PWin32FileSystemIteratorImp
{
public:
    PWin32FileSystemIteratorImp(const PWin32FileSystemIteratorImp&) = delete;
    PWin32FileSystemIteratorImp& operator=(const PWin32FileSystemIteratorImp&) = delete;
    /// Search states.
    static constexpr int32_t cPrepared = 1;
    static constexpr int32_t cEnumerating = 2;
    static constexpr int32_t cInFolder = 3;
    static constexpr int32_t cInLinkTarget = 4;
    static constexpr int32_t cEnded = 5;

    /// Ended: no folder, no enumeration.
    PWin32FileSystemIteratorImp();
    /// Closes an open enumeration and deletes the sub-iterator.
    virtual ~PWin32FileSystemIteratorImp();

    /// Prepares the walk of the folder, or of its target when it is a link; returns true. A
    /// relative folder throws GSimpleException 40068.
    bool BeginIterate(const GPathName& folder, int32_t filterMask, int32_t descentMask);
    /// Ends the walk; an open enumeration stays open until it runs out or the object goes.
    void EndIterate() { mSearchState = cEnded; }
    int32_t GetSearchState() const { return mSearchState; }
    /// The next reported entry's full path; false, with `entry` cleared, at the end.
    bool GetNextFileOrFolder(GPathName& entry);

private:
    void PrepareIterate(int32_t filterMask, int32_t descentMask);
    void BeginSubIterate(const GPathName& folder, int32_t filterMask, int32_t descentMask);
    bool GetFirstObject(GPathName& entry);
    bool GetNextObject(GPathName& entry);
    /// Whether the entry in the find record is reported; sets up a descent where allowed.
    bool CheckFoundEntry(GPathName& entry);
    bool CheckFoundFolder(GPathName& entry);
    bool CheckFoundFileOrLink(GPathName& entry);
    /// Replaces the sub-iterator by a new one on `folder` and moves to `state`.
    void StartSubIteration(const GPathName& folder, bool singleObject, int32_t state);
    /// Whether the folder of this walk or of an enclosing one lies at or under `target`.
    bool IsOnWalkedChain(const GPathName& target) const;
    /// The entry: the folder, with the found name unless this walk is of a single object.
    void MakeEntry(GPathName& entry) const;
    void CloseSearch();

    int32_t mSearchState = cEnded;
    GPathName mFolder;
    /// The WIN32_FIND_DATAW record, allocated once.
    void* mFindData;
    void* mFindHandle;
    int32_t mFilterMask = 0;
    int32_t mDescentMask = 0;
    bool mSingleObject = false;
    PWin32FileSystemIteratorImp* mSubIterator = nullptr;
    /// The walk that made this one, for the link-cycle test; null for the outermost.
    const PWin32FileSystemIteratorImp* mParent = nullptr;
};

#endif // FRAMEWORK_PLATFORM_WIN32_PWIN32FILESYSTEMITERATORIMP_H
