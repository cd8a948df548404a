// The main of the product UI layer's tests: widgets need a QApplication, which runs on the
// offscreen platform unless the environment names another. Otherwise as the Qt layers' shared test
// main: the framework started, a German locale and a zone east of UTC, which no text or number of
// the widgets may follow.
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!GBasicFrameworkCoreLayer::Initialize()) return 2;
    const int result = RUN_ALL_TESTS();
    GBasicFrameworkCoreLayer::Finalize();
    return result;
}
