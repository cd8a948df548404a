/*
 * Checks the exception family: the message table, the registration of its texts, the descriptions
 * of each kind, and the context captured when an exception is made, copied or assigned. SetUp
 * prepares the string pool first, because GException::Initialize then fills it with the English
 * texts. Most tests open a GExceptionLocation, create an exception and compare the joined text.
 * The last one makes the heap fail during the capture and checks that the exception survives
 * without its context.
 */
#include "GException.h"

#include "GAllocator.h"
#include "GExceptionLocation.h"
#include "GExceptionMessages.h"
#include "GMessageTestSupport.h"
#include "GSignal.h"
#include "GStringLookup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

class GExceptionTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GException::Initialize();
    }
};

TEST(GExceptionMessagesTest, TableHoldsAscendingUniqueIDs)
{
    // The count and the first and last IDs are fixed here, so adding a message to the table means
    // updating this test as well.
    ASSERT_EQ(cNumExceptionMessages, 141);
    EXPECT_EQ(cExceptionMessages[0].mID, 2450);
    EXPECT_EQ(cExceptionMessages[cNumExceptionMessages - 1].mID, 40270);
    for (int32_t i = 1; i < cNumExceptionMessages; ++i) {
        SCOPED_TRACE(cExceptionMessages[i].mID);
        // Strictly less between neighbours proves both the order and that no ID occurs twice.
        EXPECT_LT(cExceptionMessages[i - 1].mID, cExceptionMessages[i].mID);
        EXPECT_NE(cExceptionMessages[i].mText[0], '\0');
    }
}

TEST_F(GExceptionTest, InitializeRegistersTheTableUnderEnglish)
{
    EXPECT_EQ(GTestStringPool::GetCount(GString("enUS")), cNumExceptionMessages);
    struct Row { int32_t id; const char* text; };
    const Row rows[] = {
        {2450, "General Exception"},
        {40014, "Directory is not empty (or: One or more files are open or File is busy )"},
        {40073, "A Win32 System Error has occurred"},
        {40253, "System error, contact your System Administrator: \"The system lacked the necessary resources to "
                "create another thread, or the system-imposed limit on the total number of threads in a process "
                "would be exceeded.\""},
        {40270, "Random generator already initialised"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(Utf8(GStringLookup::GetString(row.id)), row.text);
    }
}

TEST_F(GExceptionTest, InitializeKeepsTextsThatAreThereAlready)
{
    // SetUp has already registered the English texts, so the pool is emptied first; only then can
    // the translated text be there before Initialize runs.
    GTestStringPool::Finalize();
    GTestStringPool::Initialize();
    GTestStringPool::SetString(GString("enUS"), 2452, GString("translated"));
    GException::Initialize();
    EXPECT_EQ(Utf8(GSimpleException(2452).GetDescription()), "translated");
    EXPECT_EQ(Utf8(GSimpleException(2453).GetDescription()), "Unexpected end of data");
}

TEST_F(GExceptionTest, FamilyDescribesItself)
{
    struct Row { const char* name; GLngString description; int32_t id; const char* text; };
    // Made from text and not from an ID, so its exception reports ID 0; the parameter 3 replaces
    // %1 to give "literal 3".
    GLngString literal(GString("literal %1"));
    literal.AddInt32(3);
    // Row stores its description by value, since the exceptions it is read from are temporaries
    // that are gone before the loop below.
    const Row rows[] = {
        {"base", GException().GetLngDescription(), GException().GetExceptionID(), "General Exception"},
        {"simple", GSimpleException(2452).GetLngDescription(), 2452, "Invalid data to decode"},
        {"custom with text", GCustomException(2450, GString("own text")).GetLngDescription(), 2450, "own text"},
        {"custom without text", GCustomException(2450).GetLngDescription(), 2450, "General Exception"},
        {"lng with parameter", GLngException(40094, GString("a.txt")).GetLngDescription(), 40094,
         "The application could not open a.txt because the file was created by another user. Please ask your "
         "Administrator to change the permissions for this file."},
        {"lng literal", GLngException(literal).GetLngDescription(), 0, "literal 3"},
        {"memory", GMemoryException().GetLngDescription(), 2451, "Out of memory"},
        {"abort", GAbortException().GetLngDescription(), 2459, "Action has been canceled"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Utf8(row.description.GetReadableString()), row.text);
    }
    EXPECT_EQ(GLngException(GLngString(40100)).GetExceptionID(), 40100);
    EXPECT_EQ(GLngException(literal).GetExceptionID(), 0);
    EXPECT_EQ(GException().GetExceptionID(), 2450);
}

TEST_F(GExceptionTest, MemoryExceptionIsABadAllocWithoutContext)
{
    GExceptionLocation location(40092);
    try {
        // The temporary becomes the exception object itself, without a copy. That matters because
        // a copy would capture the open scope, as the one further down does.
        throw GMemoryException();
    } catch (const std::bad_alloc& e) {
        EXPECT_STREQ(e.what(), "bad allocation");
        // A cross-cast from one base to the other; it works only because the thrown object derives
        // from both.
        const GException* exception = dynamic_cast<const GException*>(&e);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(Utf8(exception->GetFullDescription()), "Out of memory");
    }
    const GMemoryException original;
    const GMemoryException copy(original);  // a copy captures like every copy of the family
    EXPECT_EQ(Utf8(copy.GetFullDescription()), "Internal error. Could not lock.: Out of memory");
    EXPECT_STREQ(copy.what(), "bad allocation");
}

TEST_F(GExceptionTest, FullDescriptionJoinsContextAndDescription)
{
    const GString name("b.txt");
    GExceptionLocation outer(40075);
    GExceptionLocation inner(name);
    const GCustomException e(2450, GString("broken"));
    EXPECT_EQ(Utf8(e.GetFullDescription()), "b.txt: broken");
    EXPECT_EQ(Utf8(e.GetDescription()), "broken");
}

TEST_F(GExceptionTest, FullDescriptionFallsBackToEnglishAsAWhole)
{
    // The literal is split after \xE9 because the hex escape would otherwise swallow the following
    // "e". Only 2452 gets a French text, which leaves 40092 untranslated.
    GTestStringPool::SetString(GString("frFR"), 2452, WinAnsi("Donn\xE9" "es invalides"));
    ASSERT_TRUE(GTestStringPool::SetLanguage(GString("frFR")));
    {
        GExceptionLocation location(40092);  // no French text: the whole message renders in English
        EXPECT_EQ(Utf8(GSimpleException(2452).GetFullDescription()), "Internal error. Could not lock.: Invalid data to decode");
    }
    // With no scope open, only 2452 has to be rendered, and that has a French text; \xC3\xA9 is
    // the UTF-8 form of the byte E9 set above.
    EXPECT_EQ(Utf8(GSimpleException(2452).GetFullDescription()), "Donn\xC3\xA9" "es invalides");
}

TEST_F(GExceptionTest, CopyTakesTheCopiersContextAndAssignmentTheSources)
{
    // Held by pointer so that the exception outlives the scope in which it captured its context.
    std::unique_ptr<GSimpleException> made;
    {
        GExceptionLocation location(40092);
        made.reset(new GSimpleException(2452));
    }
    EXPECT_EQ(Utf8(made->GetFullDescription()), "Internal error. Could not lock.: Invalid data to decode");
    const GSimpleException copied(*made);  // no scope open now
    EXPECT_EQ(copied.GetExceptionID(), 2452);
    EXPECT_EQ(Utf8(copied.GetFullDescription()), "Invalid data to decode");

    GSimpleException assigned(2453);
    // Assignment replaces both the ID and the context, so 2453 without context becomes 2452 with
    // the context of 40092.
    assigned = *made;
    EXPECT_EQ(assigned.GetExceptionID(), 2452);
    EXPECT_EQ(Utf8(assigned.GetFullDescription()), "Internal error. Could not lock.: Invalid data to decode");

    GCustomException custom(2450, GString("text"));
    GCustomException other(2450);
    other = custom;
    // Overwriting the source shows that the assigned exception kept its own text. The new value
    // has none, so its description falls back to the table entry for 2451.
    custom = GCustomException(2451);
    EXPECT_EQ(Utf8(other.GetDescription()), "text");
    EXPECT_EQ(Utf8(custom.GetDescription()), "Out of memory");
    const GCustomException copy(other);
    EXPECT_EQ(Utf8(copy.GetDescription()), "text");
}

// ---- running out of memory while the context is captured

struct HeapHook : GAllocator
{
    using GAllocator::sRawHeapAlloc;
    using GAllocator::sReservedBuffer;
};

// Subscribed for exactly its lifetime, so the signal never keeps a receiver that has been
// destroyed.
class LowMemoryCounter : public GReceiver<GEmptyMessage>
{
public:
    LowMemoryCounter() { Subscribe(GBasicSignals::cLowMemory); }
    ~LowMemoryCounter() override { UnSubscribe(GBasicSignals::cLowMemory); }
    void Receive(int32_t, const GEmptyMessage&) override { ++mCalls; }
    int mCalls = 0;
};

void* FailingHeap(size_t) { return nullptr; }

TEST_F(GExceptionTest, CaptureThatRunsOutOfMemoryLeavesTheContextEmpty)
{
    // Called while the heap still works, so that first use of the allocator does not fall into the
    // failing stretch below.
    GAllocator::GetInstance();
    const GString longText(std::string(3000, 'x').c_str());  // copied from the heap, past the pools
    GExceptionLocation location(longText);
    LowMemoryCounter counter;
    void* const reserve = HeapHook::sReservedBuffer;

    // Only the construction stands between the two swaps: anything else that needs the heap here,
    // an assertion included, could fail as well.
    HeapHook::sRawHeapAlloc = FailingHeap;
    GSimpleException e(2452);
    HeapHook::sRawHeapAlloc = std::malloc;

    EXPECT_EQ(e.GetExceptionID(), 2452);
    EXPECT_EQ(Utf8(e.GetFullDescription()), "Invalid data to decode");
    // The failure stayed inside the capture: no reserve spent, no low-memory alarm.
    EXPECT_EQ(HeapHook::sReservedBuffer, reserve);
    EXPECT_EQ(counter.mCalls, 0);
    // Afterwards the thread's allocations get the full new-handler again.
    EXPECT_FALSE(GAllocator::SetFailFast(false));
    // 3000 characters of context, 2 for the separator ": " and 22 for "Invalid data to decode":
    // with the heap back, the capture works again.
    EXPECT_EQ(Utf8(GSimpleException(2452).GetFullDescription()).size(), 3000u + 2 + 22);
}

} // namespace
