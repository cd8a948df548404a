// framework/core/tests/GMessageTestSupport.h - the encodings and the string pool for suites that
// render messages.
#ifndef FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H
#define FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H

#include "GEncodingTestSupport.h"
#include "GString.h"
#include "GStringPool.h"
#include "GUTF8Encoding.h"

#include <string>

/// The encodings for the suite, and a fresh string pool with "enUS" current for each test.
class GMessageTestBase : public GEncodingTestBase
{
protected:
    void SetUp() override { GStringPool::Initialize(); }
    void TearDown() override
    {
        GStringPool::Finalize();
        GEncodingTestBase::TearDown();
    }
};

/// A text as UTF-8 bytes.
inline std::string Utf8(const GString& text) { return Text(text.GetBuffer(GUTF8Encoding::GetInstance())); }

/// A text in the WinAnsi encoding, as built-in tables hold theirs.
inline GString WinAnsi(const char* text) { return GString(text, GWinAnsiEncoding::GetInstance(), true); }

#endif // FRAMEWORK_CORE_TESTS_GMESSAGETESTSUPPORT_H
