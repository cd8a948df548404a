// Tests of the scoped signal blocker.
#include "GBQCSignalBlocker.h"

#include <gtest/gtest.h>

namespace {

TEST(GBQCSignalBlockerTest, NestedBlockersEndInTheOutermostState)
{
    QObject object;
    int nameSignals = 0;
    QObject::connect(&object, &QObject::objectNameChanged, [&] { ++nameSignals; });
    {
        GBQCSignalBlocker outer(object);
        EXPECT_TRUE(object.signalsBlocked());
        {
            // The inner blocker finds signals already blocked and must put back that state, not
            // unblock; otherwise the check after its scope fails.
            GBQCSignalBlocker inner(&object);
            object.setObjectName(QStringLiteral("a"));
        }
        EXPECT_TRUE(object.signalsBlocked());
    }
    EXPECT_FALSE(object.signalsBlocked());
    EXPECT_EQ(nameSignals, 0);
    object.setObjectName(QStringLiteral("b"));
    // Only the rename to "b" is counted: the signal of the blocked rename is dropped, not sent
    // later.
    EXPECT_EQ(nameSignals, 1);

    // Signals blocked by hand beforehand stay blocked after a blocker ends.
    object.blockSignals(true);
    { GBQCSignalBlocker blocker(object); }
    EXPECT_TRUE(object.signalsBlocked());
}

} // namespace
