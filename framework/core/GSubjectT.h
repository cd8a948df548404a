// framework/core/GSubjectT.h - typed subjects that pass a value with each notification.
#ifndef FRAMEWORK_CORE_GSUBJECTT_H
#define FRAMEWORK_CORE_GSUBJECTT_H

#include "GTable.h"

#include <cstdint>

template <class T> class GSubjectT;

/// Receives a typed subject's notifications; detaches from its subjects when destroyed.
/// A copy starts attached to nothing.
template <class T>
class GObserverT
{
public:
    GObserverT() = default;
    GObserverT(const GObserverT&) {}
    GObserverT& operator=(const GObserverT&) { return *this; }
    virtual ~GObserverT()
    {
        while (mSubjects.GetCount() > 0) mSubjects[mSubjects.GetCount() - 1]->Detach(this);
    }

    virtual void Update(GSubjectT<T>* subject, int32_t code, const T& value) {}
    virtual void Update(GSubjectT<T>* subject, const T& value) {}

private:
    friend class GSubjectT<T>;
    GTable<GSubjectT<T>*> mSubjects;
};

/// Notifies its observers in attach order with a value; notifications made while suspended are
/// dropped. A copy starts without observers but keeps the suspension count.
template <class T>
class GSubjectT
{
public:
    GSubjectT() = default;
    GSubjectT(const GSubjectT& other) : mSuspended(other.mSuspended) {}
    GSubjectT& operator=(const GSubjectT& other)
    {
        mSuspended = other.mSuspended;
        return *this;
    }
    virtual ~GSubjectT()
    {
        while (mObservers.GetCount() > 0) Detach(mObservers[0]);
    }

    virtual void Attach(GObserverT<T>* observer)
    {
        mObservers.AddUnique(observer);
        observer->mSubjects.AddUnique(this);
    }
    virtual void Detach(GObserverT<T>* observer)
    {
        const int32_t at = mObservers.IndexOf(observer);
        if (at >= 0) mObservers.Remove(at);
        const int32_t listed = observer->mSubjects.IndexOf(this);
        if (listed >= 0) observer->mSubjects.Remove(listed);
    }
    bool IsAttached(const GObserverT<T>* observer) const
    {
        return mObservers.IndexOf(const_cast<GObserverT<T>*>(observer)) >= 0;
    }
    int32_t GetNumObservers() const { return mObservers.GetCount(); }

protected:
    void Notify(int32_t code, const T& value)
    {
        if (mSuspended != 0) return;
        for (GTableIterator it(mObservers); it.Next();) mObservers[it.GetPosition()]->Update(this, code, value);
    }
    void Notify(const T& value)
    {
        if (mSuspended != 0) return;
        for (GTableIterator it(mObservers); it.Next();) mObservers[it.GetPosition()]->Update(this, value);
    }
    void Suspend() { ++mSuspended; }
    void Resume() { --mSuspended; }

private:
    GTable<GObserverT<T>*> mObservers;
    int32_t mSuspended = 0;
};

#endif // FRAMEWORK_CORE_GSUBJECTT_H
