// framework/core/GAutoPtr.h - owning pointer holders whose ownership moves with assignment.
#ifndef FRAMEWORK_CORE_GAUTOPTR_H
#define FRAMEWORK_CORE_GAUTOPTR_H

/// Deletes one object (through its virtual destructor where T is polymorphic).
struct GDeletePtr
{
    template <class T> static void Delete(T* p) { delete p; }
};

/// An owner flag and a pointer; deletes only what it owns. Assigning from another holder moves
/// ownership: the source keeps its pointer but no longer owns it.
template <class T, class Deleter = GDeletePtr>
class GAutoPtr
{
public:
    explicit GAutoPtr(T* p = nullptr, bool owner = true) : mOwner(owner && p), mPointer(p) {}
    GAutoPtr(GAutoPtr& other) : mOwner(other.mOwner), mPointer(other.mPointer) { other.mOwner = false; }
    ~GAutoPtr()
    {
        if (mOwner && mPointer) Deleter::Delete(mPointer);
    }

    GAutoPtr& operator=(GAutoPtr& other)
    {
        if (mPointer != other.mPointer) {
            if (mOwner && mPointer) Deleter::Delete(mPointer);
            mOwner = other.mOwner;
        } else {
            mOwner = mOwner || other.mOwner;  // the same object: owned if either owned it
        }
        if (mOwner) other.mOwner = false;
        mPointer = other.mPointer;
        return *this;
    }

    T* Get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    T& operator*() const { return *mPointer; }
    bool IsOwner() const { return mOwner; }
    /// Gives up ownership and returns the pointer.
    T* Release()
    {
        mOwner = false;
        return mPointer;
    }

private:
    bool mOwner;
    T* mPointer;
};

/// GAutoPtr for arrays: deletes with array delete when owned.
template <class T>
class GAutoArrayPtr
{
public:
    explicit GAutoArrayPtr(T* p = nullptr, bool owner = true) : mOwner(owner && p), mArray(p) {}
    GAutoArrayPtr(GAutoArrayPtr& other) : mOwner(other.mOwner), mArray(other.mArray) { other.mOwner = false; }
    ~GAutoArrayPtr()
    {
        if (mOwner && mArray) delete[] mArray;
    }

    GAutoArrayPtr& operator=(GAutoArrayPtr& other)
    {
        if (mArray != other.mArray) {
            if (mOwner && mArray) delete[] mArray;
            mOwner = other.mOwner;
        } else {
            mOwner = mOwner || other.mOwner;
        }
        if (mOwner) other.mOwner = false;
        mArray = other.mArray;
        return *this;
    }

    T* Get() const { return mArray; }
    T& operator[](int i) const { return mArray[i]; }
    bool IsOwner() const { return mOwner; }

private:
    bool mOwner;
    T* mArray;
};

#endif // FRAMEWORK_CORE_GAUTOPTR_H
