/*
 * Walks a folder tree depth first, handing out one entry per call by means of a state machine over
 * the system's find calls. Each record found passes through CheckFoundEntry, which decides
 * separately whether the entry is returned and whether a sub-iterator is set up to walk below it.
 * While a sub-iterator is active, calls are forwarded to it, and the outer enumeration waits with
 * its handle open. Each iterator owns its sub-iterator, while the parent pointers lead outwards
 * and serve the test for link cycles. A walk must be begun before entries are asked for, since a
 * new object counts as ended.
 */
#include "PWin32FileSystemIteratorImp.h"

#include "GFileSystem.h"
#include "GString.h"
#include "PSystem.h"
#include "PWin32Support.h"

#include <windows.h>

namespace {

// The hidden bit qualifies the other bits and selects no kind itself: mask 9 takes plain files
// hidden or not, mask 1 only visible ones, and mask 8 nothing.
constexpr int32_t cBitFiles = 1, cBitFolders = 2, cBitLinks = 4, cBitHidden = 8;
/// Windows 7, from which the first find asks for large fetches.
constexpr int32_t cWindows7 = 3011;
/// FIND_FIRST_EX_LARGE_FETCH.
constexpr DWORD cLargeFetch = 2;

// The class holds its record as void*, which keeps windows.h out of its header. The cast relies on
// the constructor having allocated a WIN32_FIND_DATAW.
WIN32_FIND_DATAW& Record(void* data) { return *static_cast<WIN32_FIND_DATAW*>(data); }
const WIN32_FIND_DATAW& Record(const void* data) { return *static_cast<const WIN32_FIND_DATAW*>(data); }

GString FoundName(const void* data)
{
    return PWin32WideString::ToString(reinterpret_cast<const GUniChar*>(Record(data).cFileName));
}

bool IsDotName(const void* data)
{
    const WCHAR* name = Record(data).cFileName;
    // Only the exact names match: ".git" fails at its second character and "..a" at its third.
    return name[0] == u'.' && (name[1] == 0 || (name[1] == u'.' && name[2] == 0));
}

/// Whether the kind is allowed by the mask, hidden entries only with bit 8.
bool Allows(int32_t mask, int32_t kindBit, bool hidden) { return (mask & kindBit) && (!hidden || (mask & cBitHidden)); }

} // namespace

PWin32FileSystemIteratorImp::PWin32FileSystemIteratorImp()
    : mFindData(new WIN32_FIND_DATAW()), mFindHandle(INVALID_HANDLE_VALUE)
{
}

PWin32FileSystemIteratorImp::~PWin32FileSystemIteratorImp()
{
    CloseSearch();
    // The cast is needed because deleting through a void pointer is undefined.
    delete static_cast<WIN32_FIND_DATAW*>(mFindData);
    // This runs down the chain, as each sub-iterator deletes its own in turn.
    delete mSubIterator;
}

void PWin32FileSystemIteratorImp::CloseSearch()
{
    if (mFindHandle == INVALID_HANDLE_VALUE) return;
    ::FindClose(mFindHandle);
    // The reset makes a repeated call harmless, so a handle is closed only once.
    mFindHandle = INVALID_HANDLE_VALUE;
}

bool PWin32FileSystemIteratorImp::BeginIterate(const GPathName& folder, int32_t filterMask, int32_t descentMask)
{
    if (GFileSystem::IsAlias(folder))
        GFileSystem::GetAliasTarget(folder, mFolder);
    else
        mFolder = folder;
    PrepareIterate(filterMask, descentMask);
    return true;
}

void PWin32FileSystemIteratorImp::PrepareIterate(int32_t filterMask, int32_t descentMask)
{
    // An object can be used for another walk, so a handle left from the last one is closed before
    // GetFirstObject overwrites it.
    CloseSearch();
    mSearchState = cPrepared;
    mFilterMask = filterMask;
    mDescentMask = descentMask;
}

void PWin32FileSystemIteratorImp::BeginSubIterate(const GPathName& folder, int32_t filterMask, int32_t descentMask)
{
    mFolder = folder;
    PrepareIterate(filterMask, descentMask);
}

bool PWin32FileSystemIteratorImp::GetNextFileOrFolder(GPathName& entry)
{
    // Goes round until an entry is to be reported or the walk ends. An entry that is filtered out
    // may still have started a descent, which the next round then follows.
    for (;;) {
        switch (mSearchState) {
        case cPrepared: {
            const bool found = GetFirstObject(entry);
            // The state must be set before the check, because CheckFoundEntry may move it on to a
            // descent and a later assignment would lose that.
            mSearchState = found ? cEnumerating : cEnded;
            if (found && CheckFoundEntry(entry)) return true;
            break;
        }
        case cEnumerating:
            if (!GetNextObject(entry)) {
                mSearchState = cEnded;
                break;
            }
            if (CheckFoundEntry(entry)) return true;
            break;
        case cInFolder:
        case cInLinkTarget:
            // Sub-iterators build full paths, so their entries are returned unchanged.
            if (mSubIterator->GetNextFileOrFolder(entry)) return true;
            entry.Clear();
            mSubIterator->EndIterate();
            // The find handle of this folder is still open, so enumeration resumes just after the
            // entry that was descended into.
            mSearchState = cEnumerating;
            break;
        default:
            entry.Clear();
            return false;
        }
    }
}

bool PWin32FileSystemIteratorImp::GetFirstObject(GPathName& entry)
{
    // A single object is searched for by its own path, which yields one record. In a folder, "*.*"
    // also matches names without a dot.
    const GPathName search = mSingleObject ? mFolder : mFolder / GPathName("*.*");
    const PWin32WideString wide(search);
    const LPCWSTR text = W(wide);
    if (PSystem::GetOSCode() < cWindows7)
        mFindHandle = ::FindFirstFileW(text, &Record(mFindData));
    else
        mFindHandle = ::FindFirstFileExW(text, FindExInfoStandard, mFindData, FindExSearchNameMatch, nullptr, cLargeFetch);
    if (mFindHandle == INVALID_HANDLE_VALUE) {
        entry.Clear();
        return false;
    }
    MakeEntry(entry);
    return true;
}

bool PWin32FileSystemIteratorImp::GetNextObject(GPathName& entry)
{
    if (mFindHandle != INVALID_HANDLE_VALUE && ::FindNextFileW(mFindHandle, &Record(mFindData))) {
        MakeEntry(entry);
        return true;
    }
    // Normally "no more files"; any other failure ends the walk as quietly.
    CloseSearch();
    entry.Clear();
    return false;
}

void PWin32FileSystemIteratorImp::MakeEntry(GPathName& entry) const
{
    entry = mFolder;
    // For a single object the folder member already is the full path. Dot names also leave the
    // bare folder, and CheckFoundFolder then drops them.
    if (mSingleObject || IsDotName(mFindData)) return;
    GPathName name;
    name.SetNativePathString(FoundName(mFindData));
    entry /= name;
}

bool PWin32FileSystemIteratorImp::CheckFoundEntry(GPathName& entry)
{
    const DWORD attributes = Record(mFindData).dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) && !IsDotName(mFindData)) {
        // A junction or symbolic link is a link: reported and entered as links are, and never
        // where it leads back into this walk.
        const bool hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && Allows(mDescentMask, cBitLinks, hidden) &&
            !IsOnWalkedChain(entry))
            StartSubIteration(entry, false, cInFolder);
        return Allows(mFilterMask, cBitLinks, hidden);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) return CheckFoundFolder(entry);
    return CheckFoundFileOrLink(entry);
}

bool PWin32FileSystemIteratorImp::CheckFoundFolder(GPathName& entry)
{
    if (IsDotName(mFindData)) return false;
    const bool hidden = (Record(mFindData).dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    // The sub-iterator is only prepared here and not read until the next round, which is why a
    // folder comes before its content.
    if (Allows(mDescentMask, cBitFolders, hidden)) StartSubIteration(entry, false, cInFolder);
    return Allows(mFilterMask, cBitFolders, hidden);
}

bool PWin32FileSystemIteratorImp::CheckFoundFileOrLink(GPathName& entry)
{
    const DWORD attributes = Record(mFindData).dwFileAttributes;
    const bool hidden = (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    const bool link = PWin32FileSystemImp::IsAliasWithAttributes(entry, attributes);
    if (link && Allows(mDescentMask, cBitLinks, hidden)) {
        GPathName target;
        GFileSystem::GetAliasTarget(entry, target);
        // The target is walked as a single object, so it is itself checked against the masks. If
        // it is a folder, that walk starts a further sub-iterator for its content.
        if (!(target == entry) && !IsOnWalkedChain(target)) StartSubIteration(target, true, cInLinkTarget);
    }
    // A link is judged by the link bit even when its target was not entered, and never counts as a
    // plain file.
    return Allows(mFilterMask, link ? cBitLinks : cBitFiles, hidden);
}

void PWin32FileSystemIteratorImp::StartSubIteration(const GPathName& folder, bool singleObject, int32_t state)
{
    // Allocating before the delete keeps the old sub-iterator valid if the allocation throws.
    PWin32FileSystemIteratorImp* sub = new PWin32FileSystemIteratorImp;
    delete mSubIterator;
    mSubIterator = sub;
    sub->mSingleObject = singleObject;
    sub->mParent = this;
    sub->BeginSubIterate(folder, mFilterMask, mDescentMask);
    mSearchState = state;
}

bool PWin32FileSystemIteratorImp::IsOnWalkedChain(const GPathName& target) const
{
    // From a walk of C:/a/b, a link to C:/a is refused because the walked folder begins with it,
    // while one to C:/a/b/c may be entered.
    for (const PWin32FileSystemIteratorImp* walk = this; walk; walk = walk->mParent)
        if (walk->mFolder.StartsWith(target)) return true;
    return false;
}
