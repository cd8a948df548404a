/*
 * Checks observer lists in which a subject calls its attached observers and either side may vanish
 * first. Small observers append to a string as they are called, so a single comparison proves who
 * was notified, how often and in what order. The first three tests use the plain subject, the last
 * the templated one that passes a code and a value.
 */
#include "GSubject.h"
#include "GSubjectT.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

class Subject : public GSubject
{
public:
    using GSubject::Notify;
};

// Records its name; overrides only the one-argument Update, so coded notifications reach it
// through the default two-argument form.
class Named : public GObserver
{
public:
    Named(std::string* log, char name) : mLog(log), mName(name) {}
    void Update(GSubject*) override
    {
        *mLog += mName;
        // Runs after the letter is logged, so an action that detaches this observer still leaves
        // its letter in the log.
        if (mAction) mAction();
    }
    std::function<void()> mAction;

private:
    std::string* mLog;
    char mName;
};

TEST(GSubjectTest, OrderFollowsAttachValueThenAttachOrder)
{
    std::string log;
    Subject subject;
    Named a(&log, 'A'), b(&log, 'B'), c(&log, 'C');
    subject.Attach(&a, 0);
    subject.Attach(&b, 5);
    subject.Attach(&c, 0);
    subject.Notify(11);
    EXPECT_EQ(log, "BAC");
    // Attaching again with a new value moves A from behind B to the front; the repeat adds no
    // second entry, so the count stays 3.
    subject.Attach(&a, 9);
    subject.Attach(&a, 9);
    log.clear();
    subject.Notify();
    EXPECT_EQ(log, "ABC");
    EXPECT_EQ(subject.GetNumObservers(), 3);
}

TEST(GSubjectTest, DetachDuringNotificationAndDestructionOnEitherSide)
{
    std::string log;
    auto subject = std::make_unique<Subject>();
    Named a(&log, 'A'), c(&log, 'C');
    auto b = std::make_unique<Named>(&log, 'B');
    subject->Attach(&a);
    subject->Attach(b.get());
    subject->Attach(&c);
    // A leaves the list from inside its own Update, yet B and C must still be reached in the same
    // pass.
    a.mAction = [&] { subject->Detach(&a); };
    subject->Notify();
    EXPECT_EQ(log, "ABC");
    EXPECT_FALSE(subject->IsAttached(&a));

    b.reset();  // an observer destroyed leaves its subjects
    log.clear();
    subject->Notify();
    EXPECT_EQ(log, "C");

    Subject other;
    other.Attach(&c);
    subject.reset();  // a subject destroyed leaves its observers; c still follows the other
    log.clear();
    other.Notify();
    EXPECT_EQ(log, "C");
}

TEST(GSubjectTest, CopiesStartWithoutPartners)
{
    std::string log;
    Named a(&log, 'A');
    // Outlives the subject assigned to it, so the later Notify would reach A if assignment had
    // taken over the observer list.
    auto copy = std::make_unique<Subject>();
    {
        Subject subject;
        subject.Attach(&a);
        *copy = subject;
        Subject copied(subject);
        copied.Notify();
        EXPECT_EQ(copied.GetNumObservers(), 0);
    }
    copy->Notify();
    EXPECT_EQ(log, "");
    auto observerCopy = std::make_unique<Named>(a);
    Subject later;
    later.Attach(observerCopy.get());
    observerCopy.reset();  // no dangling entry left behind
    later.Notify();
    EXPECT_EQ(later.GetNumObservers(), 0);
}

class PathSubject : public GSubjectT<std::string>
{
public:
    using GSubjectT<std::string>::Notify;
    using GSubjectT<std::string>::Resume;
    using GSubjectT<std::string>::Suspend;
};

class PathObserver : public GObserverT<std::string>
{
public:
    void Update(GSubjectT<std::string>*, int32_t code, const std::string& value) override
    {
        seen += value + std::to_string(code);
    }
    std::string seen;
};

TEST(GSubjectTTest, SuspendedNotificationsAreDropped)
{
    PathSubject subject;
    PathObserver a, b;
    subject.Attach(&a);
    subject.Attach(&b);
    subject.Attach(&a);
    EXPECT_EQ(subject.GetNumObservers(), 2);
    // A notification sent while suspended is lost, not queued: had it been kept, each observer
    // would hold "x1y2" instead of "y2".
    subject.Suspend();
    subject.Notify(1, "x");
    subject.Resume();
    subject.Notify(2, "y");
    EXPECT_EQ(a.seen, "y2");
    EXPECT_EQ(b.seen, "y2");
    {
        PathObserver gone;
        subject.Attach(&gone);
    }
    EXPECT_EQ(subject.GetNumObservers(), 2);
}

} // namespace
