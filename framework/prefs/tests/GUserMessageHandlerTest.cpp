/*
 * Posts commands and error messages to the message handler, often from other threads, and checks
 * that they run when the idle signal is sent. Each command logs its run and its deletion, so one
 * list of lines shows order, ownership and loss. The handler subscribes to the idle signal when
 * something is queued and unsubscribes once the queue is empty; the tests check both sides of
 * that. The log is shared by all commands of a test and locked, since commands can run or be
 * deleted on different threads.
 */
#include "GUserMessageHandler.h"

#include "GEncodingTestSupport.h"
#include "GSignal.h"
#include "GUserMessage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

/// Shared by the commands of one test; commands may be made and posted on another thread.
struct GLog
{
    std::mutex mutex;
    std::vector<std::string> lines;
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mutex);
        lines.push_back(line);
    }
};

class GLogCommand : public GCommand
{
public:
    GLogCommand(GLog& log, std::string name, bool throws = false) : mLog(log), mName(std::move(name)), mThrows(throws) {}
    ~GLogCommand() override { mLog.Add("delete " + mName); }
    // Logs before it throws or posts, so a failing command still leaves its "run" line.
    void Execute() override
    {
        mLog.Add("run " + mName);
        if (mThrows) throw std::runtime_error(mName);
        // The follow-up comes from plain `Post`, which leaves `mThenPost` false, so the chain
        // stops after one extra command.
        if (mThenPost) GUserMessageHandler::GetInstance()->RegisterMessage(Post(mLog, mName + "+"));
    }
    // The result owns the command; registering it hands that ownership to the handler.
    static GAutoPtr<GCommand, GDeletePtr> Post(GLog& log, const std::string& name, bool throws = false)
    {
        return GAutoPtr<GCommand, GDeletePtr>(new GLogCommand(log, name, throws));
    }
    static GAutoPtr<GCommand, GDeletePtr> PostingAnother(GLog& log, const std::string& name)
    {
        auto* command = new GLogCommand(log, name);
        command->mThenPost = true;
        return GAutoPtr<GCommand, GDeletePtr>(command);
    }

private:
    GLog& mLog;
    std::string mName;
    bool mThrows;
    bool mThenPost = false;
};

class GUserMessageHandlerTest : public GEncodingTestBase
{
protected:
    void SetUp() override { GUserMessageHandler::Initialize(); }
    void TearDown() override
    {
        // Deletes commands that are still queued, and each of them writes to `mLog`. The log is a
        // member of the fixture and still exists at this point.
        GUserMessageHandler::Finalize();
        GSignalBase::Finalize();
        GUserMessage::SetInstance(nullptr);
        GEncodingTestBase::TearDown();
    }
    static GUserMessageHandler& Handler() { return *GUserMessageHandler::GetInstance(); }
    GLog mLog;
};

TEST_F(GUserMessageHandlerTest, CommandsFromAnotherThreadRunInPostingOrderOnTheIdleSignal)
{
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
    std::thread worker([&] {
        for (const char* name : {"1", "2", "3"}) Handler().RegisterMessage(GLogCommand::Post(mLog, name));
    });
    // After the join no other thread touches the log, so the test can read `lines` without the
    // lock.
    worker.join();
    EXPECT_TRUE(Handler().IsSubscribed(GBasicSignals::cIdle));
    // Posting only queues a command; nothing runs on the posting thread.
    EXPECT_TRUE(mLog.lines.empty());

    GBasicSignals::DevoteTimeToIdlers();
    // Each command is deleted before the next one runs, not at the end of the pass.
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"run 1", "delete 1", "run 2", "delete 2", "run 3", "delete 3"}));
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
}

TEST_F(GUserMessageHandlerTest, ACommandPostedWhileRunningRunsInTheSamePassAndLeavesNoSubscription)
{
    Handler().RegisterMessage(GLogCommand::PostingAnother(mLog, "a"));
    Handler().RegisterMessage(GLogCommand::Post(mLog, "b"));
    GBasicSignals::DevoteTimeToIdlers();
    // "a+" is queued while "b" is still waiting, so it runs after "b" but in the same pass.
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"run a", "delete a", "run b", "delete b", "run a+", "delete a+"}));
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));

    mLog.lines.clear();
    Handler().RegisterMessage(GLogCommand::PostingAnother(mLog, "c"));  // the queue empties before c posts
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"run c", "delete c", "run c+", "delete c+"}));
    // Posting "c+" to the emptied queue may subscribe the handler again in the middle of the pass;
    // no subscription may remain at the end.
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
}

TEST_F(GUserMessageHandlerTest, AThrowingCommandIsDeletedAndTheRestWaitForTheNextIdleSignal)
{
    Handler().RegisterMessage(GLogCommand::Post(mLog, "bad", true));
    Handler().RegisterMessage(GLogCommand::Post(mLog, "next"));
    // The exception leaves through the sender of the idle signal. The failed command is already
    // removed and deleted, so it is not run again, while "next" stays queued and keeps the
    // subscription.
    EXPECT_THROW(GBasicSignals::DevoteTimeToIdlers(), std::runtime_error);
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"run bad", "delete bad"}));
    EXPECT_TRUE(Handler().IsSubscribed(GBasicSignals::cIdle));

    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(mLog.lines.back(), "delete next");
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
}

TEST_F(GUserMessageHandlerTest, FinalizeDropsQueuedCommandsUnrunLastFirst)
{
    Handler().RegisterMessage(GLogCommand::Post(mLog, "1"));
    Handler().RegisterMessage(GLogCommand::Post(mLog, "2"));
    // Queued commands are deleted without a "run" line, the newest first.
    GUserMessageHandler::Finalize();
    EXPECT_EQ(GUserMessageHandler::GetInstance(), nullptr);
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"delete 2", "delete 1"}));
    GBasicSignals::DevoteTimeToIdlers();  // no signal keeps the deleted handler
    EXPECT_EQ(mLog.lines.size(), 2u);
    // Gives `TearDown` a handler to finalize again.
    GUserMessageHandler::Initialize();
}

/// Notes the error messages it is asked to show, with the thread that asked.
class GRecordingUserMessage : public GUserMessage
{
public:
    explicit GRecordingUserMessage(GLog& log) : mLog(log) {}
    void ShowErrorMessage(const GString& caption, const GString& text) const override
    {
        // The note about the thread is added only if the caller is not the thread that made this
        // object, here the test's own. The expected lines lack the note, so a message shown on the
        // worker would fail the comparison.
        mLog.Add(Text(caption.GetBuffer(GASCIIEncoding::GetInstance())) + ": " +
                 Text(text.GetBuffer(GASCIIEncoding::GetInstance())) +
                 (std::this_thread::get_id() == mShowingThread ? "" : " (on another thread)"));
    }

private:
    GLog& mLog;
    std::thread::id mShowingThread = std::this_thread::get_id();
};

TEST_F(GUserMessageHandlerTest, ErrorMessagesFromAnotherThreadAreShownInOrderOnTheNextIdleSignal)
{
    GUserMessage::SetInstance(new GRecordingUserMessage(mLog));
    std::thread worker([&] {
        for (const char* text : {"first", "second", "third"})
            Handler().RegisterErrorMessage(GString("Export"), GString(text));
    });
    worker.join();
    EXPECT_TRUE(mLog.lines.empty()) << "nothing is shown before the idle signal";
    GBasicSignals::DevoteTimeToIdlers();
    EXPECT_EQ(mLog.lines, std::vector<std::string>({"Export: first", "Export: second", "Export: third"}));
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
}

TEST_F(GUserMessageHandlerTest, EightThreadsPostingWhileIdleSignalsRunLoseNothing)
{
    constexpr int cThreads = 8;
    constexpr int cPosts = 200;
    // Atomic because the posting threads raise it while two loops read it. A thread counts itself
    // only after its last post, so 8 means that everything has been queued.
    std::atomic<int> done{0};
    std::vector<std::thread> posters;
    for (int t = 0; t < cThreads; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < cPosts; ++i)
                Handler().RegisterMessage(GLogCommand::Post(mLog, std::to_string(t) + "." + std::to_string(i)));
            ++done;
        });
    // A second sender of the idle signal, as a timer on another thread would be.
    std::thread idler([&] {
        while (done < cThreads) GBasicSignals::DevoteTimeToIdlers();
    });
    while (done < cThreads) GBasicSignals::DevoteTimeToIdlers();
    for (std::thread& poster : posters) poster.join();
    idler.join();
    // Runs what was queued after the last pass of either loop; without it the counts below could
    // fall short.
    GBasicSignals::DevoteTimeToIdlers();

    size_t runs = 0;
    // Adds 1 for each line that starts with "run ". 8 threads with 200 posts each make 1600 runs,
    // and with one deletion per command the log has 3200 lines.
    for (const std::string& line : mLog.lines) runs += line.compare(0, 4, "run ") == 0;
    EXPECT_EQ(runs, size_t(cThreads * cPosts));
    EXPECT_EQ(mLog.lines.size(), size_t(2 * cThreads * cPosts)) << "every command run once and deleted";
    EXPECT_FALSE(Handler().IsSubscribed(GBasicSignals::cIdle));
}

} // namespace
