// CSPluginUILayer/Sources/tests/GCSPUSaveAsVeristampPDFDialogTest.cpp - the export dialog on Qt's
// off-screen platform: its list, its pages, its options pane and what OK sends.
#include "GCSPUDialogTestSupport.h"

#include "GDUSPDFSettingsAdjWdt.h"
#include "GQUICollapsibleFrame.h"
#include "GQUIUnitSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegExpValidator>
#include <QScreen>
#include <QTest>
#include <QTranslator>

#include <algorithm>

namespace {

// Tests the export dialog through its real widgets: the tests find controls by type or visible
// text, operate them, and compare the list, the enabled state of OK, the tool's properties and
// what reached the recording action. The registry entries and the remembered key are set before
// MakeDialog, because the dialog fills its list and makes its selection while it is constructed.
// Tests that need a result use Run, whose callback acts inside the modal run; the others work on
// the dialog directly and show it where visibility or size matters.
class GCSPUSaveAsVeristampPDFDialogTest : public GCSPUDialogTestBase
{
protected:
    // Matches the exact visible text, so a caller has to pass the text of the language in use;
    // null when no button has it.
    static QRadioButton* Radio(QWidget* dialog, const char* text)
    {
        for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
            if (radio->text() == QLatin1String(text)) return radio;
        return nullptr;
    }
    static QCheckBox* Box(QWidget* dialog, const char* text)
    {
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String(text)) return box;
        return nullptr;
    }
    // The search stays with the dialog's direct children, because spin boxes have line edits of
    // their own deeper in the tree.
    static QLineEdit* RangeText(QWidget* dialog) { return dialog->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly); }
    static GQUICollapsibleFrame* Options(QWidget* dialog) { return dialog->findChild<GQUICollapsibleFrame*>(); }
    // Reads the text as UTF-8, unlike Radio and Box, which take Latin-1; the two agree for plain
    // ASCII.
    static bool HasLabel(QWidget* dialog, const char* text)
    {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            if (label->text() == QString::fromUtf8(text)) return true;
        return false;
    }
    // The label is recognised by its content, either empty or the one message it is expected to
    // show. If several direct children match, the last one is returned; with any other text it
    // would not be found.
    static QLabel* Status(QWidget* dialog)
    {
        QLabel* status = nullptr;
        for (QLabel* label : dialog->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (label->text().isEmpty() || label->text() == QLatin1String("No PDF Settings found")) status = label;
        return status;
    }
    /// Runs the dialog; `answer` acts on it once its modal run has started.
    int Run(GCSPUSaveAsVeristampPDFDialog& dialog, std::function<void(QWidget*)> answer)
    {
        // Set up before exec, which blocks until the dialog closes. The callback therefore has to
        // close the dialog itself, by OK or Cancel, or the test would hang here.
        GDUSModalAnswer modal(std::move(answer));
        const int result = dialog.exec();
        // Without this check a callback that did not run would take its expectations with it
        // unnoticed.
        EXPECT_EQ(1, modal.seen);
        return result;
    }
};

} // namespace

// Checks the fixed texts and the starting state first, then opens and closes the options pane and
// compares the window's size before, between and after.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, TextsLayoutAndScreenshots)
{
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    Register("second", "Smallest File", Fixture("zip-utf16.pkg"));
    auto dialog = MakeDialog();
    EXPECT_EQ(QStringLiteral("Export to Parcelon"), dialog->windowTitle());
    EXPECT_EQ(Qt::WindowFlags(0x02001003), dialog->windowFlags());
    EXPECT_TRUE(dialog->isModal());
    // Qt reports the nearest class that has Q_OBJECT, so the base class's name would appear here
    // if the dialog's own macro were dropped. The same name is the context under which tr() looks
    // up translations.
    EXPECT_STREQ("GCSPUSaveAsVeristampPDFDialog", dialog->metaObject()->className());
    for (const char* text : {"PDF Settings:", "Pages:", "Hold down the \"Alt\" key to remove a Parcelon from the list."})
        EXPECT_TRUE(HasLabel(dialog.get(), text)) << text;
    ASSERT_NE(nullptr, Radio(dialog.get(), "All"));
    ASSERT_NE(nullptr, Radio(dialog.get(), "Range:"));
    EXPECT_TRUE(Radio(dialog.get(), "All")->isChecked());
    ASSERT_NE(nullptr, RangeText(dialog.get()));
    EXPECT_FALSE(RangeText(dialog.get())->isEnabled());
    EXPECT_EQ(QStringLiteral("e.g. 1-5,8,11-13"), RangeText(dialog.get())->placeholderText());
    auto* validator = qobject_cast<const QRegExpValidator*>(RangeText(dialog.get())->validator());
    ASSERT_NE(nullptr, validator);
    // One number or pair, then any number of further ones after commas: "1-5,8,11-13" is read as
    // "1-5", ",8" and ",11-13". A trailing "-" or "," leaves the text incomplete but still
    // possible to type.
    EXPECT_EQ(QStringLiteral("^(\\d+(-\\d+)?)(,\\d+(-\\d+)?)*$"), validator->regExp().pattern());
    EXPECT_EQ(QStringLiteral("OK"), Ok(dialog.get())->text());
    EXPECT_TRUE(Ok(dialog.get())->isEnabled());
    ASSERT_NE(nullptr, Status(dialog.get()));
    EXPECT_TRUE(Status(dialog.get())->text().isEmpty());

    GQUICollapsibleFrame* options = Options(dialog.get());
    ASSERT_NE(nullptr, options);
    EXPECT_FALSE(options->IsExpanded());
    EXPECT_TRUE(HasLabel(options, "Options"));
    // Looks among the pane's direct children for the sunken horizontal line. Both iterators may
    // come from separate calls because children() returns a reference to one list.
    EXPECT_TRUE(std::any_of(options->children().begin(), options->children().end(), [](QObject* child) {
        auto* frame = qobject_cast<QFrame*>(child);
        return frame && frame->frameStyle() == (QFrame::HLine | QFrame::Sunken);
    }));
    // With this constraint the window follows its layout's size hint, so opening or closing the
    // pane resizes the dialog, which the height checks below depend on.
    EXPECT_EQ(QLayout::SetFixedSize, dialog->layout()->sizeConstraint());

    // "Press Quality" sorts first and lets the user change its settings: the pane is there,
    // collapsed, with its line always shown.
    dialog->show();
    EXPECT_EQ(QStringLiteral("Press Quality"), List(dialog.get())->currentText());
    EXPECT_TRUE(options->isVisible());
    auto* adjustments = dialog->findChild<GDUSPDFSettingsAdjWdt*>();
    ASSERT_NE(nullptr, adjustments);
    EXPECT_FALSE(adjustments->isVisible());
    // Kept to show later that closing the pane brings back exactly this size.
    const QSize collapsed = dialog->size();
    EXPECT_TRUE(SaveScreenshot(dialog.get(), QStringLiteral("export-dialog-collapsed-en")));

    options->DisclosableButtonClicked();
    // The layout is recalculated through posted events; without running them the size read next
    // could still be the old one.
    QCoreApplication::processEvents();
    EXPECT_TRUE(adjustments->isVisible());
    EXPECT_GT(dialog->size().height(), collapsed.height());
    EXPECT_TRUE(SaveScreenshot(dialog.get(), QStringLiteral("export-dialog-expanded-en")));
    options->DisclosableButtonClicked();
    QCoreApplication::processEvents();
    EXPECT_EQ(collapsed, dialog->size());
}

// A very long name must not push the dialog beyond the screen, yet the user must still be able to
// read it whole.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, ALongNameIsElidedInTheListAndWholeInItsToolTip)
{
    std::string name;
    while (name.size() < 400) name += "Long Parcelon Name ";
    // The piece has 19 characters, so the loop stops after 22 of them, at 418; cutting to 400
    // leaves 21 whole pieces and one "L".
    name.resize(400);
    Register("long", name, Fixture("zip-full.pkg"));
    Register("short", "Press Quality", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    dialog->show();
    QCoreApplication::processEvents();
    const QRect screen = dialog->screen()->availableGeometry();
    // The frame geometry includes the window's border and title bar, so the whole window has to
    // fit, not just its contents.
    EXPECT_LE(dialog->frameGeometry().width(), screen.width());
    EXPECT_LE(dialog->frameGeometry().height(), screen.height());

    QComboBox* list = List(dialog.get());
    // Looked up by key, since the sorting decides the position and the shown text is shortened.
    const int index = list->findData(QStringLiteral("long"), Qt::UserRole);
    ASSERT_GE(index, 0);
    list->setCurrentIndex(index);
    const QString full = QString::fromStdString(name);
    EXPECT_LT(list->itemText(index).size(), 60);
    // The shortened text ends in the single ellipsis character, not in three full stops.
    EXPECT_TRUE(list->itemText(index).endsWith(QChar(0x2026))) << list->itemText(index).toStdString();
    EXPECT_EQ(full, list->itemData(index, Qt::ToolTipRole).toString());
    // The closed list shows a tool tip of its own, which has to follow the selection as well as
    // the item's.
    EXPECT_EQ(full, list->toolTip());
    // A short name stays whole.
    const int other = list->findData(QStringLiteral("short"), Qt::UserRole);
    EXPECT_EQ(QStringLiteral("Press Quality"), list->itemText(other));
    EXPECT_TRUE(SaveScreenshot(dialog.get(), QStringLiteral("export-dialog-long-name")));
}

// Takes pictures of both states of the pane in German and checks a few texts, so that a
// translation that was not applied is noticed.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, GermanScreenshots)
{
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    QTranslator qt;
    QTranslator plugin;
    ASSERT_TRUE(qt.load(QStringLiteral(G_TEST_TRANSLATIONS "/qt_deDE.qm")));
    ASSERT_TRUE(plugin.load(QStringLiteral(G_TEST_TRANSLATIONS "/Plugin_deDE.qm")));
    QCoreApplication::installTranslator(&qt);
    // Qt asks the translator installed last first, so the plug-in's texts take precedence over
    // Qt's. Both have to be in place before the dialog is made, as tr() looks a text up when it is
    // called.
    QCoreApplication::installTranslator(&plugin);
    {
        // The inner block destroys the dialog before the translators are removed, so the language
        // change that a removal announces does not reach it.
        auto dialog = MakeDialog();
        dialog->show();
        EXPECT_TRUE(HasLabel(dialog.get(), "Seiten:"));
        EXPECT_NE(nullptr, Box(dialog.get(), "Alle Druckermarken"));
        EXPECT_EQ(QStringLiteral("Abbrechen"),
                  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->text());
        EXPECT_TRUE(SaveScreenshot(dialog.get(), QStringLiteral("export-dialog-collapsed-de")));
        Options(dialog.get())->DisclosableButtonClicked();
        QCoreApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(dialog.get(), QStringLiteral("export-dialog-expanded-de")));
    }
    // The application object outlives this test, and German texts left in it would break the
    // comparisons with English ones elsewhere.
    QCoreApplication::removeTranslator(&plugin);
    QCoreApplication::removeTranslator(&qt);
}

// Covers the order of the list, the entries left out of it, and the selection for a remembered key
// that is found or not found.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, TheRememberedChoiceIsSelectedOrTheFirstSortedOne)
{
    Register("k-zeta", "Zeta", Fixture("zip-full.pkg"));
    Register("k-alpha", "Alpha", Fixture("zip-full.pkg"));
    Register("k-mid", "", Fixture("zip-full.pkg"));  // no PDFSettings: the key is shown
    Register("k-hidden", "Hidden", Fixture("zip-full.pkg"), false);
    // Registered in another order on purpose. Comparing character codes puts "A" (0x41) before "Z"
    // (0x5A) and both before the small "k" (0x6B); the entry registered with false is missing.
    const std::vector<std::string> sorted = {"Alpha=k-alpha", "Zeta=k-zeta", "k-mid=k-mid"};

    Remember("k-zeta");
    {
        auto dialog = MakeDialog();
        EXPECT_EQ(sorted, Items(dialog.get()));
        EXPECT_EQ(QStringLiteral("Zeta"), List(dialog.get())->currentText());
        ASSERT_NE(nullptr, mTool->GetProperties());
        EXPECT_EQ("k-zeta", Utf8Of(mTool->GetProperties()->GetKey()));
    }
    // Names of any script, compared as they are, never by the locale.
    Register("k-z\xC3\xBCrich", "\xC3\x9C" "bersee \xE2\x9C\x93", Fixture("zip-full.pkg"));
    Register("k-lower", "alpha", Fixture("zip-full.pkg"));
    Remember("k-z\xC3\xBCrich");
    {
        auto dialog = MakeDialog();
        // Small "alpha" (0x61) comes after "Zeta" and before "k-mid", and the U with umlaut
        // (U+00DC) follows the ASCII letters, whereas a locale would put them beside "Alpha" and
        // near "U". The literal is split after \x9C because the "b" that follows would be read as
        // another hex digit.
        EXPECT_EQ((std::vector<std::string>{"Alpha=k-alpha", "Zeta=k-zeta", "alpha=k-lower", "k-mid=k-mid",
                                            "\xC3\x9C" "bersee \xE2\x9C\x93=k-z\xC3\xBCrich"}),
                  Items(dialog.get()));
        EXPECT_EQ(4, List(dialog.get())->currentIndex());
        EXPECT_EQ("k-z\xC3\xBCrich", Utf8Of(mTool->GetProperties()->GetKey()));
    }
    // These match no offered key: "k-hidden" is registered but not for the plug-in, "k-gone" does
    // not exist, and "Zeta" is a shown name, not a key.
    for (const char* gone : {"k-hidden", "k-gone", "Zeta", ""}) {
        SCOPED_TRACE(gone);
        Remember(gone);
        auto dialog = MakeDialog();
        EXPECT_EQ(QStringLiteral("Alpha"), List(dialog.get())->currentText());
        // Falling back to the first entry also stores it, replacing the key that was not found.
        EXPECT_EQ("k-alpha", Remembered());
    }
    EXPECT_TRUE(mMessages->mErrors.empty());
}

// Separates the two effects of using the dialog: a selection is remembered at once, while an
// export needs OK.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, CancelExportsNothingAndKeepsTheLastSelection)
{
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    Register("second", "Smallest File", Fixture("zip-utf16.pkg"));
    auto dialog = MakeDialog();
    const int result = Run(*dialog, [](QWidget* modal) {
        // Index 1 is "Smallest File", whose key is "second".
        List(modal)->setCurrentIndex(1);
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(QDialog::Rejected, result);
    EXPECT_EQ(0, mAction->mExports);
    // The action has no properties because none were handed to it; the tool's own properties
    // follow the selection regardless.
    EXPECT_EQ(nullptr, mAction->GetProperties());
    EXPECT_EQ("second", Remembered());
    EXPECT_TRUE(mMessages->mErrors.empty());
}

// The letters at the start of the names fix the sorted order, so the indexes 0, 1 and 2 used below
// stand for "full", "fixed" and "gone".
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, ChoosingAParcelonFillsTheOptionsPaneFromItsPackage)
{
    Register("full", "A full", Fixture("zip-full.pkg"));
    Register("fixed", "B fixed", Fixture("zip-utf16.pkg"));  // no "UserSettings"
    Register("gone", "C gone", Fixture("missing.pkg"));
    auto dialog = MakeDialog();
    dialog->show();
    GQUICollapsibleFrame* options = Options(dialog.get());
    // The pane is opened once here and not clicked again, so what happens to it below comes from
    // the selection alone.
    options->DisclosableButtonClicked();
    EXPECT_TRUE(options->isVisible());
    EXPECT_TRUE(Box(dialog.get(), "Bleed:")->isChecked());
    // The fixture's 9 points are shown unconverted because SetUp made points the default unit.
    EXPECT_DOUBLE_EQ(9.0, dialog->findChild<GQUIUnitSpinBox*>()->value());
    EXPECT_EQ(QStringLiteral("0.50 pt"), dialog->findChild<GDUSPDFSettingsAdjWdt*>()->findChild<QComboBox*>()->currentText());

    List(dialog.get())->setCurrentIndex(1);
    EXPECT_EQ("fixed", Utf8Of(mTool->GetProperties()->GetKey()));
    EXPECT_TRUE(mTool->GetPluginSettings()->GetPrintSpreads());
    // The whole pane goes when the package does not let the user change settings, even though it
    // was expanded.
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ("fixed", Remembered());

    // A package that cannot be read: no settings, no pane; OK still sends, and the export says why.
    List(dialog.get())->setCurrentIndex(2);
    EXPECT_FALSE(options->isVisible());
    // The entry can still be selected; the empty path shows that nothing was read from its
    // package.
    EXPECT_TRUE(mTool->GetProperties()->GetJobOptionsPath().IsEmpty());

    List(dialog.get())->setCurrentIndex(0);
    EXPECT_TRUE(options->isVisible());
    // The pane remembered that it was expanded while it was hidden, so its contents are back
    // without another click.
    EXPECT_TRUE(dialog->findChild<GDUSPDFSettingsAdjWdt*>()->isVisible());
}

// Follows a page range and two changed boxes from the widgets to the properties that the action
// receives.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, OkWithARangeSendsItAndTheWidgetsValues)
{
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    const int result = Run(*dialog, [](QWidget* modal) {
        // A click rather than setChecked, so that the dialog reacts as it does to a user; the text
        // field is disabled until then and would take no keys.
        Radio(modal, "Range:")->click();
        EXPECT_TRUE(RangeText(modal)->isEnabled());
        QTest::keyClicks(RangeText(modal), QStringLiteral("2-3"));
        Box(modal, "Print Spreads")->click();
        Box(modal, "Crop")->click();
        Ok(modal)->click();
    });
    // The export succeeded, so the dialog closes as accepted although launching the printer
    // processor then fails and gives the error compared at the end.
    EXPECT_EQ(QDialog::Accepted, result);
    EXPECT_EQ(1, mAction->mExports);
    // Read from the action, not from the tool, to see what was really sent.
    const GDPTSaveAsProperties* sent = mAction->GetProperties();
    ASSERT_NE(nullptr, sent);
    EXPECT_EQ("full", Utf8Of(sent->GetKey()));
    EXPECT_TRUE(sent->HasPageRange());
    EXPECT_EQ("2-3", Utf8Of(sent->GetRangeText()));
    const GPluginSettings& settings = sent->GetPluginSettings();
    EXPECT_TRUE(settings.GetPrintSpreads());
    EXPECT_TRUE(settings.GetTrim());
    EXPECT_TRUE(settings.GetPrinterMarks());  // partly checked
    EXPECT_EQ(1, settings.GetBleedChoice());
    // Neither the bleed nor the mark weight was touched, so the package's values have to pass
    // through the widgets unchanged.
    EXPECT_DOUBLE_EQ(9.0, settings.GetBleedTopValue());
    EXPECT_EQ(2, settings.GetMarkWeight());
    EXPECT_TRUE(settings.GetUserSettings());
    EXPECT_FALSE(sent->GetJobOptionsPath().IsEmpty());
    // Exported, and no printer processor listens: the tool says so, naming the Parcelon.
    EXPECT_EQ(std::vector<std::string>{"Export to Parcelon error / \"Press Quality\": Unable to automatically launch "
                                       "Parcelon. Launch the Parcelon manually and try again."},
              mMessages->mErrors);
}

// With the pane hidden, its widgets must not put their own values in place of the package's; the
// settings sent are compared as a whole with those the tool read.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, OkWithoutUserSettingsSendsThePackagesAdjustmentsUnchanged)
{
    Register("fixed", "Smallest File", Fixture("zip-utf16.pkg"));
    auto dialog = MakeDialog();
    EXPECT_EQ(QDialog::Accepted, Run(*dialog, [](QWidget* modal) { Ok(modal)->click(); }));
    ASSERT_NE(nullptr, mAction->GetProperties());
    EXPECT_FALSE(mAction->GetProperties()->HasPageRange());
    EXPECT_TRUE(mAction->GetProperties()->GetPluginSettings() == *mTool->GetPluginSettings());
    EXPECT_TRUE(mAction->GetProperties()->GetPluginSettings().GetPrintSpreads());
    EXPECT_FALSE(mAction->GetProperties()->GetPluginSettings().GetUserSettings());
}

// A package whose four bleeds differ keeps them when the user does not change the amount.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, OkKeepsFourDifferentBleedsUnlessTheAmountIsChanged)
{
    // "UserSettings" is true so that the pane and its amount are offered. The four sides differ,
    // 9, 4.5, 0 and 18, so one side's value copied to the others would show.
    const GPathName package = MakePackage("bleeds.pkg", "\"UserSettings\" \"true\"\r\n\"BleedChoice\" \"BleedValueSet\"\r\n"
                                                        "\"BleedTopValue\" \"9\"\r\n\"BleedBottomValue\" \"4.5\"\r\n"
                                                        "\"BleedInsideValue\" \"0\"\r\n\"BleedOutsideValue\" \"18\"\r\n");
    Register("bleeds", "Bleeds", package);
    // The first run leaves the amount alone and expects the four values back; the second sets 6
    // and expects 6 on every side.
    for (const bool edit : {false, true}) {
        SCOPED_TRACE(edit);
        auto dialog = MakeDialog();
        Run(*dialog, [edit](QWidget* modal) {
            // The single amount stands for four sides. 6 equals none of the package's values, so a
            // side that was not updated would be noticed.
            if (edit) modal->findChild<GQUIUnitSpinBox*>()->setValue(6);
            Ok(modal)->click();
        });
        ASSERT_NE(nullptr, mAction->GetProperties());
        const GPluginSettings& sent = mAction->GetProperties()->GetPluginSettings();
        EXPECT_DOUBLE_EQ(edit ? 6.0 : 9.0, sent.GetBleedTopValue());
        EXPECT_DOUBLE_EQ(edit ? 6.0 : 4.5, sent.GetBleedBottomValue());
        EXPECT_DOUBLE_EQ(edit ? 6.0 : 0.0, sent.GetBleedInsideValue());
        EXPECT_DOUBLE_EQ(edit ? 6.0 : 18.0, sent.GetBleedOutsideValue());
    }
}

// The validator lets the user type incomplete ranges on the way to complete ones; OK waits.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, OkStaysDisabledUntilTheRangeIsComplete)
{
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    QLineEdit* range = RangeText(dialog.get());
    Radio(dialog.get(), "Range:")->click();
    // Each row gives the keys typed, the text left after the validator refused some of them, and
    // whether OK is enabled. From "a1 b-" the letters and the space are refused, leaving "1-",
    // which is incomplete; from ",5" the leading comma is refused, leaving "5", which is complete.
    const struct {
        const char* typed;
        const char* shown;
        bool enabled;
    } rows[] = {{"", "", false},           {"1-", "1-", false},     {"3,", "3,", false},
                {"1-5,8,11-13", "1-5,8,11-13", true}, {"2", "2", true},
                {"a1 b-", "1-", false},    {",5", "5", true},       {"7--", "7-", false},
                {"12-3,", "12-3,", false}, {"4-x9", "4-9", true}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        range->clear();
        // Typed key by key because setText would bypass the validator; the keys are added to what
        // is there, hence the clear before.
        QTest::keyClicks(range, QString::fromLatin1(r.typed));
        EXPECT_EQ(QLatin1String(r.shown), range->text());
        EXPECT_EQ(r.enabled, Ok(dialog.get())->isEnabled());
    }
    range->clear();
    QTest::keyClicks(range, QStringLiteral("1-"));
    Radio(dialog.get(), "All")->click();
    // An incomplete text does not matter while "All" is chosen. It stays in the disabled field, so
    // going back to "Range:" disables OK again.
    EXPECT_TRUE(Ok(dialog.get())->isEnabled());
    EXPECT_FALSE(range->isEnabled());
    Radio(dialog.get(), "Range:")->click();
    EXPECT_FALSE(Ok(dialog.get())->isEnabled());

    // Neither a click nor Enter sends the incomplete range.
    Ok(dialog.get())->click();
    // Return in a dialog presses its default button, which makes it a second way to accept besides
    // the click.
    QTest::keyClick(range, Qt::Key_Return);
    EXPECT_EQ(0, mAction->mExports);
    EXPECT_TRUE(mMessages->mErrors.empty());
}

// Nothing to offer is a normal state with a message inside the dialog, not an error box.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, AnEmptyRegistryShowsNoPDFSettingsFound)
{
    Remember("earlier");
    // The registry does hold an entry, but one not offered to the plug-in, which has to count as
    // none.
    Register("hidden", "Hidden", Fixture("zip-full.pkg"), false);
    auto dialog = MakeDialog();
    const int result = Run(*dialog, [](QWidget* modal) {
        // Checked inside the modal run because isVisible is false for the children of a dialog
        // that is not shown.
        EXPECT_EQ(0, List(modal)->count());
        EXPECT_EQ(QStringLiteral("No PDF Settings found"), Status(modal)->text());
        EXPECT_TRUE(Status(modal)->isVisible());
        EXPECT_FALSE(Ok(modal)->isEnabled());
        EXPECT_FALSE(Options(modal)->isVisible());
        EXPECT_TRUE(SaveScreenshot(modal, QStringLiteral("export-dialog-empty-registry")));
        Radio(modal, "Range:")->click();
        QTest::keyClicks(RangeText(modal), QStringLiteral("1"));
        // Even a complete range does not enable OK when there is no entry to export.
        EXPECT_FALSE(Ok(modal)->isEnabled());
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
    EXPECT_EQ(QDialog::Rejected, result);
    EXPECT_EQ(nullptr, mTool->GetProperties());
    // The earlier key is cleared, not kept, when no entry can be selected.
    EXPECT_EQ("", Remembered());
    EXPECT_TRUE(mMessages->mErrors.empty());
}

TEST_F(GCSPUSaveAsVeristampPDFDialogTest, EntriesWithoutADisplayNameGiveOneErrorBox)
{
    // An entry whose name is empty is offered by the registry but has no display name.
    Register("", "Nameless", Fixture("zip-full.pkg"));
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    auto dialog = MakeDialog();
    // The nameless entry is left out and the usable one stays, so one bad entry does not block the
    // others.
    EXPECT_EQ(std::vector<std::string>{"Press Quality=full"}, Items(dialog.get()));
    // The message names the entry, whose name is empty here, so nothing stands between "for" and
    // the full stop.
    EXPECT_EQ(std::vector<std::string>{"Export as Veristamp PDF Error / PDF settings are missing for . Launch the "
                                       "Parcelon manually and try again."},
              mMessages->mErrors);
    EXPECT_TRUE(Ok(dialog.get())->isEnabled());
}

// Reading a package makes a temporary folder, so changing the selection has to release the
// previous read's folder.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, TenSelectionChangesLeaveNoTemporaryFolder)
{
    Register("full", "A", Fixture("zip-full.pkg"));
    Register("second", "B", Fixture("zip-utf16.pkg"));
    // Compared as a difference, since the folder that SetUp made, and possibly others, are already
    // there.
    const int before = TempFolderCount();
    {
        auto dialog = MakeDialog();
        // The list starts at index 0 and i % 2 gives 1, 0, 1 and so on, so each step is a real
        // change; the tenth ends at 0, the entry "full".
        for (int i = 1; i <= 10; ++i) List(dialog.get())->setCurrentIndex(i % 2);
        EXPECT_EQ("full", Utf8Of(mTool->GetProperties()->GetKey()));
        // The current properties' read, which they keep while the dialog may still send them.
        EXPECT_EQ(before + 1, TempFolderCount());
        EXPECT_TRUE(GFileSystem::TryFileExists(mTool->GetProperties()->GetJobOptionsPath()));
    }
    // The dialog is gone by now, but the tool still holds the last properties; destroying it
    // releases their folder.
    mTool.reset();
    EXPECT_EQ(before, TempFolderCount());
}

// The registry is another program's file: damage offers nothing, and a registry that cannot be
// written keeps the list as it is, with the removal's own error.
TEST_F(GCSPUSaveAsVeristampPDFDialogTest, ADamagedOrLockedRegistryNeitherThrowsNorLosesTheList)
{
    // The length is given because the bytes contain a zero, at which a plain C string would end:
    // 2, then 11 for "#BEGINPREFS", 3 control bytes and the letters "garb" make 20.
    WriteBytes(GPrinterProcessorRegistry::GetRegistryPath(), std::string("\xFF\xFE#BEGINPREFS\0\x01\x02garbage", 20));
    {
        auto dialog = MakeDialog();
        EXPECT_EQ(0, List(dialog.get())->count());
        EXPECT_EQ(QStringLiteral("No PDF Settings found"), Status(dialog.get())->text());
        dialog->RemoveSelectedParcelon();  // nothing selected: nothing happens
    }
    EXPECT_TRUE(mMessages->mErrors.empty());

    // The second half starts from a fresh registry, so that the entry is added to a valid file.
    GFileSystem::TryToRemoveFile(GPrinterProcessorRegistry::GetRegistryPath());
    Register("full", "Press Quality", Fixture("zip-full.pkg"));
    GPathName lock = GPrinterProcessorRegistry::GetRegistryPath();
    lock = lock.GetBranch() / GPathName("HarbrixPrinterProcessor.prefslock");
    // Made before the lock is blocked, so that the list is filled and the removal is the step that
    // fails.
    auto dialog = MakeDialog();
    // A lock file left behind would keep the folder of the same name from being made.
    GFileSystem::TryToRemoveFile(lock);
    GFileSystem::CreateFolder(lock);  // no lock file can be made where a folder stands
    // Called directly, without the Alt key, as the removal itself is tested here.
    dialog->RemoveSelectedParcelon();
    EXPECT_EQ(std::vector<std::string>{"Press Quality=full"}, Items(dialog.get()));
    EXPECT_EQ(std::vector<std::string>{"Export as Veristamp PDF error / Unable to remove selected PDF setting."},
              mMessages->mErrors);
    // Unblocks the registry for the check below and for later tests.
    GFileSystem::RemoveFolderOnly(lock);
    GPrinterProcessorEntry entry;
    ASSERT_TRUE(GPrinterProcessorRegistry().Get(U8("full"), entry));
    // The entry is still offered, so the failed removal left the file as it was and the list still
    // agrees with it.
    EXPECT_TRUE(entry.mIsPlugin);
}
