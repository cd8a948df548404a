// The main of the Qt UI layer's tests: a widget application on Qt's off-screen platform (or the
// X server that the test command starts), the framework started, and the same German locale and
// eastern zone as the other Qt layers' tests, so that nothing may follow the C library's locale.
#include "GBasicFrameworkCoreLayer.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

/// The test root keeps the stand-in's settings of the environment from every test; a Windows
/// version that the test command wants comes as G_TEST_WINVER. It is handed over after the root
/// (priority 101) and before the framework's static objects, which ask for the version once.
struct TestWindowsVersion
{
    TestWindowsVersion()
    {
        if (const char* version = std::getenv("G_TEST_WINVER")) ::setenv("W32_WINVER", version, 1);
    }
};
__attribute__((init_priority(102))) TestWindowsVersion gTestWindowsVersion;

} // namespace

int main(int argc, char** argv)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GBasicFrameworkCoreLayer::Initialize()) return 2;
    const int result = RUN_ALL_TESTS();
    GBasicFrameworkCoreLayer::Finalize();
    return result;
}
