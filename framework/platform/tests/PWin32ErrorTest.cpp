#include "win32/PWin32Error.h"

#include "GException.h"
#include "win32/PWin32SystemException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

/// "none", "system <code>" or "simple <id>": what a check threw.
template <class Check>
std::string Outcome(Check check)
{
    try {
        check();
    } catch (const PWin32SystemException& e) {
        return "system " + std::to_string(e.GetSystemErrorCode());
    } catch (const GSimpleException& e) {
        return "simple " + std::to_string(e.GetExceptionID());
    }
    return "none";
}

TEST(PWin32ErrorTest, WindowsCodesOtherThanZeroThrow)
{
    EXPECT_EQ(Outcome([] { PWin32CheckError(0); }), "none");
    EXPECT_EQ(Outcome([] { PWin32CheckError(183); }), "system 183");
    EXPECT_EQ(Outcome([] { PWin32ThrowError(2); }), "system 2");
}

TEST(PWin32ErrorTest, HResultsThrowByFacility)
{
    struct Row { uint32_t result; const char* outcome; };
    const Row rows[] = {
        {0x00000000u, "none"},
        {0x80070005u, "system -2147024891"},  // a wrapped ERROR_ACCESS_DENIED keeps the whole HRESULT
        {0x00070002u, "system 458754"},       // the facility alone decides
        {0x80004005u, "simple 40071"},        // E_FAIL
        {0x00000001u, "simple 40071"},        // S_FALSE is no success here
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.result);
        EXPECT_EQ(Outcome([&] { PWin32CheckHResult(static_cast<int32_t>(row.result)); }), row.outcome);
    }
}

} // namespace
