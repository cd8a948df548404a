// CSPluginUILayer/Sources/tests/GCSPluginUILayerTest.cpp - the plug-in's UI layer and its message
// boxes inside the stand-in host, whose modal-state record shows every run the host was told of.
#include "GCSPUUserMessage.h"
#include "GCSPluginLayer.h"
#include "GCSPluginUILayer.h"

#include "GQStringSupport.h"
#include "GQUIUserMessage.h"
#include "GQtUISupportLayer.h"
#include "GQtTestSupport.h"
#include "HostQtSupport.h"
#include "StandInHost.h"
#include "UtilsBoss.h"

#include <QAbstractButton>
#include <QDir>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

/// The host's modal state for the dialogs, as the plug-in's entry keeps it: a token taken at
/// the begin-modal hook and given back at the end-modal hook.
int32 sToken = 0;

void BeginHostModal(HWND)
{
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
    sToken = modal->BeginModalState();
}

void EndHostModal(HWND)
{
    if (!sToken) return;
    InterfacePtr<IModalStateUtils> modal(UtilsBoss::QueryUtils<IModalStateUtils>());
    modal->EndModalState(sToken);
    sToken = 0;
}

/// A service installed before the layer, which counts its deletion.
class GRecordingUserMessage : public GUserMessage
{
public:
    explicit GRecordingUserMessage(int& deletions) : mDeletions(deletions) {}
    ~GRecordingUserMessage() override { ++mDeletions; }

private:
    int& mDeletions;
};

const GCSPUUserMessage* InstalledPlugInService()
{
    return dynamic_cast<const GCSPUUserMessage*>(&GUserMessage::GetInstance());
}

class GCSPluginUILayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A box that the host was not told of is never answered: it is closed after a while,
        // so that the test fails rather than hangs.
        QObject::connect(&mStrayCloser, &QTimer::timeout, [this] {
            if (QWidget* stray = QApplication::activeModalWidget()) {
                ++mStrays;
                stray->close();
            }
        });
        mStrayCloser.start(3000);
        GCSPluginUILayer::Initialize();
        GQtUISupportLayer::SetBeginModalCallback(BeginHostModal);
        GQtUISupportLayer::SetEndModalCallback(EndHostModal);
    }
    void TearDown() override
    {
        EXPECT_EQ(0, mStrays) << "boxes that ran without the host's modal hooks";
        mHost.GetModalStates().SetBeginListener(nullptr);
        while (GCSPluginUILayer::GetUseCount() > 0) GCSPluginUILayer::Finalize();
    }

    /// Answers each modal run that the host is told of with `answer`, once its box is up.
    void AnswerWith(std::function<void(QMessageBox&)> answer)
    {
        mHost.GetModalStates().SetBeginListener([answer](int32_t) {
            QTimer::singleShot(0, [answer] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) answer(*box);
            });
        });
    }

    standin::StandInHost mHost;
    QTimer mStrayCloser;
    int mStrays = 0;
};

TEST_F(GCSPluginUILayerTest, ThePlugInsServiceReplacesTheOneBeforeAndOutlivesANestedStart)
{
    GCSPluginUILayer::Finalize();
    int deletions = 0;
    GUserMessage::SetInstance(new GRecordingUserMessage(deletions));

    GCSPluginUILayer::Initialize();
    EXPECT_EQ(1, deletions);
    const GCSPUUserMessage* service = InstalledPlugInService();
    ASSERT_NE(nullptr, service);
    EXPECT_EQ(1, GQtUISupportLayer::GetUseCount());
    EXPECT_NE(nullptr, GCSPluginLayer::GetTranslators());

    GCSPluginUILayer::Initialize();
    EXPECT_EQ(service, InstalledPlugInService());
    GCSPluginUILayer::Finalize();
    EXPECT_EQ(service, InstalledPlugInService());
    EXPECT_EQ(1, GQtUISupportLayer::GetUseCount());

    GCSPluginUILayer::Finalize();
    EXPECT_EQ(nullptr, InstalledPlugInService());
    EXPECT_EQ(0, GQtUISupportLayer::GetUseCount());
    EXPECT_EQ(nullptr, GCSPluginLayer::GetTranslators());

    // Without an Initialize, a Finalize changes nothing; the next start is whole and replaces
    // the Qt layer's own service.
    GCSPluginUILayer::Finalize();
    EXPECT_EQ(0, GCSPluginUILayer::GetUseCount());
    GUserMessage::SetInstance(new GQUIUserMessage);
    GCSPluginUILayer::Initialize();
    EXPECT_NE(nullptr, InstalledPlugInService());
    EXPECT_EQ(1, GQtUISupportLayer::GetUseCount());
}

/// Every box runs between the host's hooks: the host's record balances, one run per box.
TEST_F(GCSPluginUILayerTest, EveryBoxRunsBetweenTheHostsModalHooks)
{
    standin::ModalAutoAnswer answer(mHost, true, QStringLiteral(G_SCREENSHOT_DIR "/cspluginui"));
    const GUserMessage& service = GUserMessage::GetInstance();
    service.ShowInfoMessage(GString("Export to Parcelon"), GString("The PDF was handed over."));
    service.ShowErrorMessage(GString("Export to Parcelon error"), GString("No current document"));
    // The auto answer closes the box without a button, as the window's close control does.
    EXPECT_EQ(GUserMessage::cRefused, service.ShowWarningMessage(GString("Export"), GString("Go on?")));

    const standin::ModalStateRecorder& states = mHost.GetModalStates();
    EXPECT_EQ(3, states.GetBeginCount());
    EXPECT_TRUE(states.IsBalanced()) << states.Describe();
    EXPECT_EQ(QStringList({QStringLiteral("The PDF was handed over."), QStringLiteral("No current document"),
                           QStringLiteral("Go on?")}),
              answer.GetBoxTexts());
}

TEST_F(GCSPluginUILayerTest, BoxesHaveTheirIconsButtonsAndTexts)
{
    struct Seen
    {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        QString title, text;
        bool hasDefault = true;
    } seen;
    AnswerWith([&seen](QMessageBox& box) {
        seen = {box.icon(), box.standardButtons(), box.windowTitle(), box.text(), box.defaultButton() != nullptr};
        box.button(QMessageBox::Ok)->click();
    });
    const GUserMessage& service = GUserMessage::GetInstance();

    service.ShowErrorMessage(GString("Export to Parcelon error"), GString("Line one\r\nline two"));
    EXPECT_EQ(QMessageBox::Critical, seen.icon);
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), seen.buttons);
    EXPECT_EQ(QStringLiteral("Export to Parcelon error"), seen.title);
    EXPECT_EQ(QStringLiteral("Line one\nline two"), seen.text);

    service.ShowInfoMessage(GString("Export"), GString("Done"));
    EXPECT_EQ(QMessageBox::Information, seen.icon);
    EXPECT_EQ(QMessageBox::StandardButtons(QMessageBox::Ok), seen.buttons);

    EXPECT_EQ(GUserMessage::cAccepted, service.ShowWarningMessage(GString("Export"), GString("Go on?")));
    EXPECT_EQ(QMessageBox::Warning, seen.icon);
    EXPECT_EQ(QMessageBox::Ok | QMessageBox::Cancel, seen.buttons);
    EXPECT_FALSE(seen.hasDefault);

    AnswerWith([](QMessageBox& box) { box.button(QMessageBox::Cancel)->click(); });
    EXPECT_EQ(GUserMessage::cRefused, service.ShowWarningMessage(GString("Export"), GString("Go on?")));
    EXPECT_TRUE(mHost.GetModalStates().IsBalanced()) << mHost.GetModalStates().Describe();
    EXPECT_EQ(4, mHost.GetModalStates().GetBeginCount());
}

TEST_F(GCSPluginUILayerTest, ALongNameWrapsInsideTheBoxAndTheBoxKeepsToTheScreen)
{
    // A 400-character name without a space, as a path or a name of one word is.
    QString name;
    while (name.size() < 400) name += QStringLiteral("LongParcelonName");
    name.truncate(400);
    const QString text = QLatin1Char('"') + name + QStringLiteral("\": Unable to automatically launch Parcelon.");
    int width = 0, screen = 0;
    QString shown;
    AnswerWith([&](QMessageBox& box) {
        width = box.frameGeometry().width();
        screen = box.screen()->availableGeometry().width();
        shown = box.text();
        QDir().mkpath(QStringLiteral(G_SCREENSHOT_DIR "/cspluginui"));
        EXPECT_TRUE(box.grab().save(QStringLiteral(G_SCREENSHOT_DIR "/cspluginui/error-box-long-name.png")));
        box.button(QMessageBox::Ok)->click();
    });
    GUserMessage::GetInstance().ShowErrorMessage(GString("Export to Parcelon error"), GQStringSupport::ToGString(text, false));
    EXPECT_GT(width, 0);
    EXPECT_LE(width, screen);
    EXPECT_EQ(text, QString(shown).remove(QChar(0x200B))) << "the text lost or gained more than places to wrap";
    EXPECT_GT(shown.count(QChar(0x200B)), 10);
}

/// The services that the plug-in does not show answer as the base does.
TEST_F(GCSPluginUILayerTest, OtherRequestsShowNothing)
{
    const GUserMessage& service = GUserMessage::GetInstance();
    EXPECT_EQ(GUserMessage::cRefused, service.ShowYesNoMessage(GString("Export"), GString("Go on?")));
    GPathName folder("C:/out");
    EXPECT_FALSE(service.ShowOpenFolder(GString("Folder"), folder));
    EXPECT_EQ(0, mHost.GetModalStates().GetBeginCount());
}

} // namespace
