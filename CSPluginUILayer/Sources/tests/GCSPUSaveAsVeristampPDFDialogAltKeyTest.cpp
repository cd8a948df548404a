// CSPluginUILayer/Sources/tests/GCSPUSaveAsVeristampPDFDialogAltKeyTest.cpp - the export dialog's
// remove mode in a real window: the Alt key reaches it through the window system, from whichever
// control has the focus.
#include "GCSPUDialogTestSupport.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QWindow>

namespace {

class GCSPUSaveAsVeristampPDFDialogAltKeyTest : public GCSPUDialogTestBase
{
protected:
    /// The dialog active, then Alt pressed through its window, as a keyboard does it.
    static void PressAlt(QWidget* dialog)
    {
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        QTest::keyPress(dialog->windowHandle(), Qt::Key_Alt);
    }
    static void ReleaseAlt(QWidget* dialog) { QTest::keyRelease(dialog->windowHandle(), Qt::Key_Alt, Qt::AltModifier); }
    static bool IsPlugin(const char* name)
    {
        GPrinterProcessorEntry entry;
        EXPECT_TRUE(GPrinterProcessorRegistry().Get(U8(name), entry)) << name << " left the registry";
        return entry.mIsPlugin;
    }
};

} // namespace

TEST_F(GCSPUSaveAsVeristampPDFDialogAltKeyTest, AltOkRemovesTheEntryAndTheDialogStaysOpen)
{
    Register("first", "A first", Fixture("zip-full.pkg"));
    Register("second", "B second", Fixture("zip-utf16.pkg"));
    auto dialog = MakeDialog();
    bool checked = false;
    GDUSModalAnswer answer([&](QWidget* modal) {
        // The focus in the list: the key goes up to the dialog.
        List(modal)->setFocus();
        PressAlt(modal);
        EXPECT_EQ(QStringLiteral("Remove"), Ok(modal)->text());
        EXPECT_TRUE(SaveScreenshot(modal, QStringLiteral("export-dialog-remove-mode")));
        Ok(modal)->click();
        EXPECT_TRUE(modal->isVisible());
        EXPECT_EQ(std::vector<std::string>{"B second=second"}, Items(modal));
        EXPECT_EQ("second", Utf8Of(mTool->GetProperties()->GetKey()));
        EXPECT_EQ("second", Remembered());
        EXPECT_EQ(QStringLiteral("Remove"), Ok(modal)->text());
        ReleaseAlt(modal);
        EXPECT_EQ(QStringLiteral("OK"), Ok(modal)->text());

        // The last one: the list is empty and neither removing nor exporting is possible.
        modal->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)->setFocus();
        PressAlt(modal);
        Ok(modal)->click();
        EXPECT_EQ(0, List(modal)->count());
        EXPECT_FALSE(Ok(modal)->isEnabled());
        ReleaseAlt(modal);
        EXPECT_FALSE(Ok(modal)->isEnabled());
        checked = true;
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(QDialog::Rejected, dialog->exec());
    EXPECT_TRUE(checked);
    EXPECT_EQ(0, mAction->mExports);
    // Hidden from the plug-in, kept for the printer processor.
    EXPECT_FALSE(IsPlugin("first"));
    EXPECT_FALSE(IsPlugin("second"));
    EXPECT_TRUE(mMessages->mErrors.empty());
}

TEST_F(GCSPUSaveAsVeristampPDFDialogAltKeyTest, AFailedRemovalShowsItsErrorAndKeepsTheList)
{
    Register("first", "A first", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    GDUSModalAnswer answer([&](QWidget* modal) {
        // The printer processor took the entry away meanwhile.
        EXPECT_TRUE(GPrinterProcessorRegistry().Remove(U8("first")));
        PressAlt(modal);
        Ok(modal)->click();
        ReleaseAlt(modal);
        EXPECT_EQ(std::vector<std::string>{"A first=first"}, Items(modal));
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    dialog->exec();
    EXPECT_EQ(1, answer.seen);
    EXPECT_EQ(std::vector<std::string>{"Export as Veristamp PDF error / Unable to remove selected PDF setting."},
              mMessages->mErrors);
    EXPECT_EQ(0, mAction->mExports);
}

TEST_F(GCSPUSaveAsVeristampPDFDialogAltKeyTest, RemoveModeEndsWhenTheDialogLosesTheActivation)
{
    Register("first", "A first", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    GDUSModalAnswer answer([&](QWidget* modal) {
        PressAlt(modal);
        EXPECT_EQ(QStringLiteral("Remove"), Ok(modal)->text());
        // Alt+Tab: the release goes to another application, and the dialog's is no longer the
        // active window.
        QApplication::setActiveWindow(nullptr);
        EXPECT_FALSE(modal->isActiveWindow());
        EXPECT_EQ(QStringLiteral("OK"), Ok(modal)->text());
        modal->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(modal));
        Ok(modal)->click();
        if (modal->isVisible()) static_cast<QDialog*>(modal)->reject();  // still in remove mode
    });
    EXPECT_EQ(QDialog::Accepted, dialog->exec());
    EXPECT_EQ(1, answer.seen);
    EXPECT_EQ(1, mAction->mExports);
    EXPECT_TRUE(IsPlugin("first"));
}

// Removing needs no page range: with an incomplete one, OK is enabled only while it reads
// "Remove".
TEST_F(GCSPUSaveAsVeristampPDFDialogAltKeyTest, AnIncompleteRangeDisablesOnlyTheExport)
{
    Register("first", "A first", Fixture("zip-full.pkg"));
    Register("second", "B second", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    GDUSModalAnswer answer([&](QWidget* modal) {
        for (QRadioButton* radio : modal->findChildren<QRadioButton*>())
            if (radio->text() == QLatin1String("Range:")) radio->click();
        QTest::keyClicks(modal->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly), QStringLiteral("4,"));
        EXPECT_FALSE(Ok(modal)->isEnabled());
        PressAlt(modal);
        EXPECT_TRUE(Ok(modal)->isEnabled());
        Ok(modal)->click();
        ReleaseAlt(modal);
        EXPECT_FALSE(Ok(modal)->isEnabled());
        EXPECT_EQ(std::vector<std::string>{"B second=second"}, Items(modal));
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(QDialog::Rejected, dialog->exec());
    EXPECT_EQ(1, answer.seen);
    EXPECT_EQ(0, mAction->mExports);
    EXPECT_FALSE(IsPlugin("first"));
}
