// The main of the Qt layers' tests: they run with an application object and its event loop and
// with the framework started, in a German locale and a zone east of UTC. Qt's application object
// takes the C library's locale from the environment, and neither the framework's number text nor
// the codecs nor the dates may follow it.
#include "GBasicFrameworkCoreLayer.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv)
{
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GBasicFrameworkCoreLayer::Initialize()) return 2;
    const int result = RUN_ALL_TESTS();
    GBasicFrameworkCoreLayer::Finalize();
    return result;
}
