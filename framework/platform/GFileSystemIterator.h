// framework/platform/GFileSystemIterator.h - an input iterator over the entries of a folder.
#ifndef FRAMEWORK_PLATFORM_GFILESYSTEMITERATOR_H
#define FRAMEWORK_PLATFORM_GFILESYSTEMITERATOR_H

#include "GPathName.h"
#include "win32/PWin32FileSystemIteratorImp.h"

#include <cstdint>

/// Walks a folder once, forwards, in the manner of a standard input iterator: construct it on a
/// folder, compare it with cEnd, read the entry's full path with * and advance with ++.
///
/// The filter mask says what is reported and the descent mask where the walk goes down (bits: 1
/// plain files, 2 folders, 4 shell links and their targets, 8 hidden entries as well; -1 for
/// all). A folder comes before its content, which is walked even when the folder itself is not
/// reported; a link's target is reported under its own path. Entries added or removed during
/// the walk may or may not be seen.
class GFileSystemIterator : public PWin32FileSystemIteratorImp
{
public:
    /// The end of every walk.
    static const GFileSystemIterator cEnd;

    /// An end iterator.
    GFileSystemIterator() = default;
    /// At the first reported entry of the folder (of its target when it is a link), or at the
    /// end. A relative folder throws GSimpleException 40068; a missing one is simply empty.
    GFileSystemIterator(const GPathName& folder, int32_t filterMask, int32_t descentMask);
    ~GFileSystemIterator() override;

    /// To the next reported entry, or to the end.
    GFileSystemIterator& operator++();
    /// The current entry's full path; only while CurrentFileOrFolderIsValid.
    const GPathName& operator*() const { return *mCurrent; }
    const GPathName* operator->() const { return mCurrent; }
    bool CurrentFileOrFolderIsValid() const { return mCurrent != nullptr; }

private:
    /// Fetches the next entry into the current path, or ends the walk.
    void Advance();
    /// Drops the current path and ends the walk.
    void End();

    GPathName* mCurrent = nullptr;
};

/// Two iterators at their ends are equal; two with entries when their paths and search states
/// are equal.
bool operator==(const GFileSystemIterator& a, const GFileSystemIterator& b);
inline bool operator!=(const GFileSystemIterator& a, const GFileSystemIterator& b) { return !(a == b); }

#endif // FRAMEWORK_PLATFORM_GFILESYSTEMITERATOR_H
