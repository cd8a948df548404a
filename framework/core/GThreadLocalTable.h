// framework/core/GThreadLocalTable.h - one growable table per thread, found by thread ID.
#ifndef FRAMEWORK_CORE_GTHREADLOCALTABLE_H
#define FRAMEWORK_CORE_GTHREADLOCALTABLE_H

#include "GDict.h"
#include "GMutex.h"
#include "GTable.h"

#include <cstdint>

/// A registry of per-thread tables. The lock guards only the registry: a thread's table is used
/// by that thread alone and needs none. A thread that gets the ID of an ended one gets that
/// thread's table, which is empty again by then if its users popped what they pushed.
/// What every GThreadLocalTable shares: the system's name of the calling thread.
class GThreadLocalTableBase
{
protected:
    static int32_t GetCurrentThreadId();
};

template <class T>
class GThreadLocalTable : private GThreadLocalTableBase
{
public:
    /// Room for the spares is made here, so that keeping one never fails.
    GThreadLocalTable() { mSpares.SetAllocation(cMaxSpares); }
    /// Deletes the spare tables and every thread's table.
    ~GThreadLocalTable();
    GThreadLocalTable(const GThreadLocalTable&) = delete;
    GThreadLocalTable& operator=(const GThreadLocalTable&) = delete;

    /// The current thread's table, made (or taken from the spares) on first use.
    GTable<T>& GetTable();
    /// The current thread's table, or null; makes nothing.
    GTable<T>* FindTable();
    /// For the owning thread once its table is empty: unregisters it and keeps it as a spare, or
    /// deletes it when there are cMaxSpares already.
    void ReleaseTable(GTable<T>* table);

private:
    static constexpr int32_t cMaxSpares = 5;

    GMutex mLock;
    GDict<int32_t, GTable<T>*> mTables;
    GTable<GTable<T>*> mSpares;
};

// inlines

template <class T>
GThreadLocalTable<T>::~GThreadLocalTable()
{
    mSpares.DeleteAll();
    mTables.DeleteAll();
}

template <class T>
GTable<T>& GThreadLocalTable<T>::GetTable()
{
    const int32_t thread = GetCurrentThreadId();
    GMutexLocker lock(mLock);
    if (GTable<T>* const* table = mTables.GetValuePtr(thread)) return **table;
    GTable<T>* table;
    if (mSpares.IsEmpty()) {
        table = new GTable<T>;
    } else {
        table = mSpares[mSpares.GetCount() - 1];
        mSpares.Remove(mSpares.GetCount() - 1);
    }
    try {
        mTables.Put(thread, table);
    } catch (...) {
        delete table;
        throw;
    }
    return *table;
}

template <class T>
GTable<T>* GThreadLocalTable<T>::FindTable()
{
    const int32_t thread = GetCurrentThreadId();
    GMutexLocker lock(mLock);
    return mTables.Get(thread);
}

template <class T>
void GThreadLocalTable<T>::ReleaseTable(GTable<T>* table)
{
    const int32_t thread = GetCurrentThreadId();
    GMutexLocker lock(mLock);
    mTables.Remove(thread);
    if (mSpares.GetCount() < cMaxSpares) mSpares.Append(table);
    else delete table;
}

#endif // FRAMEWORK_CORE_GTHREADLOCALTABLE_H
