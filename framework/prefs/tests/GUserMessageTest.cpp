/*
 * Checks what callers get when no user interface is installed: calls return at once, mostly with a
 * refusal, and chosen files and passwords are cleared. It then installs an instance of its own and
 * follows its ownership through replacement and removal. Both parts share one test because the
 * order matters: `HasDefaultInstance` stays false once an instance has been set.
 */
#include "GUserMessage.h"

#include "GEncodingTestSupport.h"

#include <gtest/gtest.h>

namespace {

class GUserMessageTest : public GEncodingTestBase
{
};

/// Notes its own deletion.
class GCountingUserMessage : public GUserMessage
{
public:
    explicit GCountingUserMessage(int& deletions) : mDeletions(deletions) {}
    ~GCountingUserMessage() override { ++mDeletions; }
    // Accepts where the default instance refuses, so the answer shows which instance was asked.
    Result ShowYesNoMessage(const GString&, const GString&) const override { return cAccepted; }

private:
    int& mDeletions;
};

TEST_F(GUserMessageTest, TheDefaultInstanceShowsNothingAndAnswersAsARefusal)
{
    ASSERT_TRUE(GUserMessage::HasDefaultInstance());
    const GUserMessage& user = GUserMessage::GetInstance();
    const GString caption("c"), text("t");
    EXPECT_EQ(user.ShowMessage(caption, text), GUserMessage::cRefused);
    EXPECT_EQ(user.ShowWarningMessage(caption, text), GUserMessage::cRefused);
    EXPECT_EQ(user.ShowYesNoMessage(caption, text), GUserMessage::cRefused);
    bool dontShow = true;
    // The exception among the questions: it counts as accepted, and the caller's flag stays as it
    // was.
    EXPECT_EQ(user.ShowPreferenceMessage(caption, text, dontShow, false), GUserMessage::cAccepted);
    EXPECT_TRUE(dontShow);
    GTable<GPathName> chosen;
    chosen.Append(GPathName("C:/a"));
    // The cast selects the overload for a single file type; a bare null would not name the type. A
    // refusal empties the list of chosen files.
    EXPECT_EQ(user.ShowFileChooserDialog(caption, static_cast<const GFileType*>(nullptr), chosen), GUserMessage::cRefused);
    EXPECT_EQ(chosen.GetCount(), 0);
    chosen.Append(GPathName("C:/a"));
    EXPECT_EQ(user.ShowFileChooserDialog(caption, GTable<const GFileType*>(), chosen), GUserMessage::cRefused);
    EXPECT_EQ(chosen.GetCount(), 0);
    // A single path is treated differently from a list: it keeps its value after a refusal.
    GPathName one("C:/kept");
    EXPECT_EQ(user.ShowFileChooserDialog(caption, static_cast<const GFileType*>(nullptr), one), GUserMessage::cRefused);
    EXPECT_EQ(user.ShowFileChooserDialog(caption, GTable<const GFileType*>(), one), GUserMessage::cRefused);
    EXPECT_TRUE(one == GPathName("C:/kept"));
    EXPECT_FALSE(user.ShowOpenFolder(caption, one));
    EXPECT_FALSE(user.ChooseSave(caption, text, nullptr, one));
    // Starts filled to show that a refused dialog clears the old password and does not hand it
    // back as if it had been typed.
    GBuffer password("secret");
    EXPECT_FALSE(user.ShowPasswordDialog(caption, text, password));
    EXPECT_EQ(password.GetLength(), 0);
    GString typed("secret");
    EXPECT_FALSE(user.CreatePasswordDialog(caption, text, typed));
    EXPECT_TRUE(typed.IsEmpty());
    user.ShowInfoMessage(caption, text);
    user.ShowErrorMessage(caption, text);

    // An installed instance replaces the default one for good.
    int deletions = 0;
    auto* installed = new GCountingUserMessage(deletions);
    GUserMessage::SetInstance(installed);
    EXPECT_FALSE(GUserMessage::HasDefaultInstance());
    EXPECT_EQ(&GUserMessage::GetInstance(), installed);
    EXPECT_EQ(GUserMessage::GetInstance().ShowYesNoMessage(caption, text), GUserMessage::cAccepted);
    GUserMessage::SetInstance(installed);  // the current one again: not deleted
    EXPECT_EQ(deletions, 0);
    // Null deletes the installed instance. The answers are refusals again, but
    // `HasDefaultInstance` does not return to true.
    GUserMessage::SetInstance(nullptr);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(GUserMessage::GetInstance().ShowYesNoMessage(caption, text), GUserMessage::cRefused);
    EXPECT_FALSE(GUserMessage::HasDefaultInstance());
    GUserMessage::SetInstance(nullptr);
}

} // namespace
