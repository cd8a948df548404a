// Eight processes of four threads each take channel IDs in one printer-processor directory at
// the same moment: every entry gets an ID of its own. Runs under ThreadSanitizer too, so the
// directory's inter-process mutex is exercised by threads and processes at once.
#include "GPPIPCMessageQueueMgr.h"

#include "GPPIPCTestSupport.h"
#include "GSharedMemoryTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t cProcesses = 8;
constexpr int32_t cThreads = 4;
constexpr int32_t cPerThread = 7;  // 224 entries: the directory holds 256

class GPPIPCChannelRaceTest : public GPPIPCTestBase
{
};

} // namespace

TEST_F(GPPIPCChannelRaceTest, ProcessesRegisteringAtOnceGetDistinctChannelIDs)
{
    const std::string gateName = UniqueShmID("ChannelGate");
    bool created = false;
    GSharedMemory gate(GBuffer("Global\\"), GBuffer(gateName.c_str()), 8, created);
    // Held open here, so that the entries stay readable while the helpers hold theirs.
    GPPIPCMessageQueueMgr directory(false, 1);
    const int32_t self = static_cast<int32_t>(GetCurrentProcessId());
    directory.Register(self);  // one entry before the race, which the draws must avoid as well

    std::vector<std::unique_ptr<GShmHelper>> helpers;
    for (int32_t i = 0; i < cProcesses; ++i)
        helpers.push_back(std::make_unique<GShmHelper>(std::vector<std::string>{
            "channels", "Global/", gateName, std::to_string(cThreads), std::to_string(cPerThread)}));
    gate.SetPosition(0);
    gate.Write(int32_t(1));

    const int32_t expected = 1 + cProcesses * cThreads * cPerThread;
    GTable<GPair<int32_t, GPair<int32_t, int32_t>>> entries;
    for (int i = 0; i < 3000; ++i) {
        directory.GetRegistered(entries);
        if (entries.GetCount() >= expected) break;
        PSystem::MilliSleep(10);
    }
    ASSERT_EQ(expected, entries.GetCount());
    std::set<int32_t> ids;
    std::set<int32_t> processes;
    for (int32_t i = 0; i < entries.GetCount(); ++i) {
        const int32_t channelID = entries[i].mSecond.mSecond;
        EXPECT_GE(channelID, 1);
        EXPECT_LE(channelID, 32767);
        EXPECT_TRUE(ids.insert(channelID).second) << "channel ID " << channelID << " was taken twice";
        processes.insert(entries[i].mSecond.mFirst);
    }
    EXPECT_EQ(size_t(1 + cProcesses), processes.size());

    gate.SetPosition(0);
    gate.Write(int32_t(2));
    for (auto& helper : helpers) EXPECT_EQ(0u, helper->Finish());
    directory.GetRegistered(entries);
    EXPECT_EQ(1, entries.GetCount()) << "the helpers' entries went with them";
}
