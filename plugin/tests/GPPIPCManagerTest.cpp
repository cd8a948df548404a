// The channel manager of this process. Its directories have fixed names shared by every process
// on the machine, so these tests live with the stand-in tests in one executable that runs them in
// sequence.
#include "GPPIPCManager.h"

#include "GException.h"
#include "GPPIPCMessageQueue.h"
#include "GPPIPCReceiver.h"
#include "GPluginTestSupport.h"
#include "GProcessInfo.h"
#include "GSessionInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class GPPIPCManagerTest : public GChannelTestBase
{
protected:
    GPPIPCManager& Manager() { return *GPPIPCManager::GetInstance(); }
    int32_t mSelf = static_cast<int32_t>(GetCurrentProcessId());
    int32_t mSession = GSessionInfo::GetInstance()->GetCurrentSessionID();
};

class RecordingReceiver : public GPPIPCReceiver
{
public:
    void ReceiveMessage(const GIPCMessage& message) override
    {
        const GBuffer& data = message.GetRawMessageData();
        mTexts.push_back(std::to_string(message.GetMessageID()) + ":" +
                         std::string(reinterpret_cast<const char*>(data.GetPtr()), data.GetLength()));
    }
    std::vector<std::string> mTexts;
};

/// A process ID that no running process has.
int32_t NotRunningProcessID()
{
    int32_t id = 0x3FFFFFF0;
    while (GProcessInfo::GetInstance()->IsProcessRunning(id)) --id;
    return id;
}

} // namespace

TEST_F(GPPIPCManagerTest, TheFirstReceiverRegistersTheProcessAndTheLastRemovesIt)
{
    GPPIPCMessageQueueMgr directory(false, 0);
    EXPECT_EQ(GPPIPCManager::cNotRegistered, Manager().GetListeningState(mSelf));
    {
        RecordingReceiver receiver;
        receiver.Register(145);
        receiver.Register(146);
        EXPECT_NE(0, Manager().GetSessionChannelID());
        EXPECT_EQ(Manager().HasGlobalDirectory(), Manager().GetGlobalChannelID() != 0);
        EXPECT_TRUE(directory.IsRegistered(mSelf));
        int32_t session = 99;
        GTable<int32_t> channels;
        directory.GetRegistered(mSelf, session, channels);
        EXPECT_EQ(1, channels.GetCount()) << "a second receiver registers nothing more";
        EXPECT_EQ(GPPIPCManager::cListening, Manager().GetListeningState(mSelf));
        receiver.Unregister(145);
        EXPECT_TRUE(directory.IsRegistered(mSelf));
    }
    EXPECT_FALSE(directory.IsRegistered(mSelf));
    EXPECT_EQ(0, Manager().GetSessionChannelID());
    EXPECT_EQ(0, Manager().GetGlobalChannelID());
    EXPECT_EQ(GPPIPCManager::cNotRegistered, Manager().GetListeningState(mSelf));

    // The directories closed with the last receiver open again for the next one.
    RecordingReceiver again;
    again.Register(145);
    EXPECT_TRUE(directory.IsRegistered(mSelf));
}

TEST_F(GPPIPCManagerTest, AProcessThatExitedIsRegisteredButNotListening)
{
    GPPIPCMessageQueueMgr directory(false, 0);
    const int32_t gone = NotRunningProcessID();
    ASSERT_NE(0, directory.Register(gone));
    EXPECT_EQ(GPPIPCManager::cNotListening, Manager().GetListeningState(gone));
    EXPECT_EQ(40152, ExceptionIDOf([&] { Manager().WaitTillListening(gone); }));
}

// A receiver reads its queue while the delivery flag is up, and once more after it went down,
// since a second sender may still wait for its message then; later messages wait for the next flag.
TEST_F(GPPIPCManagerTest, ReceivingFollowsTheDeliveryFlag)
{
    RecordingReceiver receiver;
    receiver.Register(145);
    const int32_t channel = Manager().GetSessionChannelID();
    GPPIPCMessageQueueMgr directory(false, 0);
    bool created = false;
    GPPIPCMessageQueue queue(mSession, mSelf, channel, created);
    ASSERT_TRUE(queue.TryToAddRawMessage(77, 145, GBuffer("one")));
    ASSERT_TRUE(queue.TryToAddRawMessage(77, 146, GBuffer("no receiver")));
    Manager().ForceProcessPendingMessages();
    EXPECT_TRUE(receiver.mTexts.empty()) << "read without the flag";

    directory.SetBusy(mSelf, channel, true);
    Manager().ForceProcessPendingMessages();
    EXPECT_EQ((std::vector<std::string>{"145:one"}), receiver.mTexts);

    directory.SetBusy(mSelf, channel, false);
    ASSERT_TRUE(queue.TryToAddRawMessage(78, 145, GBuffer("two")));
    Manager().ForceProcessPendingMessages();
    EXPECT_EQ((std::vector<std::string>{"145:one", "145:two"}), receiver.mTexts);

    ASSERT_TRUE(queue.TryToAddRawMessage(78, 145, GBuffer("three")));
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(2u, receiver.mTexts.size());
    EXPECT_TRUE(queue.ContainsRawMessage(145, GBuffer("three")));
}

// The sender's own thread cannot poll while it waits: the message is not taken, Send says so,
// and nothing of the delivery stays behind.
TEST_F(GPPIPCManagerTest, AMessageNoOneTakesIsReportedAndLeavesNothing)
{
    RecordingReceiver receiver;
    receiver.Register(145);
    const int32_t channel = Manager().GetSessionChannelID();
    EXPECT_FALSE(Manager().Send(mSelf, 145, GBuffer("job")));
    GBuffer mapping("HarShD");
    mapping += GPPIPCMessageQueue::ConvertToMemoryID(mSelf, channel);
    EXPECT_FALSE(PWin32SharedMemory::Exists(GSessionInfo::GetInstance()->GetObjectNamePrefix(mSession), mapping));
    GPPIPCMessageQueueMgr directory(false, 0);
    EXPECT_FALSE(directory.IsBusy(mSelf, channel));
    Manager().ForceProcessPendingMessages();
    EXPECT_TRUE(receiver.mTexts.empty());

    EXPECT_FALSE(Manager().Send(NotRunningProcessID() - 1, 145, GBuffer("job"))) << "not registered";
}

TEST_F(GPPIPCManagerTest, APayloadAboveTheQueueLimitThrows40153)
{
    RecordingReceiver receiver;
    receiver.Register(145);
    GBuffer big;
    for (int32_t i = 0; i < 32741; ++i) big += static_cast<unsigned char>('x');
    EXPECT_EQ(40153, ExceptionIDOf([&] { Manager().Send(mSelf, 145, big); }));
    GPPIPCMessageQueueMgr directory(false, 0);
    EXPECT_TRUE(directory.IsRegistered(mSelf)) << "a refused size marks no process as corrupted";
}

TEST_F(GPPIPCManagerTest, ABroadcastReachesTheListeningPrinterProcessor)
{
    GStandIn standIn;
    const std::string job = "#BEGINDICT\r\n\"UserName\" \"u\"\r\n\"JobPath\" \"C:\\\\b.pdf\"\r\n\"PrinterName\" \"P\"\r\n"
                            "\"PortName\" \"10987\"\r\n\"CopyCount\" \"" + std::to_string(mSelf) + "\"\r\n#ENDDICT\r\n";
    Manager().Broadcast(145, GBuffer(job.c_str()));
    EXPECT_EQ(job, standIn.WaitForFile("job-1.txt", job));
}

// A message that does not fit the receiver's queue is not taken yet: it waits with the sender and
// goes out with the next poll once the queue has room.
TEST_F(GPPIPCManagerTest, AMessageForAFullQueueIsSentAgainLater)
{
    GStandIn standIn;
    // Session 0's objects are the global ones, so the sender may reach either channel: both are
    // filled.
    bool created = false;
    GPPIPCMessageQueue queue(standIn.GetSession(), standIn.GetProcessID(), standIn.GetSessionChannelID(), created);
    GPPIPCMessageQueue global(-1, standIn.GetProcessID(), standIn.GetGlobalChannelID(), created);
    GBuffer filler;
    for (int32_t i = 0; i < 32740; ++i) filler += static_cast<unsigned char>('f');
    ASSERT_TRUE(queue.TryToAddRawMessage(999, filler));
    ASSERT_TRUE(standIn.GetGlobalChannelID() == 0 || global.TryToAddRawMessage(999, filler));

    const std::string job = "#BEGINDICT\r\n\"UserName\" \"u\"\r\n\"JobPath\" \"C:\\\\c.pdf\"\r\n\"PrinterName\" \"P\"\r\n"
                            "\"PortName\" \"10987\"\r\n\"CopyCount\" \"" + std::to_string(mSelf + 1) + "\"\r\n#ENDDICT\r\n";
    EXPECT_FALSE(Manager().Send(standIn.GetProcessID(), 145, GBuffer(job.c_str())));
    EXPECT_FALSE(standIn.HasFile("job-1.txt"));

    GTable<GSmartPtr<GIPCMessage>> taken;
    queue.ReadPendingMessages(taken);  // room again
    global.ReadPendingMessages(taken);
    Manager().ForceProcessPendingMessages();
    EXPECT_EQ(job, standIn.WaitForFile("job-1.txt", job));
}
