// framework/core/GTable.h - the framework's growable array, safe to change while it is walked.
#ifndef FRAMEWORK_CORE_GTABLE_H
#define FRAMEWORK_CORE_GTABLE_H

#include "GAllocator.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

/// Whether a T may be moved by copying its bytes. True for trivially copyable types; a class
/// that holds no pointer into itself declares it with G_DECLARE_RELOCATABLE. Types that point
/// into themselves (libstdc++'s std::string) must not be declared.
template <class T>
struct GIsRelocatable : std::is_trivially_copyable<T> {};

#define G_DECLARE_RELOCATABLE(Type) \
    template <> struct GIsRelocatable<Type> : std::true_type {}

class GTableBase;

/// A walk over a table. While it lives it is registered with the table, which moves it on
/// every insertion and removal, so the code run for an element may change the table, or
/// destroy it, without the walk skipping or repeating an element.
///
///     for (GTableIterator it(table); it.Next();) Use(table[it.GetPosition()]);
class GTableIterator
{
public:
    enum State : int32_t { cNormal = 0, cTableGone = 1, cCurrentRemoved = 2 };

    /// Forward walks start before the first element, reverse walks after the last.
    explicit GTableIterator(const GTableBase& table, bool reverse = false);
    ~GTableIterator();
    GTableIterator(const GTableIterator&) = delete;
    GTableIterator& operator=(const GTableIterator&) = delete;

    /// Steps on; false when the walk is over or the table was destroyed.
    bool Next();
    /// The element last stepped to.
    int32_t GetPosition() const { return mPosition; }
    int32_t GetState() const { return mState; }

private:
    friend class GTableBase;

    GTableBase* mTable;
    bool mReverse;
    int32_t mPosition;
    int32_t mState = cNormal;
    GTableIterator* mNext;
};

/// The bookkeeping every GTable shares: counts and the live iterators.
class GTableBase
{
public:
    int32_t GetCount() const { return mCount; }
    int32_t GetAllocation() const { return mCapacity; }
    bool IsEmpty() const { return mCount == 0; }
    bool HasIterators() const { return mIterators != nullptr; }

    /// Moves the iterators past n elements inserted at `position`.
    void FixIteratorsOnInsert(int32_t n, int32_t position)
    {
        if (mIterators) MoveIteratorsOnInsert(mIterators, n, position);
    }
    /// Moves the iterators for n elements removed from `position` on.
    void FixIteratorsOnRemove(int32_t n, int32_t position)
    {
        if (mIterators) MoveIteratorsOnRemove(mIterators, n, position);
    }

protected:
    GTableBase() = default;
    ~GTableBase()
    {
        if (mIterators) EndIterators(mIterators);
    }
    GTableBase(const GTableBase&) = delete;
    GTableBase& operator=(const GTableBase&) = delete;

    /// The position of an element under a live iterator for which `matches` holds, or -1.
    template <class Match> int32_t FindUnderIterator(Match matches) const
    {
        for (const GTableIterator* it = mIterators; it; it = it->mNext)
            if (it->mState == GTableIterator::cNormal && it->mPosition >= 0 && it->mPosition < mCount &&
                matches(it->mPosition))
                return it->mPosition;
        return -1;
    }

    // The calls out of line take the iterators or the storage, never the table: a table whose
    // address stays in inline code (no iterator made) keeps its members in registers.
    static void MoveIteratorsOnInsert(GTableIterator* first, int32_t n, int32_t position);
    static void MoveIteratorsOnRemove(GTableIterator* first, int32_t n, int32_t position);
    /// Out of line, so that a table's destructor is small enough to inline.
    static void FreeStorage(void* data, uint32_t bytes);

    int32_t mCapacity = 0;
    int32_t mCount = 0;
    GTableIterator* mIterators = nullptr;

private:
    friend class GTableIterator;

    static void EndIterators(GTableIterator* first);
};

/// A growable array of T with storage from GAllocator. Elements move as bytes when the storage
/// grows and when the tail shifts, so T must be relocatable (see GIsRelocatable).
template <class T>
class GTable : public GTableBase
{
    static_assert(GIsRelocatable<T>::value, "GTable moves its elements as bytes; T must be relocatable");

public:
    GTable() = default;
    GTable(const GTable& other) : GTableBase() { AppendArray(other.mData, other.mCount); }
    GTable& operator=(const GTable& other)
    {
        if (this != &other) {
            RemoveAll();
            AppendArray(other.mData, other.mCount);
        }
        return *this;
    }
    ~GTable();

    T& operator[](int32_t i) { return mData[i]; }
    const T& operator[](int32_t i) const { return mData[i]; }
    T* GetData() { return mData; }
    const T* GetData() const { return mData; }
    /// A plain walk, for code that does not change the table while it walks: nothing is
    /// registered, and a change during the walk leaves these pointers dangling.
    T* begin() { return mData; }
    T* end() { return mData + mCount; }
    const T* begin() const { return mData; }
    const T* end() const { return mData + mCount; }

    /// Makes the capacity at least n; never shrinks.
    void SetAllocation(int32_t n);
    /// When full, doubles the capacity (2 when it is 0).
    void Grow();
    /// Inserts a copy of value before `position` (GetCount() appends); returns the new element.
    T* Insert(int32_t position, const T& value);
    T* Append(const T& value) { return Insert(mCount, value); }
    void AppendArray(const T* values, int32_t n);
    /// Appends value unless an equal element is there already.
    void AddUnique(const T& value);
    void Remove(int32_t position);
    /// Destroys every element, last first; keeps the storage.
    void RemoveAll();
    /// For tables of owned pointers: deletes the objects (null ones skipped), then empties.
    void DeleteAll();
    /// An equal element under a live iterator first, else the first equal element; -1 if none.
    int32_t IndexOf(const T& value) const;
    /// Sets the count to exactly n, value-initialising new elements (0, false, empty).
    void SetSize(int32_t n);

private:
    void MoveElements(int32_t to, int32_t from, int32_t n)
    {
        std::memmove(static_cast<void*>(mData + to), static_cast<const void*>(mData + from),
                     static_cast<size_t>(n) * sizeof(T));
    }

    T* mData = nullptr;
};

// inlines

inline bool GTableIterator::Next()
{
    if (mState == cTableGone) return false;
    mState = cNormal;
    if (mReverse) {
        if (--mPosition < 0) {
            mPosition = -1;
            return false;
        }
    } else if (++mPosition >= mTable->mCount) {
        mPosition = mTable->mCount;
        return false;
    }
    return true;
}

template <class T>
inline GTable<T>::~GTable()
{
    if (mData) {
        RemoveAll();
        FreeStorage(mData, static_cast<uint32_t>(mCapacity * sizeof(T)));
    }
}

template <class T>
void GTable<T>::SetAllocation(int32_t n)
{
    if (mCapacity >= n) return;
    // Elements are relocatable, so the storage may move as bytes; large storage grows in place.
    mData = static_cast<T*>(GAllocator::GetInstance().Realloc(mData, static_cast<uint32_t>(mCapacity * sizeof(T)),
                                                              static_cast<uint32_t>(n * sizeof(T)),
                                                              static_cast<uint32_t>(mCount * sizeof(T))));
    mCapacity = n;
}

template <class T>
void GTable<T>::Grow()
{
    if (mCount == mCapacity) SetAllocation(mCapacity ? 2 * mCapacity : 2);
}

template <class T>
T* GTable<T>::Insert(int32_t position, const T& value)
{
    const int32_t count = mCount;
    if (position == count && count < mCapacity) {
        // Appending without growth moves nothing, so the value may be copied in place. The
        // members are read first: the element's store might alias them.
        T* slot = mData + count;
        GTableIterator* const iterators = mIterators;
        new (static_cast<void*>(slot)) T(value);
        mCount = count + 1;
        if (iterators) MoveIteratorsOnInsert(iterators, 1, position);
        return slot;
    }
    // Copy first: the value may be one of this table's elements, which growing would move.
    alignas(T) unsigned char copy[sizeof(T)];
    T* pending = new (copy) T(value);
    if (mCount == mCapacity) {
        try {
            Grow();
        } catch (...) {
            pending->~T();
            throw;
        }
    }
    MoveElements(position + 1, position, mCount - position);
    std::memcpy(static_cast<void*>(mData + position), copy, sizeof(T));  // relocate the copy
    ++mCount;
    FixIteratorsOnInsert(1, position);
    return mData + position;
}

template <class T>
void GTable<T>::AppendArray(const T* values, int32_t n)
{
    if (n <= 0) return;
    if (HasIterators()) {
        for (int32_t i = 0; i < n; ++i) Insert(mCount, values[i]);
        return;
    }
    if (mCapacity < mCount + n) {
        const int32_t doubled = 2 * mCapacity;
        SetAllocation(doubled > mCount + n ? doubled : mCount + n);
    }
    for (int32_t i = 0; i < n; ++i) {
        new (static_cast<void*>(mData + mCount)) T(values[i]);
        ++mCount;  // counted one by one, so a throwing copy leaves the table consistent
    }
}

template <class T>
void GTable<T>::AddUnique(const T& value)
{
    if (IndexOf(value) < 0) Insert(mCount, value);
}

template <class T>
void GTable<T>::Remove(int32_t position)
{
    mData[position].~T();
    const int32_t count = --mCount;
    if (position < count) MoveElements(position, position + 1, count - position);
    FixIteratorsOnRemove(1, position);
}

template <class T>
void GTable<T>::RemoveAll()
{
    const int32_t oldCount = mCount;
    while (mCount > 0) mData[--mCount].~T();
    if (oldCount) FixIteratorsOnRemove(oldCount, 0);
}

template <class T>
void GTable<T>::DeleteAll()
{
    static_assert(std::is_pointer<T>::value, "DeleteAll is for tables of owned pointers");
    while (mCount > 0) {
        delete mData[mCount - 1];
        --mCount;
        FixIteratorsOnRemove(1, mCount);
    }
}

template <class T>
int32_t GTable<T>::IndexOf(const T& value) const
{
    const int32_t live = FindUnderIterator([&](int32_t i) { return mData[i] == value; });
    if (live >= 0) return live;
    for (int32_t i = 0; i < mCount; ++i)
        if (mData[i] == value) return i;
    return -1;
}

template <class T>
void GTable<T>::SetSize(int32_t n)
{
    const int32_t oldCount = mCount;
    if (n > oldCount) {
        SetAllocation(n);
        for (; mCount < n; ++mCount) new (static_cast<void*>(mData + mCount)) T();
        FixIteratorsOnInsert(n - oldCount, oldCount);
    } else if (n < oldCount) {
        while (mCount > n) mData[--mCount].~T();
        FixIteratorsOnRemove(oldCount - n, n);
    }
}

#endif // FRAMEWORK_CORE_GTABLE_H
