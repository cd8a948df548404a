// The main of the Qt UI layer's own start-up and window tests: as the layer's shared main, but
// without an application object, since the layer under test makes, shares or finds one itself;
// each test starts the layer (or an application) of its own. The framework holds one share for
// the whole run.
#include "GBasicFrameworkCoreLayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    ::testing::InitGoogleTest(&argc, argv);
    if (!GBasicFrameworkCoreLayer::Initialize()) return 2;
    const int result = RUN_ALL_TESTS();
    GBasicFrameworkCoreLayer::Finalize();
    return result;
}
