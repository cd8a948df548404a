// The plug-in module as the stand-in host loads it: its File-menu item, the export action's
// state, title and shortcut, its other actions, and the export dialog's modal runs in the host.
#include "HostQtSupport.h"
#include "HostTestSupport.h"
#include "IActionManager.h"
#include "ISession.h"
#include "StandInHost.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr ClassID cComponentClass = 0x198C00;
constexpr ActionID cAboutAction = 0x198C00;
constexpr ActionID cExportAction = 0x198C04;

/// An application for one test, shared by the module's Qt UI layer as a Qt host's would be.
class Application
{
public:
    Application() : mApplication(mArgc, mArgv) {}

private:
    int mArgc = 1;
    char mName[16] = "module-tests";
    char* mArgv[2] = {mName, nullptr};
    QApplication mApplication;
};

standin::DocumentDescription Brochure()
{
    standin::DocumentDescription d;
    d.name = "Brochure.indd";
    d.pageCount = 3;
    d.width = 595;
    d.height = 842;
    return d;
}

/// Makes the host know an action of the plug-in's component that no menu shows, as the host's
/// own declaration of the plug-in does for its About box.
void DeclareAction(ActionID action)
{
    ISession* session = GetExecutionContextSession();
    InterfacePtr<IApplication> application(session->QueryApplication());
    InterfacePtr<IActionManager> actions(application->QueryActionManager());
    actions->AddAction(cComponentClass, action, PMString("Plug-in action"), kNullString, 0, 0, kInvalidInterfaceID, 1);
}

class GIDCSPModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mHost = std::make_unique<standin::StandInHost>();
        std::string error;
        ASSERT_TRUE(mHost->LoadModule(G_PLUGIN_MODULE, error)) << error;
    }
    void TearDown() override
    {
        mHost->UnloadModules();
        EXPECT_EQ(std::vector<std::string>{}, mHost->GetFaults());
        EXPECT_TRUE(mHost->GetModalStates().IsBalanced()) << mHost->GetModalStates().Describe();
    }

    const standin::HostAction& ExportAction() const
    {
        const standin::HostAction* action = mHost->GetActionManager().FindAction(cExportAction);
        EXPECT_NE(nullptr, action);
        return *action;
    }

    Application mApplication;
    std::unique_ptr<standin::StandInHost> mHost;
};

} // namespace

// The start-up service adds the export action and one File-menu item; a second host session
// finds the action known and adds neither again.
TEST_F(GIDCSPModuleTest, StartupAddsTheActionAndItsFileMenuItemOnce)
{
    mHost->RunStartupServices();
    const std::vector<standin::HostMenuItem>& items = mHost->GetActionManager().GetAllMenuItems();
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(cExportAction, items[0].action);
    EXPECT_EQ("Main:&File", items[0].menuPath);
    EXPECT_EQ(1426.0, items[0].position);
    EXPECT_FALSE(items[0].separatorBefore);
    const std::vector<standin::HostAction>& actions = mHost->GetActionManager().GetActions();
    EXPECT_EQ(1, std::count_if(actions.begin(), actions.end(),
                               [](const standin::HostAction& a) { return a.id == cExportAction; }));
    EXPECT_EQ(cComponentClass, ExportAction().component);
    EXPECT_EQ("KBSCE File menu", ExportAction().area);
    EXPECT_TRUE(ExportAction().userEditable);
}

// Without a front document the action is disabled and still carries its title and shortcut;
// with one it is enabled, and the update keeps the one shortcut.
TEST_F(GIDCSPModuleTest, TheActionFollowsTheFrontDocument)
{
    mHost->UpdateActionStates();
    EXPECT_FALSE(ExportAction().enabled);
    EXPECT_EQ("Export to Parcelon...", ExportAction().name);
    EXPECT_EQ("Alt+Shift+E", mHost->GetActionManager().GetShortcutText(cExportAction));
    std::string error;
    EXPECT_FALSE(mHost->Invoke("Export to Parcelon...", error));
    EXPECT_EQ("menu item \"Export to Parcelon...\" is disabled", error);

    mHost->OpenDocument(Brochure());
    mHost->UpdateActionStates();
    EXPECT_TRUE(ExportAction().enabled);
    EXPECT_EQ(1u, mHost->GetActionManager().GetShortcuts().size());
    mHost->CloseDocument();
    mHost->UpdateActionStates();
    EXPECT_FALSE(ExportAction().enabled);
    EXPECT_EQ("Alt+Shift+E", mHost->GetActionManager().GetShortcutText(cExportAction));
}

// A missing host part skips its step: no shortcut without the shortcut-text utilities, and the
// state and title are still set.
TEST_F(GIDCSPModuleTest, AMissingHostPartSkipsItsStep)
{
    mHost->WithholdInterface(0x1610B);
    mHost->OpenDocument(Brochure());
    mHost->UpdateActionStates();
    EXPECT_TRUE(ExportAction().enabled);
    EXPECT_EQ("Export to Parcelon...", ExportAction().name);
    EXPECT_EQ("", mHost->GetActionManager().GetShortcutText(cExportAction));
}

// The About box names the product, its maker and the version; any other action shows nothing,
// runs no modal state and exports nothing.
TEST_F(GIDCSPModuleTest, AboutShowsOneBoxAndOtherActionsDoNothing)
{
    mHost->OpenDocument(Brochure());
    for (ActionID other : {ActionID(0x198C01), ActionID(0x198C05), ActionID(0x1), ActionID(0x198C03)}) {
        DeclareAction(other);
        std::string error;
        EXPECT_TRUE(mHost->DoAction(other, error)) << error;
    }
    EXPECT_TRUE(mHost->GetAlerts().GetAlerts().empty());
    EXPECT_EQ(0, mHost->GetModalStates().GetBeginCount());
    EXPECT_TRUE(mHost->GetExports().empty());

    DeclareAction(cAboutAction);
    std::string error;
    ASSERT_TRUE(mHost->DoAction(cAboutAction, error)) << error;
    const std::vector<standin::AlertRecord>& alerts = mHost->GetAlerts().GetAlerts();
    ASSERT_EQ(1u, alerts.size());
    EXPECT_NE(std::string::npos, alerts[0].message.find("Dovrane"));
    EXPECT_NE(std::string::npos, alerts[0].message.find("Harbrix"));
    EXPECT_NE(std::string::npos, alerts[0].message.find("\u00a9"));
    EXPECT_NE(std::string::npos, alerts[0].message.find("13"));
    EXPECT_EQ("OK", alerts[0].buttons[0]);
    EXPECT_EQ("", alerts[0].buttons[1]);
    EXPECT_EQ("", alerts[0].buttons[2]);
    EXPECT_EQ(1, alerts[0].defaultButton);
    EXPECT_EQ(1, alerts[0].cancelButton);
}

// The host's measurement unit reaches the dialog's unit spin boxes: 4611 and 4612 both show
// inches, an unknown class points.
TEST_F(GIDCSPModuleTest, TheHostsUnitReachesTheDialogsSpinBoxes)
{
    const struct {
        ClassID unitClass;
        const char* symbol;
    } rows[] = {{4609, "pt"}, {4610, "p"}, {4611, "in"}, {4612, "in"}, {4613, "mm"}, {4614, "cm"}, {4615, "pt"}, {0, "pt"}};
    mHost->OpenDocument(Brochure());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unitClass);
        mHost->SetMeasurementUnit(row.unitClass);
        std::vector<std::string> texts;
        mHost->GetModalStates().SetBeginListener([&](int32_t) {
            QTimer::singleShot(0, [&] {
                QWidget* dialog = QApplication::activeModalWidget();
                ASSERT_NE(nullptr, dialog);
                for (QAbstractSpinBox* box : dialog->findChildren<QAbstractSpinBox*>())
                    if (box->inherits("GQUIUnitSpinBox")) texts.push_back(box->text().toStdString());
                dialog->close();
            });
        });
        std::string error;
        ASSERT_TRUE(mHost->Invoke("Export to Parcelon...", error)) << error;
        ASSERT_FALSE(texts.empty());
        for (const std::string& text : texts) {
            const std::string symbol = " " + std::string(row.symbol);
            EXPECT_TRUE(text.size() > symbol.size() && text.compare(text.size() - symbol.size(), symbol.size(), symbol) == 0)
                << text;
        }
    }
    mHost->GetModalStates().SetBeginListener(nullptr);
    EXPECT_EQ(8, mHost->GetModalStates().GetBeginCount());
}

// The export inside the dialog: the PDF is written, and with no printer processor to take the
// job an error box opens inside the dialog's modal run; the host's tokens balance across both.
TEST_F(GIDCSPModuleTest, ModalTokensBalanceAcrossTheDialogAndANestedErrorBox)
{
    const auto folder = standin::MakeTestFolder("parcelons");
    const std::string command = std::string("\"") + G_MAKE_SAMPLE_PARCELON + "\" \"" + folder.string() +
                                "\" \"Sample Press\" > /dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    mHost->OpenDocument(Brochure());
    standin::ModalAutoAnswer answer(*mHost, true, QString());
    std::string error;
    ASSERT_TRUE(mHost->Invoke("Export to Parcelon...", error)) << error;

    ASSERT_EQ(1u, mHost->GetExports().size());
    EXPECT_EQ(kSuccess, mHost->GetExports()[0]->result) << mHost->GetExports()[0]->error;
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), mHost->GetExports()[0]->pages);
    ASSERT_EQ(1, answer.GetBoxTexts().size());
    EXPECT_TRUE(answer.GetBoxTexts()[0].startsWith(QStringLiteral("\"Sample Press\": Unable to automatically launch Parcelon")))
        << answer.GetBoxTexts()[0].toStdString();
    EXPECT_EQ((std::vector<std::string>{"begin 1", "begin 2", "end 2", "end 1"}), mHost->GetModalStates().GetEvents());
}
