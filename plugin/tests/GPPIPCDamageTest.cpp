// A live stand-in printer processor while this process writes into its blocks the way a faulty or
// hostile program would: its directories, and a queue block that this process holds open. The
// processor must live through every kind of damage; a job sent meanwhile is delivered or reported
// as not taken, and once the damage is gone jobs flow again.
#include "GException.h"
#include "GIPCMessageQueue.h"
#include "GIPPrefix.h"
#include "GPPIPCManager.h"
#include "GPPIPCMessageQueue.h"
#include "GPPIPCMessageQueueMgr.h"
#include "GPluginTestSupport.h"
#include "GSessionInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

/// A whole mapping as another program sees it, the length word included: opened by its full
/// name, and never written past the size this test knows it has.
class GRawMapping
{
public:
    GRawMapping(int32_t session, const GBuffer& id, int32_t payloadSize) : mSize(payloadSize + 4)
    {
        GBuffer name(GSessionInfo::GetInstance()->GetObjectNamePrefix(session));
        name += GIPPrefix::GetPrefix(GIPPrefix::cSharedDataKind);
        name += id;
        const std::u16string wide(name.GetPtr(), name.GetPtr() + name.GetLength());
        mHandle = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, W(wide));
        if (mHandle) mView = static_cast<unsigned char*>(MapViewOfFile(mHandle, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        EXPECT_TRUE(mView) << "the block does not open: " << GetLastError();
    }
    ~GRawMapping()
    {
        if (mView) UnmapViewOfFile(mView);
        if (mHandle) CloseHandle(mHandle);
    }
    GRawMapping(const GRawMapping&) = delete;
    GRawMapping& operator=(const GRawMapping&) = delete;

    bool IsOpen() const { return mView != nullptr; }
    /// Payload offsets; -4 is the length word.
    void SetWord(int32_t offset, int32_t value) { std::memcpy(mView + 4 + offset, &value, 4); }
    int32_t Word(int32_t offset) const
    {
        int32_t value = 0;
        std::memcpy(&value, mView + 4 + offset, 4);
        return value;
    }
    std::vector<unsigned char> Save() const { return std::vector<unsigned char>(mView, mView + mSize); }
    void Restore(const std::vector<unsigned char>& bytes) { std::memcpy(mView, bytes.data(), bytes.size()); }
    void Randomize(uint32_t seed)
    {
        std::mt19937 random(seed);
        for (int32_t i = 0; i < mSize; ++i) mView[i] = static_cast<unsigned char>(random());
    }

private:
    int32_t mSize;
    HANDLE mHandle = nullptr;
    unsigned char* mView = nullptr;
};

class GPPIPCDamageTest : public GChannelTestBase
{
protected:
    GPPIPCManager& Manager() { return *GPPIPCManager::GetInstance(); }

    /// A job text naming a path of its own, so that each delivery can be told apart.
    std::string Job(const std::string& tag)
    {
        return "#BEGINDICT\r\n\"UserName\" \"u\"\r\n\"JobPath\" \"C:\\\\" + tag + "-" + std::to_string(++mJobs) +
               ".pdf\"\r\n\"PrinterName\" \"P\"\r\n\"PortName\" \"10987\"\r\n\"CopyCount\" \"1\"\r\n#ENDDICT\r\n";
    }

    /// Whether the sender reported the job as taken; a failure of a block counts as not taken.
    bool Send(GStandIn& standIn, const std::string& job)
    {
        try {
            return Manager().Send(standIn.GetProcessID(), 145, GBuffer(job.c_str()));
        } catch (const GException&) {
            return false;
        }
    }

    /// Whether one of the stand-in's job files holds the job.
    static bool Delivered(GStandIn& standIn, const std::string& job)
    {
        for (int wait = 0; wait < 100; ++wait) {
            std::string bytes;
            for (int n = 1; n <= 200 && standIn.HasFile("job-" + std::to_string(n) + ".txt"); ++n)
                if (ReadWholeFile(standIn.FileName("job-" + std::to_string(n) + ".txt"), bytes) && bytes == job)
                    return true;
            PSystem::MilliSleep(20);
        }
        return false;
    }

    /// Waits until a sender finds the stand-in listening again (it enters itself anew after
    /// damage to a directory).
    void WaitTillListening(GStandIn& standIn)
    {
        for (int i = 0; i < 150; ++i) {
            if (Manager().GetListeningState(standIn.GetProcessID()) == GPPIPCManager::cListening) return;
            PSystem::MilliSleep(20);
        }
        ADD_FAILURE() << "the printer processor does not listen again";
    }

    /// Sets the stand-in's delivery flag by hand, so that it reads its queue at its next poll.
    static void SetBusy(GRawMapping& directory, int32_t processID, int32_t channelID)
    {
        const int32_t end = directory.Word(8);
        for (int32_t at = 12; at + 12 <= end && at + 12 <= GPPIPCMessageQueueMgr::cDirectorySize; at += 12)
            if (directory.Word(at) == processID && directory.Word(at + 4) == channelID) directory.SetWord(at + 8, 1);
    }

    int mJobs = 0;
};

/// One kind of damage to one block.
struct Damage
{
    const char* name;
    enum Block { cQueue, cSessionDirectory, cGlobalDirectory } block;
    std::function<void(GRawMapping&)> write;
    /// The sender cuts the damage away: the job sent meanwhile must be taken.
    bool mustBeTaken;
};

} // namespace

TEST_F(GPPIPCDamageTest, TheProcessorLivesThroughDamagedBlocksAndJobsFlowAgain)
{
    GStandIn standIn;
    ASSERT_NE(0, standIn.GetProcessID());
    const int32_t session = standIn.GetSession();
    const int32_t pid = standIn.GetProcessID();
    const GBuffer directoryID = GPPIPCMessageQueueMgr::GetDirectoryID(0);
    // The processor's session queue, held open by this process so that the damage stays in it.
    bool created = false;
    GPPIPCMessageQueue queue(session, pid, standIn.GetSessionChannelID(), created);
    GRawMapping queueBlock(session, GPPIPCMessageQueue::ConvertToMemoryID(pid, standIn.GetSessionChannelID()),
                           GPPIPCMessageQueue::cQueueSize);
    GRawMapping sessionDirectory(session, directoryID, GPPIPCMessageQueueMgr::cDirectorySize);
    std::unique_ptr<GRawMapping> globalDirectory;
    if (standIn.GetGlobalChannelID() != 0)
        globalDirectory = std::make_unique<GRawMapping>(-1, directoryID, GPPIPCMessageQueueMgr::cDirectorySize);
    ASSERT_TRUE(queueBlock.IsOpen() && sessionDirectory.IsOpen());

    std::vector<Damage> rows = {
        {"queue: end offset past the mapping", Damage::cQueue, [](GRawMapping& b) { b.SetWord(4, 0x7FFFFFF0); }, true},
        {"queue: length word and end offset past the mapping", Damage::cQueue,
         [](GRawMapping& b) {
             b.SetWord(-4, 0x7FFFFFFF);
             b.SetWord(4, 0x7FFFFFF0);
         },
         false},
        {"queue: bad records before a valid one", Damage::cQueue,
         [](GRawMapping& b) {
             const int32_t words[] = {1, 8, 7, 1, 1, 3, 7, 1, 0, 1, 12, 7, 145, 0};  // bad length 3, then a job
             for (int32_t i = 0; i < 14; ++i) b.SetWord(8 + 4 * i, words[i]);
             b.SetWord(4, 8 + 4 * 14);
         },
         true},
        {"queue: version of zero", Damage::cQueue, [](GRawMapping& b) { b.SetWord(0, 0); }, false},
        {"session directory: end offset past the mapping", Damage::cSessionDirectory,
         [](GRawMapping& b) { b.SetWord(8, 0x7FFFFFF0); }, false},
        {"session directory: length word and end offset past the mapping", Damage::cSessionDirectory,
         [](GRawMapping& b) {
             b.SetWord(-4, 0x7FFFFFFF);
             b.SetWord(8, 0x7FFFFFF0);
         },
         false},
        {"global directory: length word and end offset past the mapping", Damage::cGlobalDirectory,
         [](GRawMapping& b) {
             b.SetWord(-4, 0x7FFFFFFF);
             b.SetWord(8, 0x7FFFFFF0);
         },
         false},
    };
    for (uint32_t seed : {1u, 2u}) {
        rows.push_back({"queue: random bytes", Damage::cQueue, [seed](GRawMapping& b) { b.Randomize(seed); }, false});
        rows.push_back({"session directory: random bytes", Damage::cSessionDirectory,
                        [seed](GRawMapping& b) { b.Randomize(seed + 10); }, false});
        rows.push_back({"global directory: random bytes", Damage::cGlobalDirectory,
                        [seed](GRawMapping& b) { b.Randomize(seed + 20); }, false});
    }

    const std::vector<unsigned char> freshQueue = queueBlock.Save();
    for (const Damage& row : rows) {
        SCOPED_TRACE(row.name);
        GRawMapping* block = row.block == Damage::cQueue              ? &queueBlock
                             : row.block == Damage::cSessionDirectory ? &sessionDirectory
                                                                      : globalDirectory.get();
        if (!block) continue;  // one namespace only: no global directory
        const std::vector<unsigned char> before = row.block == Damage::cQueue ? freshQueue : block->Save();
        row.write(*block);
        SetBusy(sessionDirectory, pid, standIn.GetSessionChannelID());
        PSystem::MilliSleep(150);  // a few polls of the processor over the damage
        ASSERT_TRUE(standIn.IsRunning()) << "the printer processor died of the damage";

        const std::string during = Job("during");
        const bool taken = Send(standIn, during);
        if (taken) {
            EXPECT_TRUE(Delivered(standIn, during)) << "reported as taken but never delivered";
        }
        if (row.mustBeTaken) {
            EXPECT_TRUE(taken);
        }

        block->Restore(before);
        WaitTillListening(standIn);
        const std::string after = Job("after");
        EXPECT_TRUE(Send(standIn, after)) << "no job flows once the damage is gone";
        EXPECT_TRUE(Delivered(standIn, after));
        ASSERT_TRUE(standIn.IsRunning()) << "the printer processor died";
    }
    EXPECT_EQ(0u, standIn.Stop()) << "the printer processor did not end cleanly";
}

TEST_F(GPPIPCDamageTest, ThePrinterProcessorRepairsItsDirectoriesAndANewSenderReachesIt)
{
    GStandIn standIn;
    ASSERT_NE(0, standIn.GetProcessID());
    const int32_t session = standIn.GetSession();
    const GBuffer directoryID = GPPIPCMessageQueueMgr::GetDirectoryID(0);
    GRawMapping sessionDirectory(session, directoryID, GPPIPCMessageQueueMgr::cDirectorySize);
    std::unique_ptr<GRawMapping> globalDirectory;
    if (standIn.GetGlobalChannelID() != 0)
        globalDirectory = std::make_unique<GRawMapping>(-1, directoryID, GPPIPCMessageQueueMgr::cDirectorySize);
    ASSERT_TRUE(sessionDirectory.IsOpen());
    GScratchFolder scratch;
    const std::string pdf = scratch.File("repaired.pdf");
    HANDLE file = CreateFileW(W(Wide(pdf)), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);

    const int32_t size = GPPIPCMessageQueueMgr::cDirectorySize + 4;
    const struct
    {
        const char* name;
        Damage::Block block;
        int32_t lengthWord;
        bool endOffsetToo;
    } rows[] = {
        {"global directory: a small length word", Damage::cGlobalDirectory, 16, false},
        {"global directory: a length word past the mapping", Damage::cGlobalDirectory, 99999, false},
        {"global directory: a length word of zero and a wild end offset", Damage::cGlobalDirectory, 0, true},
        {"session directory: a small length word", Damage::cSessionDirectory, 16, false},
        {"session directory: a negative length word and a wild end offset", Damage::cSessionDirectory, -1, true},
    };
    int jobs = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        GRawMapping* block = row.block == Damage::cSessionDirectory ? &sessionDirectory : globalDirectory.get();
        if (!block) continue;  // one namespace only: no global directory
        // The damage stays: only the processor can mend it.
        block->SetWord(-4, row.lengthWord);
        if (row.endOffsetToo) block->SetWord(8, 0x7FFFFFF0);
        for (int i = 0; i < 250 && block->Word(-4) != size; ++i) PSystem::MilliSleep(20);
        EXPECT_EQ(size, block->Word(-4)) << "the processor left the length word as it was";
        ASSERT_TRUE(standIn.IsRunning()) << "the printer processor died of the damage";

        // A sender that opens the directories afresh, as every hand-off does.
        EXPECT_EQ(0u, GChildProcess(G_SEND_PRINT_JOB_PATH, {"--send-anyway", pdf, "Parcelon"}).Finish());
        const std::string job = "job-" + std::to_string(++jobs) + ".txt";
        for (int i = 0; i < 100 && !standIn.HasFile(job); ++i) PSystem::MilliSleep(20);  // written after the take
        EXPECT_TRUE(standIn.HasFile(job)) << "the job did not arrive";
    }
    EXPECT_EQ(0u, standIn.Stop()) << "the printer processor did not end cleanly";
}
