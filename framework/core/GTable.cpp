/*
 * Keeps walks valid while their table changes. Each iterator pushes itself onto a list headed in
 * the table and unlinks itself when destroyed. Insertions and removals pass that list here to
 * shift the stored positions, and a dying table marks its iterators so that they no longer touch
 * it.
 */
#include "GTable.h"

GTableIterator::GTableIterator(const GTableBase& table, bool reverse)
    : mTable(const_cast<GTableBase*>(&table))
    , mReverse(reverse)
    , mPosition(reverse ? table.mCount : -1)
    , mNext(table.mIterators)
{
    mTable->mIterators = this;
}

GTableIterator::~GTableIterator()
{
    if (mState == cTableGone) return;  // the table is gone; nothing to unlink from
    // Iterators may be destroyed in any order, so this one need not be the head.
    GTableIterator** link = &mTable->mIterators;
    while (*link && *link != this) link = &(*link)->mNext;
    if (*link) *link = mNext;
}

void GTableBase::EndIterators(GTableIterator* first)
{
    for (GTableIterator* it = first; it; it = it->mNext) {
        it->mPosition = -1;
        it->mState = GTableIterator::cTableGone;
    }
}

void GTableBase::FreeStorage(void* data, uint32_t bytes) { GAllocator::GetInstance().Free(data, bytes); }

void GTableBase::MoveIteratorsOnInsert(GTableIterator* first, int32_t n, int32_t position)
{
    for (GTableIterator* it = first; it; it = it->mNext) {
        if (it->mState == GTableIterator::cTableGone) continue;
        if (it->mState == GTableIterator::cCurrentRemoved &&
            position == (it->mReverse ? it->mPosition : it->mPosition + 1)) {
            // Elements inserted exactly into the gap of a removed current element are not visited.
            if (!it->mReverse) it->mPosition += n;
        } else if (it->mPosition >= position) {
            it->mPosition += n;
        }
    }
}

void GTableBase::MoveIteratorsOnRemove(GTableIterator* first, int32_t n, int32_t position)
{
    for (GTableIterator* it = first; it; it = it->mNext) {
        if (it->mState == GTableIterator::cTableGone) continue;
        if (it->mPosition > position + n - 1) {
            it->mPosition -= n;
        } else if (it->mPosition >= position) {
            it->mState = GTableIterator::cCurrentRemoved;
            // Parks beside the gap so that Next() lands on a survivor: with 2 to 4 removed, a
            // forward walk at 3 goes to 1 and steps to 2, formerly 5; a reverse one goes to 2 and
            // steps to 1.
            it->mPosition = it->mReverse ? position : position - 1;
        }
    }
}
