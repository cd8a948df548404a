/*
 * Walks a folder by fetching one entry at a time into a heap-allocated path, whose null pointer
 * marks the end. Construction and ++ both go through Advance, which calls End when the search runs
 * out or throws.
 */
#include "GFileSystemIterator.h"

const GFileSystemIterator GFileSystemIterator::cEnd;

GFileSystemIterator::GFileSystemIterator(const GPathName& folder, int32_t filterMask, int32_t descentMask)
{
    BeginIterate(folder, filterMask, descentMask);
    mCurrent = new GPathName;
    // If this throws, the destructor will not run, so End must already have freed the path.
    Advance();
}

GFileSystemIterator::~GFileSystemIterator()
{
    EndIterate();
    delete mCurrent;
}

GFileSystemIterator& GFileSystemIterator::operator++()
{
    if (mCurrent) Advance();
    return *this;
}

void GFileSystemIterator::Advance()
{
    bool found = false;
    try {
        found = GetNextFileOrFolder(*mCurrent);
    } catch (...) {
        End();  // a link whose target cannot be read ends the walk with its exception
        throw;
    }
    if (!found) End();
}

void GFileSystemIterator::End()
{
    delete mCurrent;
    mCurrent = nullptr;
    EndIterate();
}

bool operator==(const GFileSystemIterator& a, const GFileSystemIterator& b)
{
    // Ended iterators have no path to dereference.
    if (!a.CurrentFileOrFolderIsValid() || !b.CurrentFileOrFolderIsValid())
        return a.CurrentFileOrFolderIsValid() == b.CurrentFileOrFolderIsValid();
    return *a == *b && a.GetSearchState() == b.GetSearchState();
}
