// The core's view of the preferences reaches the facade while it runs, and nothing before or
// after.
#include "GPreferenceAccess.h"

#include "GEncodingTestSupport.h"
#include "GPrefMemoryModule.h"
#include "GPreferences.h"

#include <gtest/gtest.h>

namespace {

// Follows one value through the access layer and the static facade: set by one, seen by both while
// the facade runs. After Finalize, reads give the shared empty string and a write must simply
// return.
class GPreferenceAccessTest : public GEncodingTestBase {};

TEST_F(GPreferenceAccessTest, ReadsAndWritesTheFacadesModulesWhileItRuns)
{
    const GBuffer group("General"), key("Unit");
    GPreferences::Initialize();
    GPreferences::SetPrefModule(GPreferences::cUserModule, new GPrefMemoryModule, true);
    EXPECT_FALSE(GPreferenceAccess::Has(group, key));
    GPreferenceAccess::Set(GPreferences::cUserModule, group, key, GString("cm"));
    EXPECT_TRUE(GPreferences::Has(group, key));
    // Addresses are compared, so the access layer must pass on the facade's own string; a copy
    // with equal text would fail.
    EXPECT_EQ(&GPreferenceAccess::Get(group, key), &GPreferences::Get(group, key));
    EXPECT_EQ(GPreferenceAccess::Get(group, key), GString("cm"));
    GPreferences::Finalize();

    EXPECT_FALSE(GPreferenceAccess::Has(group, key));
    EXPECT_EQ(&GPreferenceAccess::Get(group, key), &GString::cEmptyString);
    GPreferenceAccess::Set(GPreferences::cUserModule, group, key, GString("mm"));  // goes nowhere
}

} // namespace
