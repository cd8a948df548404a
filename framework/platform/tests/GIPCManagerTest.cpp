#include "GIPCManager.h"
#include "GIPCMessageQueueMgr.h"
#include "GIPCReceiver.h"
#include "GIPCTestSupport.h"
#include "GSharedMemoryTestSupport.h"
#include "GSignal.h"
#include "PSystem.h"
#include "win32/PWin32SharedMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

/// What a receiver got: (sender, message ID, data).
struct Received
{
    int32_t sender;
    int32_t messageID;
    std::vector<unsigned char> data;
};

class GCollector : public GIPCReceiver
{
public:
    void ReceiveMessage(const GIPCMessage& message) override
    {
        mReceived.push_back({message.GetSenderProcessID(), message.GetMessageID(), ToBytes(message.GetRawMessageData())});
        if (mOnReceive) mOnReceive();
    }

    /// The messages of that ID from that sender.
    std::vector<Received> From(int32_t sender, int32_t messageID) const
    {
        std::vector<Received> out;
        for (const Received& r : mReceived)
            if (r.sender == sender && r.messageID == messageID) out.push_back(r);
        return out;
    }

    std::vector<Received> mReceived;
    std::function<void()> mOnReceive;
};

/// The manager made and deleted for each test, a gate block that steers the helper program
/// (0: wait, 1: listen and poll, 2: listen without polling) and the registry read raw.
class GIPCManagerTest : public GIPCTestBase
{
protected:
    void SetUp() override
    {
        GIPCManager::Initialize();
        mGateName = UniqueShmID("Gate");
        bool created = false;
        mGate = std::make_unique<GSharedMemory>(GBuffer("Global\\"), GBuffer(mGateName.c_str()), 8, created);
    }
    void TearDown() override
    {
        mGate.reset();
        GIPCManager::Finalize();
    }

    GIPCManager& Manager() { return GIPCManager::GetInstance(); }

    void SetGate(int32_t state)
    {
        mGate->SetPosition(0);
        mGate->Write(state);
    }

    std::unique_ptr<GIPCHelper> StartListener() { return std::make_unique<GIPCHelper>(std::vector<std::string>{"listen", "Global/", mGateName}); }

    /// Runs the repeater signal until the condition holds; false after about a minute.
    static bool PollUntil(const std::function<bool()>& condition)
    {
        for (int i = 0; i < 6000; ++i) {
            GBasicSignals::DevoteTimeToRepeaters();
            if (condition()) return true;
            PSystem::MilliSleep(10);
        }
        return false;
    }

    /// The registration IDs of a process in the channel's registry, and their session.
    static std::vector<int32_t> RegistrationsOf(int32_t processID, int32_t* session = nullptr)
    {
        GIPCMessageQueueMgr registry;
        int32_t found = -2;
        GTable<int32_t> ids;
        registry.GetRegistered(processID, found, ids);
        if (session) *session = found;
        std::vector<int32_t> out;
        for (int32_t i = 0; i < ids.GetCount(); ++i) out.push_back(ids[i]);
        return out;
    }

    static bool QueueExists(int32_t session, int32_t processID, int32_t registrationID)
    {
        GBuffer name("HarShD");
        name += GIPCMessageQueue::ConvertToMemoryID(processID, registrationID);
        return PWin32SharedMemory::Exists(SessionPrefix(session), name);
    }

    std::string mGateName;
    std::unique_ptr<GSharedMemory> mGate;
};

GBuffer AllByteValues()
{
    GBuffer data;
    for (int i = 0; i < 256; ++i) data += static_cast<unsigned char>(255 - i);
    return data;
}

TEST_F(GIPCManagerTest, RoundTripWithTheHelper)
{
    GCollector collector;
    collector.Register(78);
    SetGate(1);
    auto helper = StartListener();
    Manager().WaitTillListening(helper->GetProcessID());
    EXPECT_EQ(GIPCManager::cListening, Manager().GetListeningState(helper->GetProcessID()));

    const GBuffer data = AllByteValues();
    Manager().SendRaw(helper->GetProcessID(), 77, data);
    ASSERT_TRUE(PollUntil([&] { return !collector.From(helper->GetProcessID(), 78).empty(); }));
    const auto answers = collector.From(helper->GetProcessID(), 78);
    ASSERT_EQ(1u, answers.size());
    EXPECT_EQ(ToBytes(data), answers[0].data);

    // An empty message comes back empty.
    Manager().Send(helper->GetProcessID(), 77);
    ASSERT_TRUE(PollUntil([&] { return collector.From(helper->GetProcessID(), 78).size() == 2; }));
    EXPECT_TRUE(collector.From(helper->GetProcessID(), 78)[1].data.empty());

    Manager().Send(helper->GetProcessID(), 80);
    EXPECT_EQ(0u, helper->Finish());
    EXPECT_EQ(GIPCManager::cNotRegistered, Manager().GetListeningState(helper->GetProcessID()));
}

TEST_F(GIPCManagerTest, ListeningStateFollowsTheHelper)
{
    auto helper = StartListener();
    const int32_t pid = helper->GetProcessID();
    EXPECT_EQ(GIPCManager::cNotRegistered, Manager().GetListeningState(pid));  // waits at its gate
    SetGate(2);
    Manager().WaitTillListening(pid);
    EXPECT_EQ(GIPCManager::cListening, Manager().GetListeningState(pid));
    int32_t session = -2;
    const std::vector<int32_t> ids = RegistrationsOf(pid, &session);
    ASSERT_EQ(1u, ids.size());
    EXPECT_EQ(GSessionInfo::GetInstance()->GetCurrentSessionID(), session);
    EXPECT_TRUE(QueueExists(session, pid, ids[0]));

    helper->Kill();
    EXPECT_EQ(GIPCManager::cNotListening, Manager().GetListeningState(pid));  // its entry outlives it
    EXPECT_EQ(ids, RegistrationsOf(pid));

    // Its queue went with it: sending fails, and the failing process loses its entries.
    EXPECT_EQ(2450, ExceptionIDOf([&] { Manager().Send(pid, 77); }));
    EXPECT_TRUE(RegistrationsOf(pid).empty());
    EXPECT_EQ(GIPCManager::cNotRegistered, Manager().GetListeningState(pid));
}

TEST_F(GIPCManagerTest, WaitingForAProcessThatEndsUnregistered)
{
    GIPCHelper helper({"listen", "Global/"});  // wrong arguments: ends at once
    EXPECT_EQ(40152, ExceptionIDOf([&] { Manager().WaitTillListening(helper.GetProcessID()); }));
    EXPECT_EQ(10u, helper.Finish());
}

TEST_F(GIPCManagerTest, FullQueueDelaysTheNextSendUntilTheHelperReads)
{
    GCollector collector;
    collector.Register(78);
    SetGate(2);
    auto helper = StartListener();
    const int32_t pid = helper->GetProcessID();
    Manager().WaitTillListening(pid);
    int32_t session = -2;
    const std::vector<int32_t> ids = RegistrationsOf(pid, &session);
    ASSERT_EQ(1u, ids.size());
    GRawBlock queue(SessionPrefix(session), GIPCMessageQueue::ConvertToMemoryID(pid, ids[0]));

    GBuffer largest;
    largest.SetLength(GIPCMessageQueue::cMaxDataLength);
    for (int32_t i = 0; i < largest.GetLength(); ++i) largest[i] = static_cast<unsigned char>(i * 7);
    Manager().SendRaw(pid, 77, largest);
    EXPECT_EQ((std::vector<int32_t>{1, 32768, 1, 32752, ThisProcessID(), 77, 32740}), queue.Words(0, 7));
    Manager().SendRaw(pid, 77, GBuffer("second"));  // does not fit: kept, no error
    EXPECT_EQ(32768, queue.Word(4));
    GBasicSignals::DevoteTimeToRepeaters();  // still full
    EXPECT_EQ(32768, queue.Word(4));

    GBuffer tooLarge;
    tooLarge.SetLength(GIPCMessageQueue::cMaxDataLength + 1);
    EXPECT_EQ(40153, ExceptionIDOf([&] { Manager().SendRaw(pid, 77, tooLarge); }));
    EXPECT_EQ(ids, RegistrationsOf(pid));  // too large is no fault of the target

    SetGate(1);  // the helper reads its queue; the next repeater signal here resends
    ASSERT_TRUE(PollUntil([&] { return collector.From(pid, 78).size() == 2; }));
    const auto answers = collector.From(pid, 78);
    EXPECT_EQ(ToBytes(largest), answers[0].data);
    EXPECT_EQ(ToBytes(GBuffer("second")), answers[1].data);

    Manager().Send(pid, 80);
    EXPECT_EQ(0u, helper->Finish());
}

TEST_F(GIPCManagerTest, BroadcastReachesEveryListenerDespiteAFailingOne)
{
    GCollector collector;
    collector.Register(77);
    collector.Register(78);
    SetGate(1);
    auto helper = StartListener();
    Manager().WaitTillListening(helper->GetProcessID());
    // A registration without a queue fails, is skipped and removed.
    GIPCMessageQueueMgr registry;
    const int32_t dead = 0x7D000000 + (ThisProcessID() & 0xFFFF);
    ASSERT_NE(0, registry.Register(dead));
    const GBuffer data("to all");
    Manager().BroadcastRaw(77, data);
    EXPECT_TRUE(RegistrationsOf(dead).empty());
    ASSERT_TRUE(PollUntil([&] {
        return !collector.From(helper->GetProcessID(), 78).empty() && !collector.From(ThisProcessID(), 77).empty();
    }));
    EXPECT_EQ(ToBytes(data), collector.From(helper->GetProcessID(), 78)[0].data);
    EXPECT_EQ(ToBytes(data), collector.From(ThisProcessID(), 77)[0].data);
    Manager().Send(helper->GetProcessID(), 80);
    EXPECT_EQ(0u, helper->Finish());
}

TEST_F(GIPCManagerTest, CreatorsStartingAtOnceAllFindAWrittenHeader)
{
    const int32_t process = 0x7E000000 + (ThisProcessID() & 0xFFFF);
    const int32_t registration = UniqueRegistrationID();
    const std::vector<std::string> arguments{"race", std::to_string(process), std::to_string(registration), "Global/",
                                             mGateName};
    std::vector<std::unique_ptr<GIPCHelper>> helpers;
    for (int i = 0; i < 4; ++i) helpers.push_back(std::make_unique<GIPCHelper>(arguments));

    // Each appends one message and holds the queue until the gate opens.
    int32_t read = 0;
    for (int i = 0; i < 6000 && read < 4; ++i) {
        try {
            GIPCMessageQueue queue(-1, process, registration);
            GTable<GSmartPtr<GIPCMessage>> messages;
            queue.ReadPendingMessages(messages);
            read += messages.GetCount();
        } catch (const GException&) {
            // not made yet
        }
        if (read < 4) PSystem::MilliSleep(10);
    }
    EXPECT_EQ(4, read);
    SetGate(1);
    std::vector<DWORD> codes;
    for (auto& helper : helpers) codes.push_back(helper->Finish());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ((std::vector<DWORD>{0, 3, 3, 3}), codes);  // one creator, three openers, no failure
}

TEST_F(GIPCManagerTest, ReceiversDecideWhetherTheProcessListens)
{
    const int32_t self = ThisProcessID();
    EXPECT_EQ(GIPCManager::cNotRegistered, Manager().GetListeningState(self));
    auto collector = std::make_unique<GCollector>();
    collector->Register(5);
    collector->Register(6);
    const std::vector<int32_t> ids = RegistrationsOf(self);
    ASSERT_EQ(1u, ids.size());
    const int32_t session = GSessionInfo::GetInstance()->GetCurrentSessionID();
    EXPECT_TRUE(QueueExists(session, self, ids[0]));
    EXPECT_EQ(GIPCManager::cListening, Manager().GetListeningState(self));

    // Sent to itself, a message arrives on the repeater signal, once per registration.
    collector->Register(5);
    Manager().SendRaw(self, 5, GBuffer("a"));
    Manager().Send(self, 6);
    Manager().Send(self, 7);  // nobody receives it
    GBasicSignals::DevoteTimeToRepeaters();
    ASSERT_EQ(3u, collector->mReceived.size());
    EXPECT_EQ(5, collector->mReceived[0].messageID);
    EXPECT_EQ(5, collector->mReceived[1].messageID);
    EXPECT_EQ(6, collector->mReceived[2].messageID);
    EXPECT_EQ(self, collector->mReceived[2].sender);

    // The once forms add nothing while the same message waits.
    collector->mReceived.clear();
    Manager().SendOnceRaw(self, 6, GBuffer("x"));
    Manager().SendOnceRaw(self, 6, GBuffer("x"));
    Manager().SendOnce(self, 6);
    Manager().ForceProcessPendingMessages();
    EXPECT_EQ(2u, collector->mReceived.size());

    // Unregistering during delivery: the first call removes both registrations for 5, so the
    // second is not called and the table of 5 goes while it is walked; 6 still arrives.
    collector->mReceived.clear();
    collector->mOnReceive = [&] {
        if (collector->mReceived.size() > 1) return;
        collector->Unregister(5);
        collector->Unregister(5);
    };
    Manager().Send(self, 5);
    Manager().Send(self, 6);
    GBasicSignals::DevoteTimeToRepeaters();
    ASSERT_EQ(2u, collector->mReceived.size());
    EXPECT_EQ(5, collector->mReceived[0].messageID);
    EXPECT_EQ(6, collector->mReceived[1].messageID);

    // Still registered for 6: the process listens until the last registration goes.
    collector->mOnReceive = nullptr;
    collector->Unregister(5);
    EXPECT_EQ(ids, RegistrationsOf(self));
    collector->Unregister(6);
    EXPECT_TRUE(RegistrationsOf(self).empty());
    EXPECT_FALSE(QueueExists(session, self, ids[0]));

    // A receiver's destructor unregisters it.
    collector->Register(9);
    EXPECT_EQ(1u, RegistrationsOf(self).size());
    collector.reset();
    EXPECT_TRUE(RegistrationsOf(self).empty());

    // Nothing is sent to a process that does not listen.
    Manager().SendRaw(self, 5, GBuffer("lost"));
}

TEST_F(GIPCManagerTest, CopiesOfReceiversAreNotRegistered)
{
    const int32_t self = ThisProcessID();
    GCollector original;
    original.Register(5);
    {
        GCollector copy(original);
        copy.Unregister(5);  // not the copy's registration
    }
    Manager().Send(self, 5);
    GBasicSignals::DevoteTimeToRepeaters();
    EXPECT_EQ(1u, original.mReceived.size());

    // Assigned over, a receiver gives up its own registrations: the manager keeps no receiver
    // under an ID that the receiver no longer lists.
    auto assigned = std::make_unique<GCollector>();
    assigned->Register(6);
    GCollector unregistered;
    *assigned = unregistered;
    assigned.reset();
    Manager().Send(self, 6);
    GBasicSignals::DevoteTimeToRepeaters();  // nobody left for 6
    original.Unregister(5);
    EXPECT_TRUE(RegistrationsOf(self).empty());
}

TEST_F(GIPCManagerTest, AFailedRegistrationIsReported)
{
    GIPCMessageQueueMgr registry;
    GRawBlock raw(SessionPrefix(GSessionInfo::GetInstance()->GetCurrentSessionID()), GShMemID::GetSpecialID(201));
    GCollector collector;
    {
        // A full registry: the lock keeps other processes out while it looks full.
        GSharedMemoryLocker lock(raw.Block());
        const int32_t end = raw.Word(8);
        raw.SetWord(8, GIPCMessageQueueMgr::cBlockSize);
        EXPECT_EQ(40169, ExceptionIDOf([&] { collector.Register(5); }));
        raw.SetWord(8, end);
    }
    EXPECT_TRUE(RegistrationsOf(ThisProcessID()).empty());
    EXPECT_EQ(GIPCManager::cNotRegistered, Manager().GetListeningState(ThisProcessID()));
    collector.Register(5);  // room again
    EXPECT_EQ(1u, RegistrationsOf(ThisProcessID()).size());
}

} // namespace
