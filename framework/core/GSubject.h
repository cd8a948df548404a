// framework/core/GSubject.h - object-to-object notification: subjects and their observers.
#ifndef FRAMEWORK_CORE_GSUBJECT_H
#define FRAMEWORK_CORE_GSUBJECT_H

#include "GTable.h"

#include <cstdint>

class GObserver;

/// Notifies its attached observers, highest attach value first, equal values in attach order.
/// Both sides list each other, so either may be destroyed first. No locks: one thread.
/// A copy starts without observers (an assigned subject keeps its own): observers list the
/// subjects they are attached to, and a copy they do not know would outlive them unnoticed.
class GSubject
{
public:
    GSubject() = default;
    GSubject(const GSubject&) {}
    GSubject& operator=(const GSubject&) { return *this; }
    virtual ~GSubject();

    /// Attaches, or moves the observer to its place for a new value.
    virtual void Attach(GObserver* observer, int32_t value = 0);
    /// Detaches; the observer drops this subject even when it was not attached.
    virtual void Detach(GObserver* observer);
    bool IsAttached(const GObserver* observer) const;
    int32_t GetNumObservers() const { return mObservers.GetCount(); }

protected:
    /// Observers may attach and detach during a notification: one detached before its turn is
    /// not called, none twice, one attached after the current position is called.
    void Notify();
    void Notify(int32_t code);

private:
    GTable<GObserver*> mObservers;
    GTable<int32_t> mValues;
};

/// Receives the notifications of the subjects it is attached to.
class GObserver
{
public:
    GObserver() = default;
    /// A copy starts attached to nothing, for the same reason as a copied subject.
    GObserver(const GObserver&) {}
    GObserver& operator=(const GObserver&) { return *this; }
    virtual ~GObserver();

    /// By default forwards to Update(subject), so overriding that one form gets coded ones too.
    virtual void Update(GSubject* subject, int32_t code);
    virtual void Update(GSubject* subject);

private:
    friend class GSubject;
    void AddSubject(GSubject* subject);
    void RemoveSubject(GSubject* subject);

    GTable<GSubject*> mSubjects;
};

#endif // FRAMEWORK_CORE_GSUBJECT_H
