// QtUISupportLayer/Sources/tests/GQUIUserMessageTest.cpp - the Qt user-message service and the
// alert box: each box, its buttons and answers, each inside one begin/end-modal pair.
#include "GQUIUserMessage.h"

#include "GFileSystem.h"
#include "GQUISupport.h"
#include "GQtTestSupport.h"
#include "GQtUIModalAnswers.h"
#include "GQtUISupportLayer.h"

#include <QAbstractButton>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

/// What one box showed.
struct Shown
{
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton, escapeButton;
    // Starts at the value RunOne rejects, so a box that was never inspected fails the check.
    bool quitsOnClose = true;
    bool hasIconPixmap = false;
};

QString ButtonText(const QAbstractButton* button)
{
    // Drops the mnemonic mark, which is not part of the visible text. Without a button the result
    // is empty, which the alert cases use to expect that no escape button was set.
    return button ? button->text().remove(QLatin1Char('&')) : QString();
}

/// Records the box, then gives the answer.
GQtUIModalAnswers::Answer Inspect(Shown& shown, GQtUIModalAnswers::Answer answer)
{
    // The record is held by reference and filled while the modal call runs, so it has to outlive
    // that call; the answer is copied into the closure.
    return [&shown, answer](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // A modal widget that is no message box fails here, and the lambda returns without giving
        // the answer.
        ASSERT_NE(nullptr, box);
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        for (QAbstractButton* button : box->buttons()) shown.buttons.append(ButtonText(button));
        // The order of buttons in a box depends on the platform's style. Sorting makes it
        // comparable, so the expected lists are written alphabetically.
        shown.buttons.sort();
        shown.defaultButton = ButtonText(box->defaultButton());
        shown.escapeButton = ButtonText(box->escapeButton());
        shown.quitsOnClose = box->testAttribute(Qt::WA_QuitOnClose);
        shown.hasIconPixmap = !box->iconPixmap().isNull();
        // Comes last because the answer may close the box; everything has been read by then.
        answer(modal);
    };
}

class GQUIUserMessageTest : public ::testing::Test
{
protected:
    // Declared before the service, so the layer is built first and torn down last.
    ScopedLayer mLayer;
    /// Runs the call with one answer and checks that the box ran inside one balanced pair.
    void RunOne(const std::function<void()>& call, GQtUIModalAnswers::Answer answer, Shown& shown)
    {
        // Made anew for each call, so the counts below belong to this one box.
        GQtUIModalAnswers answers;
        // The answer must be queued before the call, which returns only when its box has been
        // closed.
        answers.Add(Inspect(shown, answer));
        call();
        // The first count shows that the queued answer was used, the second that no further box
        // came up without one.
        EXPECT_EQ(0, answers.GetPending());
        EXPECT_EQ(0, answers.GetUnanswered());
        EXPECT_TRUE(answers.GetRecorder().IsBalanced()) << answers.GetRecorder().Describe();
        EXPECT_EQ(1, answers.GetRecorder().GetBeginCount()) << answers.GetRecorder().Describe();
        // A window with this attribute counts when Qt decides whether the last window has closed,
        // so closing a box that had it could end the application.
        EXPECT_FALSE(shown.quitsOnClose);
    }

    GQUIUserMessage mService;
};

// Texts made as the tests run: the encodings do not exist yet while statics are made.
const char* const cTitle = "Export";
const char* const cText = "The export needs an answer.";

TEST_F(GQUIUserMessageTest, MessageBoxesTheirButtonsAndAnswers)
{
    using Answers = GQtUIModalAnswers;
    // Installed before the reference is taken, which would otherwise be to whatever service was
    // there before.
    GUserMessage::SetInstance(new GQUIUserMessage);
    const GUserMessage& installed = GUserMessage::GetInstance();
    struct Case
    {
        const char* name;
        std::function<int()> call;
        Answers::Answer answer;
        // The call's answer as a number: 0 for accepted, 1 for refused, and -1 where the operation
        // returns nothing and the lambda supplies it.
        int result;
        QMessageBox::Icon icon;
        QStringList buttons;
        const char* defaultButton;
    };
    const QStringList okCancel{"Cancel", "OK"}, yesNo{"No", "Yes"}, ok{"OK"};
    // Escape and closing the window count as the refusing button wherever there are two, though
    // the default button is the accepting one. The lambdas refer to the local service, so they may
    // be called only within this test. The "message" row calls the fixture's own service and gets
    // the same warning box as the installed one.
    const std::vector<Case> cases = {
        {"info", [&] { installed.ShowInfoMessage(cTitle, cText); return -1; }, Answers::Click(QMessageBox::Ok, "box-info"),
         -1, QMessageBox::Information, ok, "OK"},
        {"info closed", [&] { installed.ShowInfoMessage(cTitle, cText); return -1; }, Answers::Close(), -1,
         QMessageBox::Information, ok, "OK"},
        {"error", [&] { installed.ShowErrorMessage(cTitle, cText); return -1; }, Answers::Escape("box-error"), -1,
         QMessageBox::Critical, ok, "OK"},
        {"warning OK", [&] { return int(installed.ShowWarningMessage(cTitle, cText)); },
         Answers::Click(QMessageBox::Ok, "box-warning"), 0, QMessageBox::Warning, okCancel, "OK"},
        {"warning Cancel", [&] { return int(installed.ShowWarningMessage(cTitle, cText)); },
         Answers::Click(QMessageBox::Cancel), 1, QMessageBox::Warning, okCancel, "OK"},
        {"warning Escape", [&] { return int(installed.ShowWarningMessage(cTitle, cText)); }, Answers::Escape(), 1,
         QMessageBox::Warning, okCancel, "OK"},
        {"warning closed", [&] { return int(installed.ShowWarningMessage(cTitle, cText)); }, Answers::Close(), 1,
         QMessageBox::Warning, okCancel, "OK"},
        {"message", [&] { return int(mService.ShowMessage(cTitle, cText)); }, Answers::Click(QMessageBox::Ok), 0,
         QMessageBox::Warning, okCancel, "OK"},
        {"yes/no Yes", [&] { return int(installed.ShowYesNoMessage(cTitle, cText)); },
         Answers::Click(QMessageBox::Yes, "box-yes-no"), 0, QMessageBox::Question, yesNo, "Yes"},
        {"yes/no No", [&] { return int(installed.ShowYesNoMessage(cTitle, cText)); }, Answers::Click(QMessageBox::No), 1,
         QMessageBox::Question, yesNo, "Yes"},
        {"yes/no Escape", [&] { return int(installed.ShowYesNoMessage(cTitle, cText)); }, Answers::Escape(), 1,
         QMessageBox::Question, yesNo, "Yes"},
        {"yes/no closed", [&] { return int(installed.ShowYesNoMessage(cTitle, cText)); }, Answers::Close(), 1,
         QMessageBox::Question, yesNo, "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new record for each case, since Inspect appends the buttons to the list it finds.
        Shown shown;
        // No row expects -2, so a call that never stored a result is noticed.
        int result = -2;
        RunOne([&] { result = c.call(); }, c.answer, shown);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(QStringLiteral("Export"), shown.title);
        EXPECT_EQ(QStringLiteral("The export needs an answer."), shown.text);
        EXPECT_EQ(c.icon, shown.icon);
        EXPECT_EQ(c.buttons, shown.buttons);
        EXPECT_EQ(QString::fromLatin1(c.defaultButton), shown.defaultButton);
    }
}

TEST_F(GQUIUserMessageTest, AlertBoxesOfUpToFourButtons)
{
    using Answers = GQtUIModalAnswers;
    // The last one stays empty and marks a place without a button.
    const GString proceed("Proceed"), skip("Skip"), all("All"), stop("Stop"), none;
    struct Case
    {
        const char* name;
        int32_t icon;
        // The texts for the four places, in order. The result is the number of the place and not
        // of the visible button: with only the first and third given, the second button shown
        // still answers 3.
        GString b1, b2, b3, b4;
        Answers::Answer answer;
        int32_t result;
        QStringList buttons;
        // The text of the button set as escape button, empty if none was set. That does not mean
        // Escape does nothing: the last row expects an empty text here and still answers 4 on
        // Escape.
        const char* escape;
        QMessageBox::Icon shownIcon;
    };
    // The places map to Qt's Yes, No, YesToAll and Cancel, which is how the clicks name them. When
    // all texts are empty the box still gets one button, with Qt's own label. Icon numbers 1, 2
    // and 3 give critical, warning and information, while 0 and 7 give none.
    const std::vector<Case> cases = {
        {"one button", 3, proceed, none, none, none, Answers::Click(QMessageBox::Yes, "alert-one-button"), 1,
         {"Proceed"}, "Proceed", QMessageBox::Information},
        // Escape and the close button give the one button there is.
        {"one button, Escape", 3, proceed, none, none, none, Answers::Escape(), 1, {"Proceed"}, "Proceed",
         QMessageBox::Information},
        {"one button, closed", 3, proceed, none, none, none, Answers::Close(), 1, {"Proceed"}, "Proceed",
         QMessageBox::Information},
        {"Qt's own Yes", 1, none, none, none, none, Answers::Click(QMessageBox::Yes), 1, {"Yes"}, "Yes",
         QMessageBox::Critical},
        {"four, 1", 2, proceed, skip, all, stop, Answers::Click(QMessageBox::Yes, "alert-four-buttons"), 1,
         {"All", "Proceed", "Skip", "Stop"}, "Skip", QMessageBox::Warning},
        {"four, 2", 2, proceed, skip, all, stop, Answers::Click(QMessageBox::No), 2, {"All", "Proceed", "Skip", "Stop"},
         "Skip", QMessageBox::Warning},
        {"four, 3", 2, proceed, skip, all, stop, Answers::Click(QMessageBox::YesToAll), 3,
         {"All", "Proceed", "Skip", "Stop"}, "Skip", QMessageBox::Warning},
        {"four, 4", 2, proceed, skip, all, stop, Answers::Click(QMessageBox::Cancel), 4,
         {"All", "Proceed", "Skip", "Stop"}, "Skip", QMessageBox::Warning},
        {"four, Escape", 2, proceed, skip, all, stop, Answers::Escape(), 2, {"All", "Proceed", "Skip", "Stop"}, "Skip",
         QMessageBox::Warning},
        {"1 and 3", 7, proceed, none, all, none, Answers::Click(QMessageBox::YesToAll), 3, {"All", "Proceed"}, "",
         QMessageBox::NoIcon},
        // Qt finds Cancel as the escape button itself.
        {"1 and 4, Escape", 0, proceed, none, none, stop, Answers::Escape(), 4, {"Proceed", "Stop"}, "",
         QMessageBox::NoIcon},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        // Results start at 1, so -1 can only mean that the call stored nothing.
        int32_t result = -1;
        RunOne([&] { result = GQUISupport::ShowAlert(cTitle, cText, c.icon, c.b1, c.b2, c.b3, c.b4); }, c.answer, shown);
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(c.buttons, shown.buttons);
        EXPECT_EQ(QString::fromLatin1(c.escape), shown.escapeButton);
        // The first place is the default button in every case; it reads "Yes" only where no text
        // was given for it.
        EXPECT_EQ(c.buttons.contains(QStringLiteral("Yes")) ? QStringLiteral("Yes") : QStringLiteral("Proceed"),
                  shown.defaultButton);
        EXPECT_EQ(c.shownIcon, shown.icon);
    }
}

TEST_F(GQUIUserMessageTest, YesNoWithTheArtworkImage)
{
    const GPathName folder("C:/Alert Artwork");
    // The service is given only a file name, so the folder has to be registered for it to find the
    // image.
    GFileSystem::AddSpecialPath(54, folder);
    // QDir and QImage need a path of the host system, which the program's own form with a drive
    // letter need not be.
    const QString host = GQUISupport::ToQtFilePath(folder);
    // Saving an image does not create missing folders, so the folder comes first.
    ASSERT_TRUE(QDir().mkpath(host));
    QImage image(32, 32, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. The colour itself is not checked, only that the box has
    // a picture.
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(host + QStringLiteral("/Question.png")));

    // The answers are numbered as in the box without image: Yes gives 0, No gives 1.
    for (const auto& [button, result] : {std::pair<int, int>{QMessageBox::Yes, 0}, {QMessageBox::No, 1}}) {
        Shown shown;
        int answer = -1;
        RunOne([&] { answer = mService.ShowYesNoMessageWithImage(cTitle, cText, QStringLiteral("Question.png")); },
               GQtUIModalAnswers::Click(button, button == QMessageBox::Yes ? "alert-yes-no-image" : nullptr), shown);
        EXPECT_EQ(result, answer);
        EXPECT_EQ((QStringList{"No", "Yes"}), shown.buttons);
        EXPECT_TRUE(shown.hasIconPixmap);
        EXPECT_EQ(QStringLiteral("No"), shown.escapeButton);
    }
    // A missing image shows no icon and still asks.
    Shown shown;
    RunOne([&] { mService.ShowYesNoMessageWithImage(cTitle, cText, QStringLiteral("Missing.png")); },
           GQtUIModalAnswers::Click(QMessageBox::No), shown);
    EXPECT_FALSE(shown.hasIconPixmap);
    // The folder on disk and the registered path would both outlast the test. The host path was
    // worked out earlier, so deleting the folder does not depend on the registration.
    QDir(host).removeRecursively();
    GFileSystem::RemoveSpecialPath(54);
}

/// Stands in for another layer's service.
class RecordingMessage : public GUserMessage
{
public:
    // The count lives with the caller, who hands the object over and reads the number afterwards.
    // Through a reference the const operation below can still raise it.
    explicit RecordingMessage(int& warnings) : mWarnings(warnings) {}
    Result ShowWarningMessage(const GString&, const GString&) const override
    {
        ++mWarnings;
        return cAccepted;
    }

private:
    int& mWarnings;
};

TEST_F(GQUIUserMessageTest, ShowMessageIsTheInstalledServicesWarningAndTheBaseOperationsStay)
{
    // Declared outside the block because the installed service refers to it until another one
    // replaces it further down.
    int warnings = 0;
    {
        // The block ends this object before the second one of its kind is made below.
        GQtUIModalAnswers answers;
        GUserMessage::SetInstance(new RecordingMessage(warnings));
        // Called on the Qt service but answered by the installed one: the count rises to 1 and no
        // modal run begins.
        EXPECT_EQ(GUserMessage::cAccepted, mService.ShowMessage(cTitle, cText));
        EXPECT_EQ(0, answers.GetRecorder().GetBeginCount());
    }
    EXPECT_EQ(1, warnings);
    // Replaces the recording service, so that no installed object refers to the local count after
    // the test ends.
    GUserMessage::SetInstance(new GQUIUserMessage);

    // Nothing of these shows a box.
    GQtUIModalAnswers answers;
    GTable<GPathName> paths;
    // Filled beforehand to show that a refusal empties the caller's table and does not merely
    // leave it alone.
    paths.Append(GPathName("C:/kept.txt"));
    EXPECT_EQ(GUserMessage::cRefused, mService.ShowFileChooserDialog(cTitle, GTable<const GFileType*>(), paths));
    EXPECT_EQ(0, paths.GetCount());
    paths.Append(GPathName("C:/kept.txt"));
    // The cast selects the overload that takes a single file type.
    EXPECT_EQ(GUserMessage::cRefused, mService.ShowFileChooserDialog(cTitle, static_cast<const GFileType*>(nullptr), paths));
    EXPECT_EQ(0, paths.GetCount());
    GPathName folder("C:/kept");
    EXPECT_FALSE(mService.ShowOpenFolder(cTitle, folder));
    // Starts as true so that a write of false would show; the operation accepts without asking and
    // leaves the flag alone.
    bool dontShowAgain = true;
    EXPECT_EQ(GUserMessage::cAccepted, mService.ShowPreferenceMessage(cTitle, cText, dontShowAgain, true));
    EXPECT_TRUE(dontShowAgain);
    // Covers all the calls since this recorder was made, not just the last one.
    EXPECT_EQ(0, answers.GetRecorder().GetBeginCount());
}

} // namespace
