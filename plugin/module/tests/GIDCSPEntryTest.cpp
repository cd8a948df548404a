// The entry classes driven directly against the stand-in host: the host-window hooks, the unit
// table and a failing command reported to the user.
#include "GIDCSPActionComponent.h"
#include "GIDCSPHostHooks.h"
#include "GIDCSPStartupShutdown.h"

#include "GFileSystem.h"
#include "HostQtSupport.h"
#include "StandInHost.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>
#include <w32windowtable.h>

#include <string>
#include <vector>

namespace {

HWND HandleOf(QWidget& widget)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(widget.winId()));
}

/// Enters a Qt window into the window table ahead of the host's, as the Qt UI layer's windows
/// are when the layer first touches them.
HWND Enter(QWidget& widget)
{
    const RECT rect{0, 0, 100, 100};
    return W32AddWindow(static_cast<uintptr_t>(widget.winId()), nullptr, WS_OVERLAPPEDWINDOW, &rect, nullptr, nullptr);
}

std::vector<std::string> Events(const standin::StandInHost& host)
{
    return const_cast<standin::StandInHost&>(host).GetModalStates().GetEvents();
}

} // namespace

// Nested runs give their tokens back innermost first; a second end of one begin gives back
// nothing more, and an end with nothing kept does nothing.
TEST(GIDCSPHostHooksTest, ModalTokensAreKeptAsAStack)
{
    standin::StandInHost host;
    EndHostModal(nullptr);
    BeginHostModal(nullptr);
    BeginHostModal(nullptr);  // an error box inside the dialog
    BeginHostModal(nullptr);  // and a preference alert inside that
    EXPECT_EQ(3, GetHostModalDepth());
    EndHostModal(nullptr);
    EndHostModal(nullptr);
    EndHostModal(nullptr);
    EndHostModal(nullptr);
    EXPECT_EQ(0, GetHostModalDepth());
    EXPECT_EQ((std::vector<std::string>{"begin 1", "begin 2", "begin 3", "end 3", "end 2", "end 1"}), Events(host));
    EXPECT_TRUE(host.GetModalStates().IsBalanced()) << host.GetModalStates().Describe();
}

// A begin that gets no token from the host keeps none, so its end never gives back the token of
// the run around it.
TEST(GIDCSPHostHooksTest, ABeginWithoutTheHostsUtilitiesGivesBackNothing)
{
    standin::StandInHost host;
    BeginHostModal(nullptr);
    host.WithholdInterface(0x681);
    BeginHostModal(nullptr);
    EndHostModal(nullptr);
    EXPECT_EQ(std::vector<std::string>{"begin 1"}, Events(host));
    EXPECT_EQ(1, GetHostModalDepth());
    EndHostModal(nullptr);  // the host's utilities are gone: the token is dropped with the run
    EXPECT_EQ(0, GetHostModalDepth());
}

// The Qt UI layer's own windows come before the host's in the window table and are passed over;
// a plain Qt main window of a host built on Qt is the host's.
TEST(GIDCSPHostHooksTest, TheMainWindowIsTheFirstWindowThatIsNotTheQtLayers)
{
    standin::InstallQtWindowResolver();
    QDialog dialog;
    QWidget tool(nullptr, Qt::Tool);
    ASSERT_NE(nullptr, Enter(dialog));
    ASSERT_NE(nullptr, Enter(tool));
    {
        standin::StandInHost host;
        EXPECT_EQ(host.GetMainWindow(), FindHostMainWindow());
    }
    QWidget hostWindow;
    ASSERT_NE(nullptr, Enter(hostWindow));
    EXPECT_EQ(HandleOf(hostWindow), FindHostMainWindow());
    W32RemoveWindow(HandleOf(hostWindow));
    W32RemoveWindow(HandleOf(tool));
    W32RemoveWindow(HandleOf(dialog));
    EXPECT_EQ(nullptr, FindHostMainWindow());
}

TEST(GIDCSPUnitTest, HostUnitClassesMapToFrameworkUnits)
{
    const struct {
        ClassID unitClass;
        GUnitSupport::Unit unit;
    } rows[] = {{4609, GUnitSupport::cPoints},      {4610, GUnitSupport::cPicas},       {4611, GUnitSupport::cInches},
                {4612, GUnitSupport::cInches},      {4613, GUnitSupport::cMillimeters}, {4614, GUnitSupport::cCentimeters},
                {4608, GUnitSupport::cPoints},      {4615, GUnitSupport::cPoints},      {0, GUnitSupport::cPoints},
                {0xFFFFFFFF, GUnitSupport::cPoints}};
    for (const auto& row : rows) EXPECT_EQ(row.unit, MapHostUnitClass(row.unitClass)) << row.unitClass;

    standin::StandInHost host;
    host.SetMeasurementUnit(4613);
    EXPECT_EQ(GUnitSupport::cMillimeters, GetHostMeasurementUnitCode());
}

// A framework exception inside the command (the dialog cannot find its geometry file without
// the plug-in's preference folder) is shown in an error box inside the host's modal state and
// never reaches the host.
TEST(GIDCSPActionComponentTest, AFailingCommandIsReportedAndReturns)
{
    standin::StandInHost host;
    standin::ModalAutoAnswer answer(host, true, QString());
    standin::DocumentDescription document;
    document.name = "Brochure.indd";
    document.pageCount = 1;
    document.width = document.height = 500;
    host.OpenDocument(document);
    {
        GIDCSPActionComponent component(nullptr);
        GIDCSPStartupShutdown startup(nullptr);
        EXPECT_EQ(nullptr, startup.QueryInterface(IID_IOWNEROBJECT));
        const GPathName prefs = GFileSystem::GetSpecialPath(36);
        GFileSystem::RemoveSpecialPath(36);
        EXPECT_NO_THROW(component.DoAction(nullptr, GIDCSPHostID::cExportAction));
        GFileSystem::AddSpecialPath(36, prefs);
    }
    ASSERT_EQ(1, answer.GetBoxTexts().size());
    EXPECT_TRUE(answer.GetBoxTexts()[0].startsWith(QStringLiteral("Plug-in Error: "))) << answer.GetBoxTexts()[0].toStdString();
    EXPECT_EQ(1, host.GetModalStates().GetBeginCount());
    EXPECT_TRUE(host.GetModalStates().IsBalanced()) << host.GetModalStates().Describe();
    EXPECT_EQ(0, host.GetHeldReferenceCount());
}
