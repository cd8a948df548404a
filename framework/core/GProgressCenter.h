// framework/core/GProgressCenter.h - the process-wide receiver of progress and cancelling.
#ifndef FRAMEWORK_CORE_GPROGRESSCENTER_H
#define FRAMEWORK_CORE_GPROGRESSCENTER_H

#include "GThreadLocalTable.h"

#include <atomic>

class GProgressor;

/// Turns nested, weighted sub-tasks (GProgress scopes) into the state of one display, the
/// progressor it owns. One centre is installed for the process; it is deleted only through
/// SetInstance.
class GProgressCenter
{
public:
    GProgressCenter(const GProgressCenter&) = delete;
    GProgressCenter& operator=(const GProgressCenter&) = delete;
    /// The installed centre, or null.
    static GProgressCenter* GetInstance() { return sTheProgressCenter; }
    /// Deletes the installed centre, then installs the given one (or none). Not synchronised:
    /// done at start-up.
    static void SetInstance(GProgressCenter* center);

    /// Opens a sub-task covering `weight` of its parent's range.
    virtual void Start(double weight) = 0;
    /// Closes the calling thread's innermost sub-task.
    virtual void Stop() = 0;
    /// Deletes the held progressor and takes ownership of the given one (may be null; must not
    /// be the one held).
    virtual void SetProgressor(GProgressor* progressor);
    /// Resets the progressor's value to -1, when there is a progressor.
    virtual void Reset();
    /// Throws GAbortException when the user has cancelled.
    virtual void ThrowIfAborted() = 0;

protected:
    GProgressCenter() = default;
    /// Deletes the progressor.
    virtual ~GProgressCenter();

    GProgressor* mProgressor = nullptr;

private:
    static GProgressCenter* sTheProgressCenter;
};

/// Keeps one stack of open sub-tasks per thread. A thread's progress is the weighted sum of its
/// own stack; every thread's Stop sets the shared progressor, which only ever rises.
class GDefaultProgressCenter : public GProgressCenter
{
public:
    GDefaultProgressCenter() = default;

    /// ThrowIfAborted, then pushes {weight, done 0} on the calling thread's stack.
    void Start(double weight) override;
    /// Pops the innermost sub-task, credits its weight to the parent, and raises the
    /// progressor to the total times its maximum. Each Stop must match a Start of the thread.
    void Stop() override;
    /// When aborted: clears the flag and throws GAbortException. Exactly one caller throws per
    /// abort, whichever thread starts next.
    void ThrowIfAborted() override;
    /// The calling thread's fraction done: weight_0 × (done_0 + weight_1 × (done_1 + ...));
    /// 1 without open sub-tasks.
    virtual double GetTotalProgress();

    /// Marks the centre cancelled, from whatever offers cancelling; the next Start on any
    /// thread throws.
    void Abort() { mAborted = true; }

protected:
    ~GDefaultProgressCenter() override = default;

    /// Pops the innermost entry and adds its weight to its parent's done (at most 1); releases
    /// the thread's stack once it is empty. Does nothing on a thread without open sub-tasks.
    void UpdateStackOnStop();

private:
    struct Entry
    {
        double weight;
        double done;  ///< the fraction of this sub-task that its finished sub-tasks cover
    };

    GThreadLocalTable<Entry> mStacks;
    std::atomic<bool> mAborted{false};
};

/// Accepts everything and reports nothing; never aborted.
class GDummyProgressCenter : public GProgressCenter
{
public:
    GDummyProgressCenter() = default;

    void Start(double) override {}
    void Stop() override {}
    void ThrowIfAborted() override {}

protected:
    ~GDummyProgressCenter() override = default;
};

#endif // FRAMEWORK_CORE_GPROGRESSCENTER_H
