/*
 * Keeps each link between a subject and an observer on both sides: attaching and detaching update
 * the subject's tables first, then the observer's list. Observers and their values sit in two
 * parallel tables, so each insertion or removal must touch both at the same index.
 */
#include "GSubject.h"

GSubject::~GSubject()
{
    while (mObservers.GetCount() > 0) Detach(mObservers[0]);
}

void GSubject::Attach(GObserver* observer, int32_t value)
{
    const int32_t at = mObservers.IndexOf(observer);
    if (at >= 0) {
        // An unchanged value keeps the observer's place among its equals.
        if (mValues[at] == value) {
            observer->AddSubject(this);
            return;
        }
        mObservers.Remove(at);
        mValues.Remove(at);
    }
    int32_t position = 0;
    while (position < mValues.GetCount() && mValues[position] >= value) ++position;
    mObservers.Insert(position, observer);
    mValues.Insert(position, value);
    observer->AddSubject(this);
}

void GSubject::Detach(GObserver* observer)
{
    const int32_t at = mObservers.IndexOf(observer);
    if (at >= 0) {
        mObservers.Remove(at);
        mValues.Remove(at);
    }
    observer->RemoveSubject(this);
}

bool GSubject::IsAttached(const GObserver* observer) const
{
    return mObservers.IndexOf(const_cast<GObserver*>(observer)) >= 0;
}

void GSubject::Notify()
{
    for (GTableIterator it(mObservers); it.Next();) mObservers[it.GetPosition()]->Update(this);
}

void GSubject::Notify(int32_t code)
{
    for (GTableIterator it(mObservers); it.Next();) mObservers[it.GetPosition()]->Update(this, code);
}

GObserver::~GObserver()
{
    while (mSubjects.GetCount() > 0) mSubjects[mSubjects.GetCount() - 1]->Detach(this);
}

void GObserver::Update(GSubject* subject, int32_t) { Update(subject); }
void GObserver::Update(GSubject*) {}

void GObserver::AddSubject(GSubject* subject) { mSubjects.AddUnique(subject); }

// Changes just this list and does not call Detach, which would call back here.
void GObserver::RemoveSubject(GSubject* subject)
{
    const int32_t at = mSubjects.IndexOf(subject);
    if (at >= 0) mSubjects.Remove(at);
}
