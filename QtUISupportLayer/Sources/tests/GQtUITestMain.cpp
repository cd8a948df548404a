// The main of the Qt UI layer's tests: a widget application on Qt's off-screen platform (or the
// X server that the test command starts), the framework started, and the same German locale and
// eastern zone as the other Qt layers' tests, so that nothing may follow the C library's locale.
#include "GBasicFrameworkCoreLayer.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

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
