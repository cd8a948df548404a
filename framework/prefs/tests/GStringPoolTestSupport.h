// framework/prefs/tests/GStringPoolTestSupport.h - the encodings and the real string pool for
// suites of the pool and of what renders through it.
#ifndef FRAMEWORK_PREFS_TESTS_GSTRINGPOOLTESTSUPPORT_H
#define FRAMEWORK_PREFS_TESTS_GSTRINGPOOLTESTSUPPORT_H

#include "GMessageTestSupport.h"
#include "GStringPool.h"

/// The encodings for the suite, and a fresh string pool with "enUS" current for each test.
class GStringPoolTestBase : public GEncodingTestBase
{
protected:
    void SetUp() override { GStringPool::Initialize(); }
    void TearDown() override
    {
        GStringPool::Finalize();
        GEncodingTestBase::TearDown();
    }
};

#endif // FRAMEWORK_PREFS_TESTS_GSTRINGPOOLTESTSUPPORT_H
