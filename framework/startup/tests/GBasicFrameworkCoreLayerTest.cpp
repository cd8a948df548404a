/*
 * Checks the order, the counting and the failure handling of the core's start and stop through its
 * step hook. The fixture installs Record, which notes the name of a step and throws for names a
 * test has listed; a test then calls Initialize or Finalize and compares what TakeSteps hands back
 * with the expected lists. TakeSteps also empties the record, so a test calls it between a start
 * and a stop to tell their steps apart. Hook, record and use count are global, so TearDown puts
 * them back for the next test.
 */
#include "GBasicFrameworkCoreLayer.h"

#include "GASCIIEncoding.h"
#include "GAllocatorIdler.h"
#include "GBuffer.h"
#include "GException.h"
#include "GPrefModule.h"
#include "GPreferences.h"
#include "GString.h"
#include "GStringPool.h"
#include "GStringPoolSupport.h"
#include "GUTF8Encoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// The names in the order in which a first Initialize reports them. Tests compare the whole list,
// so a step added, dropped or moved in the core needs the same change here.
const std::vector<std::string> cStartUp = {
    "PSystem::Initialize",
    "GPlatformLayer::Initialize",
    "GUnicodeEncoding::Initialize",
    "GInStreamTokenizer::Initialize",
    "GSignalBase::Initialize",
    "GStringPoolSupport::Initialize",
    // the singletons
    "GAllocatorIdler::SetInstance",
    "GASCIIEncoding::SetInstance",
    "GMacRomanEncoding::SetInstance",
    "GPDFDocEncoding::SetInstance",
    "GUnicodeEncoding::SetInstance",
    "GMacExpertEncoding::SetInstance",
    "GStandardEncoding::SetInstance",
    "GUTF8Encoding::SetInstance",
    "GWinAnsiEncoding::SetInstance",
    "GProgressCenter::SetInstance",
    "GTrace::SetInstance",
    // the strings
    "GStringPool::Initialize",
    "GLanguageInfoCache::SetInstance",
    "GDateTime::Initialize",
    "GUnitSupport::Initialize",
    "GException::Initialize",
    "GStringPoolSupport::AddStringPoolData",
    "GPreferences::Initialize",
    "GFileType::Initialize",
    "GIdleTimeManager::Initialize",
    "GShMemID::Initialize",
    "GIPCManager::Initialize",
    "GUserMessageHandler::Initialize",
};

// Not the start-up read backwards: GPreferences starts before GFileType and GIdleTimeManager, yet
// also stops before both. SetInstance names stand in both lists, as the hook gets the name alone
// and not whether an instance is put in or taken out.
const std::vector<std::string> cShutDown = {
    "GUserMessageHandler::Finalize",
    "GIPCManager::Finalize",
    "GShMemID::Finalize",
    "GPreferences::Finalize",
    "GIdleTimeManager::Finalize",
    "GFileType::Finalize",
    "GFileSystemBase::RemoveAllSpecialPaths",
    "GAllocatorIdler::SetInstance",
    "GStringPoolSupport::Finalize",
    "GSignalBase::Finalize",
    "GInStreamTokenizer::Finalize",
    "GLanguageInfoCache::SetInstance",
    "GStringPool::Finalize",
    // the singletons
    "GTrace::SetInstance",
    "GProgressCenter::SetInstance",
    "GUnicodeEncoding::Finalize",
    "GWinAnsiEncoding::SetInstance",
    "GUTF8Encoding::SetInstance",
    "GUnicodeEncoding::SetInstance",
    "GStandardEncoding::SetInstance",
    "GPDFDocEncoding::SetInstance",
    "GMacRomanEncoding::SetInstance",
    "GMacExpertEncoding::SetInstance",
    "GASCIIEncoding::SetInstance",
    "GPlatformLayer::Finalize",
    "PSystem::Finalize",
};

// The hook's record and the steps it fails; touched only under the core lock.
std::vector<std::string> sSteps;
// Names listed here make Record throw. The list stays in force until it is cleared, so it also
// hits the stops that follow a failed start.
std::vector<std::string> sFailingSteps;

// The step is noted before the throw, so a failing step is part of the record too. The exception's
// text is the step's name, by which a test can tell which of several failures was reported.
void Record(const char* step)
{
    sSteps.emplace_back(step);
    if (std::find(sFailingSteps.begin(), sFailingSteps.end(), step) != sFailingSteps.end())
        throw std::runtime_error(step);
}

// The swap leaves the record empty, so the next call returns only what has run since this one.
std::vector<std::string> TakeSteps()
{
    std::vector<std::string> steps;
    steps.swap(sSteps);
    return steps;
}

// For use while the core runs, as the encoding singleton it passes on is set at start-up and taken
// down at shut-down. The buffer's length bounds the string, so no terminating zero is needed.
std::string Utf8(const GString& text)
{
    const GBuffer bytes = text.GetBuffer(GUTF8Encoding::GetInstance());
    return std::string(reinterpret_cast<const char*>(bytes.GetRawData()), static_cast<size_t>(bytes.GetLength()));
}

/// A preference module whose file cannot be written.
class UnwritableModule : public GPrefModule
{
public:
    explicit UnwritableModule(bool frameworkError) : GPrefModule(nullptr), mFrameworkError(frameworkError) {}

protected:
    void ReadDict() override {}
    void WriteDict() override
    {
        // The two kinds get different treatment: the shut-down swallows the framework's own
        // exception but reports any other one at its end.
        if (mFrameworkError) throw GSimpleException(40001);
        throw std::runtime_error("not written");
    }

private:
    bool mFrameworkError;
};

class GBasicFrameworkCoreLayerTest : public ::testing::Test
{
protected:
    void SetUp() override { GBasicFrameworkCoreLayer::SetStepHook(&Record); }
    void TearDown() override
    {
        // Cleared first, as the Finalize calls below run through the hook as well, and a name
        // still listed would throw out of TearDown.
        sFailingSteps.clear();
        while (GBasicFrameworkCoreLayer::GetUseCount() > 0) GBasicFrameworkCoreLayer::Finalize();
        GBasicFrameworkCoreLayer::SetStepHook(nullptr);
        // The stops above were recorded too; left in, they would come before the next test's
        // steps.
        sSteps.clear();
    }
};

TEST_F(GBasicFrameworkCoreLayerTest, StartsAndStopsInTheFixedOrders)
{
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    EXPECT_EQ(TakeSteps(), cStartUp);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 1);

    GBasicFrameworkCoreLayer::Finalize();
    EXPECT_EQ(TakeSteps(), cShutDown);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
}

TEST_F(GBasicFrameworkCoreLayerTest, OnlyTheFirstShareStartsAndOnlyTheLastStops)
{
    {
        // This share does the start, so the Initialize below only counts: one start-up in the
        // record for a count of 2.
        const GBasicFrameworkCoreLayer share;
        EXPECT_TRUE(GBasicFrameworkCoreLayer::Initialize());
        EXPECT_EQ(TakeSteps(), cStartUp);
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 2);

        GBasicFrameworkCoreLayer::Finalize();
        EXPECT_TRUE(TakeSteps().empty());
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 1);
        EXPECT_NE(GASCIIEncoding::GetInstance(), nullptr);
    }
    // The share's destructor took the count from 1 to 0 at the closing brace, which ran the
    // shut-down.
    EXPECT_EQ(TakeSteps(), cShutDown);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_EQ(GASCIIEncoding::GetInstance(), nullptr);
    EXPECT_EQ(GAllocatorIdler::GetInstance(), nullptr);
}

TEST_F(GBasicFrameworkCoreLayerTest, ShutDownForgetsTheDefaultStringFileParameters)
{
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    // Set by hand, so that the false below can only come from the shut-down.
    GStringPoolSupport::sDefaultStringFileParamsSet = true;
    GBasicFrameworkCoreLayer::Finalize();
    EXPECT_FALSE(GStringPoolSupport::sDefaultStringFileParamsSet);
}

TEST_F(GBasicFrameworkCoreLayerTest, FinalizeOnAStoppedFrameworkKeepsTheCountAtZero)
{
    GBasicFrameworkCoreLayer::Finalize();
    GBasicFrameworkCoreLayer::Finalize();
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_TRUE(TakeSteps().empty());

    // A count gone below zero would let this call only count.
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    EXPECT_EQ(TakeSteps(), cStartUp);
}

TEST_F(GBasicFrameworkCoreLayerTest, ARestartRegistersTheBuiltInTextsAgain)
{
    // The second round shows that the texts are registered at each start and not just once per
    // process.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
        EXPECT_EQ(Utf8(GStringPool::GetString(2450)), "General Exception");
        EXPECT_EQ(Utf8(GStringPool::GetString(921032)), "English");
        EXPECT_EQ(Utf8(GStringPool::GetString(921033)), "English");
        EXPECT_EQ(Utf8(GStringPool::GetString(1303)), "Centimeters");
        GBasicFrameworkCoreLayer::Finalize();
        // The lookup on a stopped core gives an empty string, so the next round cannot pass on
        // texts left over from this one.
        EXPECT_TRUE(GStringPool::GetString(2450).IsEmpty());
    }
}

TEST_F(GBasicFrameworkCoreLayerTest, TwoThreadsStartingAtOnceStartItOnce)
{
    std::atomic<bool> go(false);
    std::atomic<int> started(0);
    // Both threads wait for the flag, so that their calls come close together and neither is done
    // before the other thread exists.
    auto start = [&] {
        while (!go) std::this_thread::yield();
        if (GBasicFrameworkCoreLayer::Initialize()) ++started;
    };
    std::thread a(start), b(start);
    go = true;
    a.join();
    b.join();

    // Both callers get true, the one that started the core and the one that only counted. With the
    // threads joined, the record can be read here without the core lock.
    EXPECT_EQ(started, 2);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 2);
    EXPECT_EQ(TakeSteps(), cStartUp);
}

TEST_F(GBasicFrameworkCoreLayerTest, AFailingStartUpStopsWhatItStartedInShutDownOrder)
{
    sFailingSteps = {"GIdleTimeManager::Initialize"};
    EXPECT_THROW(GBasicFrameworkCoreLayer::Initialize(), std::runtime_error);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);

    // Up to the failed step, then the stops of what had started, in the shut-down order; the
    // special paths were not the start-up's to remove.
    std::vector<std::string> expected(cStartUp.begin(),
                                      std::find(cStartUp.begin(), cStartUp.end(), "GIdleTimeManager::Initialize") + 1);
    // GIdleTimeManager failed itself, and GShMemID, GIPCManager and GUserMessageHandler come after
    // it in cStartUp, so none of the four has anything to stop. GPreferences and GFileType come
    // before it, and their stops are expected.
    const std::set<std::string> notStarted = {"GUserMessageHandler::Finalize", "GIPCManager::Finalize",
                                              "GShMemID::Finalize", "GIdleTimeManager::Finalize",
                                              "GFileSystemBase::RemoveAllSpecialPaths"};
    // Filtering cShutDown, rather than reversing the steps that ran, keeps the fixed shut-down
    // order.
    for (const std::string& step : cShutDown)
        if (notStarted.count(step) == 0) expected.push_back(step);
    EXPECT_EQ(TakeSteps(), expected);
}

TEST_F(GBasicFrameworkCoreLayerTest, AfterAFailingStartUpTheNextInitializeStartsCleanly)
{
    // The failures range from the third step to the very last, so the undoing is tried with little
    // started as well as with nearly everything.
    for (const char* failing : {"GUnicodeEncoding::Initialize", "GSignalBase::Initialize", "GUTF8Encoding::SetInstance",
                                "GTrace::SetInstance", "GException::Initialize", "GPreferences::Initialize",
                                "GUserMessageHandler::Initialize"}) {
        SCOPED_TRACE(failing);
        sFailingSteps = {failing};
        EXPECT_THROW(GBasicFrameworkCoreLayer::Initialize(), std::runtime_error);
        EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
        EXPECT_EQ(GASCIIEncoding::GetInstance(), nullptr);
        EXPECT_EQ(GAllocatorIdler::GetInstance(), nullptr);
        // Even the earliest of these failures comes after PSystem::Initialize, so each undo has to
        // end with its stop. The call also empties the record for the retry.
        EXPECT_EQ(TakeSteps().back(), "PSystem::Finalize");

        // Without this the retry would fail at the same step.
        sFailingSteps.clear();
        ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
        EXPECT_EQ(TakeSteps(), cStartUp);
        EXPECT_EQ(Utf8(GStringPool::GetString(2450)), "General Exception");
        GBasicFrameworkCoreLayer::Finalize();
        EXPECT_EQ(TakeSteps(), cShutDown);
    }
}

TEST_F(GBasicFrameworkCoreLayerTest, AFailingShutDownStepRunsTheLaterStepsThenReportsTheFirstFailure)
{
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    // Drops the start-up's steps, so that the later comparison sees the shut-down alone.
    TakeSteps();
    // The special paths come seventh in cShutDown and the tokenizer eleventh, so the first name is
    // the one to be reported. The second failure must neither replace it nor cut the remaining
    // steps short.
    sFailingSteps = {"GFileSystemBase::RemoveAllSpecialPaths", "GInStreamTokenizer::Finalize"};
    try {
        GBasicFrameworkCoreLayer::Finalize();
        ADD_FAILURE() << "the failure was not reported";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "GFileSystemBase::RemoveAllSpecialPaths");
    }
    // The full list, although two of its steps threw.
    EXPECT_EQ(TakeSteps(), cShutDown);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_EQ(GASCIIEncoding::GetInstance(), nullptr);

    sFailingSteps.clear();
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    EXPECT_EQ(TakeSteps(), cStartUp);
}

TEST_F(GBasicFrameworkCoreLayerTest, AnUnwritablePreferenceFileStopsNothingElse)
{
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    TakeSteps();
    // The error arises in the module's own write during the shut-down and not in the hook, as
    // sFailingSteps is empty here.
    GPreferences::SetPrefModule(GPreferences::cUserModule, new UnwritableModule(true), true);
    EXPECT_NO_THROW(GBasicFrameworkCoreLayer::Finalize());
    EXPECT_EQ(TakeSteps(), cShutDown);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    // The module is removed even though its write failed.
    EXPECT_EQ(GPreferences::GetPrefModule(GPreferences::cUserModule), nullptr);

    // Only the framework's own exceptions are a file that cannot be written; others are reported
    // once the shut-down is complete.
    ASSERT_TRUE(GBasicFrameworkCoreLayer::Initialize());
    TakeSteps();
    GPreferences::SetPrefModule(GPreferences::cUserModule, new UnwritableModule(false), true);
    EXPECT_THROW(GBasicFrameworkCoreLayer::Finalize(), std::runtime_error);
    // The exception leaves Finalize only after the last step, so the list is complete here as
    // well.
    EXPECT_EQ(TakeSteps(), cShutDown);
    EXPECT_EQ(GBasicFrameworkCoreLayer::GetUseCount(), 0);
    EXPECT_EQ(GASCIIEncoding::GetInstance(), nullptr);
}

} // namespace
