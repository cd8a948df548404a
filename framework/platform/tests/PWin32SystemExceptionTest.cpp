/*
 * These tests check the text, the code and the throwing rules of the exception made from Windows
 * error codes. Describe builds a temporary exception for a code and returns its description as
 * UTF-8, and the text tests compare that with the fallback prefix. The last test drives the two
 * static checks from a table, setting the thread's last error before each call.
 */
#include "win32/PWin32SystemException.h"

#include "../../core/tests/GMessageTestSupport.h"
#include "GExceptionLocation.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

// Tests search for this with rfind(prefix, 0), which can match at index 0 alone: npos means the
// text does not start with the fallback, and 0 means it does.
const char cFallbackStart[] = "Get system error string for error code ";

class PWin32SystemExceptionTest : public GMessageTestBase
{
protected:
    void SetUp() override
    {
        GMessageTestBase::SetUp();
        GException::Initialize();
    }

    static std::string Describe(int32_t code) { return Utf8(PWin32SystemException(code).GetDescription()); }
};

TEST_F(PWin32SystemExceptionTest, DescribesEveryCodeTheSystemKnows)
{
    // The codes the platform layer and its stand-in report.
    const int32_t codes[] = {1,   2,   3,   4,   5,   6,   8,   14,  17,  18,  21,   32,   33,  38,
                             50,  53,  67,  80,  87,  109, 112, 122, 123, 126, 127,  145,  161, 183,
                             206, 234, 267, 288, 317, 1004, 1113, 1460};
    for (int32_t code : codes) {
        SCOPED_TRACE(code);
        const std::string text = Describe(code);
        // This has to stop the test on empty text, because back() below is undefined on an empty
        // string.
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.rfind(cFallbackStart, 0), std::string::npos) << text;
        EXPECT_NE(text.back(), '\n');  // the closing CR LF is gone
        EXPECT_NE(text.back(), '\r');
        EXPECT_NE(text, "A Win32 System Error has occurred");
    }
}

TEST_F(PWin32SystemExceptionTest, CarriesItsCodeUnderMessage40073)
{
    const PWin32SystemException e(5);
    EXPECT_EQ(e.GetExceptionID(), 40073);
    EXPECT_EQ(e.GetSystemErrorCode(), 5);
    const GString path("C:\\locked.txt");
    // The location has to be alive when the next exception is built and described, so the test
    // makes a new one instead of reusing e, which was created before it.
    GExceptionLocation location(path);
    EXPECT_EQ(Utf8(PWin32SystemException(5).GetFullDescription()), "C:\\locked.txt: " + Describe(5));
}

TEST_F(PWin32SystemExceptionTest, OtherLanguagesGetTheUsersDefaultText)
{
    GTestStringPool::AddTable(GString("frFR"));
    ASSERT_TRUE(GTestStringPool::SetLanguage(GString("frFR")));
    const std::string text = Describe(2);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.rfind(cFallbackStart, 0), std::string::npos) << text;
}

TEST_F(PWin32SystemExceptionTest, UnknownCodeGivesTheFallbackText)
{
    // 0x20000001 is 536870913 in decimal, the number the expected text carries. Bit 29 is reserved
    // for application-defined codes, so the system has no message for it.
    const std::string text = Describe(0x20000001);
    const std::string start = std::string(cFallbackStart) + "536870913 failed with error code ";
    ASSERT_EQ(text.rfind(start, 0), 0u) << text;
    // The prefix was asserted above, so what is left is the trailing number. It is checked for
    // emptiness first, as the digit search would also return npos for an empty string.
    const std::string lastError = text.substr(start.size());
    ASSERT_FALSE(lastError.empty());
    EXPECT_EQ(lastError.find_first_not_of("0123456789"), std::string::npos) << text;
    EXPECT_NE(lastError, "0");
    // Negative codes read in signed decimal.
    EXPECT_EQ(Describe(-2).rfind(std::string(cFallbackStart) + "-2 failed", 0), 0u);
}

TEST_F(PWin32SystemExceptionTest, ChecksThrowTheLastErrorOnlyForFailures)
{
    // handle selects the check: CheckHandle reads pointer and CheckForErrors reads result, so the
    // other field is ignored. A thrown value of 0 stands for no exception.
    struct Row { const char* name; bool handle; int32_t result; void* pointer; uint32_t lastError; int32_t thrown; };
    int valid = 0;
    // A throw needs both a failing value and a nonzero last error. Result 1 with error 5 gives 0
    // because the call succeeded, and result 0 with error 0 gives 0 because there is nothing to
    // report.
    const Row rows[] = {
        {"result 0, no error", false, 0, nullptr, 0, 0},
        {"result 0, error 5", false, 0, nullptr, 5, 5},
        {"result 1, error 5", false, 1, nullptr, 5, 0},
        {"invalid handle, error 5", true, 0, INVALID_HANDLE_VALUE, 5, 5},
        {"null handle, error 6", true, 0, nullptr, 6, 6},
        {"null handle, no error", true, 0, nullptr, 0, 0},
        {"valid handle, error 5", true, 0, &valid, 5, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int32_t thrown = 0;
        ::SetLastError(row.lastError);
        // Nothing may come between setting the last error and the check, since another Windows
        // call could replace the value.
        try {
            if (row.handle) PWin32SystemException::CheckHandle(row.pointer);
            else PWin32SystemException::CheckForErrors(row.result);
        } catch (const PWin32SystemException& e) {
            thrown = e.GetSystemErrorCode();
        }
        EXPECT_EQ(thrown, row.thrown);
    }
}

} // namespace
