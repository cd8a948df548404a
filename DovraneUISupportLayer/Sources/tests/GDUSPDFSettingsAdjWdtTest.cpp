/*
 * Checks the widget that edits the bleed, printer's marks and spread options of the PDF settings,
 * mainly by moving values through it: settings go in with Load, clicks and edits change the
 * controls, and Store writes them back. The fixture gives each test a fresh widget and an
 * in-memory settings store, and finds controls by their text or child order. Results are read from
 * the controls, from the settings' getters or from the stored text. Two rules run through the
 * tests: the state of the combined marks box follows from the items that take part, and loading
 * and storing without an edit must not lose a value the widget cannot show.
 */
#include "GDUSPDFSettingsAdjWdt.h"

#include "GPluginSettings.h"
#include "GPrefMemoryModule.h"
#include "GQUIUnitSpinBox.h"
#include "GUTF8Encoding.h"
#include "GUnitSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

/// The widget over a settings module of its own, in points.
class GDUSPDFSettingsAdjWdtTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default unit is shared by the whole program, so the old one is saved first. The
        // widget is built last, after the switch, so its spin boxes start out in the test's unit.
        mUnit = GUnitSupport::GetDefaultUnitCode();
        GUnitSupport::SetDefaultUnitCode(GUnitSupport::Unit(0));
        mWidget.reset(new GDUSPDFSettingsAdjWdt);
    }
    void TearDown() override
    {
        // The widget goes before the unit is put back, so it does not live through the change.
        mWidget.reset();
        GUnitSupport::SetDefaultUnitCode(mUnit);
    }

    // Compares the whole text, which keeps "Bleed:" (the bleed option) apart from "Bleed" (the
    // mark). A miss is recorded with ADD_FAILURE because the ASSERT macros cannot be used in a
    // function that returns a value.
    QCheckBox* Box(const char* text) const
    {
        for (QCheckBox* box : mWidget->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String(text)) return box;
        ADD_FAILURE() << "no check box " << text;
        return nullptr;
    }
    Qt::CheckState AllMarks() const { return Box("All Printer's Marks")->checkState(); }
    // The two unit spin boxes are told apart by child order: the bleed amount comes first, the
    // mark offset second.
    GQUIUnitSpinBox* Amount() const { return mWidget->findChildren<GQUIUnitSpinBox*>().at(0); }
    GQUIUnitSpinBox* Offset() const { return mWidget->findChildren<GQUIUnitSpinBox*>().at(1); }
    QComboBox* Weight() const { return mWidget->findChild<QComboBox*>(); }
    // Reads the stored text itself, past the typed getters, so a test sees what was written: a
    // flag appears as "true" or "false".
    std::string Text(const char* key) const
    {
        const GBuffer bytes = mModule.Get(GBuffer("PluginSettings"), GBuffer(key)).GetBuffer(GUTF8Encoding::GetInstance());
        return std::string(reinterpret_cast<const char*>(bytes.GetPtr()), size_t(bytes.GetLength()));
    }
    // The crop mark is stored under the name Trim, so Text("Trim") answers for the Crop box.
    void SetMarks(bool all, bool bars, bool info, bool crop, bool bleed, bool registration)
    {
        mSettings.SetPrinterMarks(all);
        mSettings.SetColorBars(bars);
        mSettings.SetPageInfo(info);
        mSettings.SetTrim(crop);
        mSettings.SetBleed(bleed);
        mSettings.SetPrinterRegistration(registration);
    }

    GUnitSupport::Unit mUnit = GUnitSupport::Unit(0);
    // Declared before mSettings, which takes its address, and so also destroyed after it.
    GPrefMemoryModule mModule;
    GPluginSettings mSettings{&mModule};
    std::unique_ptr<GDUSPDFSettingsAdjWdt> mWidget;
};

} // namespace

TEST_F(GDUSPDFSettingsAdjWdtTest, TextsAndTooltips)
{
    const char* marks = "Select marks to be included in the final PDF.";
    const struct {
        const char* text;
        const char* tip;
    } boxes[] = {{"Bleed:", "Check this option and enter the bleed amount."},
                 {"Use Document Bleed Settings",
                  "Check this option to use the bleed amounts defined within the original document"},
                 {"Include Slug Area (For Bleed)", "Check this option to include a slug area in the bleed."},
                 {"Print Spreads", "Check this to print spreads from an InDesign document."},
                 {"All Printer's Marks", marks}, {"Color Bars", marks}, {"Page Information", marks},
                 {"Crop", marks}, {"Bleed", marks}, {"Registration", marks}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.text);
        ASSERT_NE(nullptr, Box(b.text));
        EXPECT_EQ(QString::fromUtf8(b.tip), Box(b.text)->toolTip());
    }
    // Catches a box that was added without a row in the table above.
    EXPECT_EQ(10, mWidget->findChildren<QCheckBox*>().size());

    auto* weightLabel = mWidget->findChild<QLabel*>(QStringLiteral("mWeightLabel"));
    ASSERT_NE(nullptr, weightLabel);
    EXPECT_EQ(QStringLiteral("Weight:"), weightLabel->text());
    const QString weightTip = QStringLiteral("Enter the line weight amount for crop and bleed mark lines.");
    EXPECT_EQ(weightTip, weightLabel->toolTip());
    EXPECT_EQ(weightTip, Weight()->toolTip());
    ASSERT_EQ(3, Weight()->count());
    const char* weights[] = {"0.125 pt", "0.25 pt", "0.50 pt"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(QLatin1String(weights[i]), Weight()->itemText(i));
        // The item data equals the row, and this number, not the text, is what the mark weight
        // setting holds: 2 stands for 0.50 pt.
        EXPECT_EQ(i, Weight()->itemData(i).toInt());
    }
    const QString offsetTip = QStringLiteral("Marks are offset from the page by this value.");
    EXPECT_EQ(offsetTip, Offset()->toolTip());
    // Stays false both when no label reads "Offset:" and when its tooltip differs, so one check
    // covers both.
    bool offsetLabel = false;
    for (QLabel* label : mWidget->findChildren<QLabel*>())
        if (label->text() == QLatin1String("Offset:")) offsetLabel = label->toolTip() == offsetTip;
    EXPECT_TRUE(offsetLabel);
    EXPECT_EQ(80, Amount()->maximumWidth());
    EXPECT_EQ(80, Offset()->maximumWidth());

    // As built: nothing checked, the bleed controls off.
    EXPECT_FALSE(Box("Use Document Bleed Settings")->isEnabled());
    EXPECT_FALSE(Amount()->isEnabled());
    EXPECT_EQ(Qt::Unchecked, AllMarks());
}

// Rows: the settings' six mark flags, whether the widget is shown and whether the dialog hides
// the bleed-marks item; the state "All Printer's Marks" ends in after Load.
TEST_F(GDUSPDFSettingsAdjWdtTest, AllPrintersMarksAgreesWithItsItemsAfterLoad)
{
    // The stored all flag does not decide the result. With the flag on and no item set the box
    // ends unchecked; with the flag off and every item set it ends checked.
    const struct {
        const char* name;
        bool all, bars, info, crop, bleed, registration;
        bool shown, bleedHidden;
        Qt::CheckState expected;
    } rows[] = {
        {"all flag, some items", true, true, false, true, false, false, true, false, Qt::PartiallyChecked},
        {"all flag, every item", true, true, true, true, true, true, true, false, Qt::Checked},
        {"no flag, every item", false, true, true, true, true, true, true, false, Qt::Checked},
        {"all flag, no item", true, false, false, false, false, false, true, false, Qt::Unchecked},
        {"no flag, one item", false, false, false, false, false, true, true, false, Qt::PartiallyChecked},
        {"shown, bleed marks off", true, true, true, true, false, true, true, false, Qt::PartiallyChecked},
        // Before the dialog is shown, the bleed-marks item is left out.
        {"not shown, bleed marks off", true, true, true, true, false, true, false, false, Qt::Checked},
        {"not shown, only bleed marks", false, false, false, false, true, false, false, false, Qt::Unchecked},
        {"hidden, bleed marks off", false, true, true, true, false, true, true, true, Qt::Checked},
        {"hidden, only bleed marks", true, false, false, false, true, false, true, true, Qt::Unchecked},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Visibility set for one row would carry over to the next, so each row gets its own
        // widget.
        mWidget.reset(new GDUSPDFSettingsAdjWdt);
        // Both kinds of visibility are settled before Load, because Load works out the combined
        // state from the items that take part at that moment.
        mWidget->SetBleedMarksVisible(!r.bleedHidden);
        if (r.shown) mWidget->show();
        SetMarks(r.all, r.bars, r.info, r.crop, r.bleed, r.registration);
        mWidget->Load(mSettings);
        EXPECT_EQ(r.expected, AllMarks());
        // The items keep their own flags whatever "All Printer's Marks" shows.
        EXPECT_EQ(r.bleed, Box("Bleed")->isChecked());
        EXPECT_EQ(r.bars, Box("Color Bars")->isChecked());
    }
}

TEST_F(GDUSPDFSettingsAdjWdtTest, ClickingTheMarksKeepsThemConsistent)
{
    mWidget->show();
    QSignalSpy changed(mWidget.get(), &GDUSPDFSettingsAdjWdt::DataChanged);
    QCheckBox* all = Box("All Printer's Marks");
    all->click();
    for (const char* item : {"Color Bars", "Page Information", "Crop", "Bleed", "Registration"})
        EXPECT_TRUE(Box(item)->isChecked()) << item;
    EXPECT_EQ(Qt::Checked, AllMarks());
    // In tri-state mode a click on an unchecked QCheckBox goes to partly checked, not to checked.
    // The mode must therefore be off again once the box is fully checked or unchecked.
    EXPECT_FALSE(all->isTristate());
    EXPECT_FALSE(changed.isEmpty());

    Box("Crop")->click();
    EXPECT_EQ(Qt::PartiallyChecked, AllMarks());
    // From partly checked, a click checks every item again and leaves the tri-state mode.
    all->click();
    EXPECT_EQ(Qt::Checked, AllMarks());
    EXPECT_TRUE(Box("Crop")->isChecked());
    EXPECT_FALSE(all->isTristate());
    all->click();
    EXPECT_EQ(Qt::Unchecked, AllMarks());
    EXPECT_FALSE(Box("Registration")->isChecked());

    // One item going on and off again takes the combined box from unchecked to partly checked and
    // back.
    Box("Page Information")->click();
    EXPECT_EQ(Qt::PartiallyChecked, AllMarks());
    Box("Page Information")->click();
    EXPECT_EQ(Qt::Unchecked, AllMarks());
}

TEST_F(GDUSPDFSettingsAdjWdtTest, AHiddenBleedMarksItemIsLeftOutAndStoredUnchanged)
{
    mWidget->SetBleedMarksVisible(false);
    mWidget->show();
    // These four are the items that take part, so together they give a full check although Bleed
    // stays off.
    for (const char* item : {"Color Bars", "Page Information", "Crop", "Registration"}) Box(item)->click();
    EXPECT_EQ(Qt::Checked, AllMarks());
    EXPECT_FALSE(Box("Bleed")->isChecked());

    // Off and on again: neither click may reach the hidden item.
    Box("All Printer's Marks")->click();
    Box("All Printer's Marks")->click();
    EXPECT_EQ(Qt::Checked, AllMarks());
    EXPECT_FALSE(Box("Bleed")->isChecked());
    mWidget->Store(mSettings);
    EXPECT_EQ("false", Text("Bleed"));
    EXPECT_EQ("true", Text("Trim"));

    // Now the hidden flag starts on. Load checks the hidden box, and the click below clears the
    // visible marks but has to leave this one.
    mSettings.SetBleed(true);
    mWidget->Load(mSettings);
    Box("All Printer's Marks")->click();
    EXPECT_TRUE(Box("Bleed")->isChecked());
    mWidget->Store(mSettings);
    EXPECT_EQ("true", Text("Bleed"));
    EXPECT_EQ("false", Text("Trim"));
}

TEST_F(GDUSPDFSettingsAdjWdtTest, BleedChoicesEnableTheirControls)
{
    mWidget->show();
    // Choice 0 is no bleed, 1 an entered amount and 2 the document's own bleed; an unknown value
    // such as 7 acts like 0. Choice 2 appears twice, followed by 7 and by 0, to show that no state
    // is left over from the load before.
    const struct {
        int32_t choice;
        bool bleed, useDoc, useDocEnabled, amountEnabled;
    } rows[] = {{0, false, false, false, false}, {1, true, false, true, true}, {2, true, true, true, false},
                {7, false, false, false, false}, {2, true, true, true, false}, {0, false, false, false, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.choice);
        mSettings.SetBleedChoice(r.choice);
        mWidget->Load(mSettings);
        EXPECT_EQ(r.bleed, Box("Bleed:")->isChecked());
        EXPECT_EQ(r.useDoc, Box("Use Document Bleed Settings")->isChecked());
        EXPECT_EQ(r.useDocEnabled, Box("Use Document Bleed Settings")->isEnabled());
        EXPECT_EQ(r.amountEnabled, Amount()->isEnabled());
    }

    // Nothing of the last Load's choice comes back with "Bleed:".
    Box("Bleed:")->click();
    EXPECT_FALSE(Box("Use Document Bleed Settings")->isChecked());
    EXPECT_TRUE(Amount()->isEnabled());

    // Choice 2: the amount waits for use document bleed to be unchecked.
    mSettings.SetBleedChoice(2);
    mWidget->Load(mSettings);
    Box("Use Document Bleed Settings")->click();
    EXPECT_TRUE(Amount()->isEnabled());
    // Switching the bleed off disables both dependent controls.
    Box("Bleed:")->click();
    EXPECT_FALSE(Amount()->isEnabled());
    EXPECT_FALSE(Box("Use Document Bleed Settings")->isEnabled());
    Box("Bleed:")->click();
    EXPECT_TRUE(Amount()->isEnabled());
    mWidget->Store(mSettings);
    // Bleed on with document bleed off is stored as 1; checking document bleed turns it into 2.
    EXPECT_EQ(1, mSettings.GetBleedChoice());
    Box("Use Document Bleed Settings")->click();
    mWidget->Store(mSettings);
    EXPECT_EQ(2, mSettings.GetBleedChoice());
}

TEST_F(GDUSPDFSettingsAdjWdtTest, HasNonDefaultValues)
{
    // An amount of 9 does not count while the bleed is off, and an offset of -2 does not count
    // while 0.5 does. Weights 0 and 2 both count, which makes 1 the default.
    const struct {
        const char* name;
        void (*change)(GPluginSettings&);
        bool expected;
    } rows[] = {
        {"defaults", [](GPluginSettings&) {}, false},
        {"crop marks alone", [](GPluginSettings& s) { s.SetTrim(true); }, true},  // makes all marks partly checked
        {"use document bleed", [](GPluginSettings& s) { s.SetBleedChoice(2); }, true},
        {"bleed amount without bleed", [](GPluginSettings& s) { s.SetBleedTopValue(9); }, false},
        {"spreads", [](GPluginSettings& s) { s.SetPrintSpreads(true); }, true},
        {"slug area", [](GPluginSettings& s) { s.SetBleedSlugArea(true); }, true},
        {"offset", [](GPluginSettings& s) { s.SetMarkOffset(0.5); }, true},
        {"negative offset", [](GPluginSettings& s) { s.SetMarkOffset(-2); }, false},
        {"thin weight", [](GPluginSettings& s) { s.SetMarkWeight(0); }, true},
        {"thick weight", [](GPluginSettings& s) { s.SetMarkWeight(2); }, true},
        {"user settings", [](GPluginSettings& s) { s.SetUserSettings(true); }, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears what the previous row stored, so each row differs from the defaults by its own
        // change alone.
        mModule.RemoveGroup(GBuffer("PluginSettings"));
        r.change(mSettings);
        mWidget->Load(mSettings);
        EXPECT_EQ(r.expected, mWidget->HasNonDefaultValues());
    }
}

TEST_F(GDUSPDFSettingsAdjWdtTest, LoadEmitsNothingAndUserChangesEmitDataChanged)
{
    // Listens from before the load, since the load itself is what must stay silent.
    QSignalSpy changed(mWidget.get(), &GDUSPDFSettingsAdjWdt::DataChanged);
    mSettings.SetBleedChoice(1);
    mSettings.SetBleedTopValue(12);
    mSettings.SetPrinterMarks(true);
    mSettings.SetMarkWeight(2);
    mSettings.SetMarkOffset(3);
    mWidget->Load(mSettings);
    EXPECT_TRUE(changed.isEmpty());

    // Counts are compared with "greater than", because a single change may emit the signal more
    // than once.
    int before = changed.size();
    // The edits use values other than the loaded 12, 2 and 3; setting a Qt control to the value it
    // already has signals nothing.
    Amount()->setValue(13);
    EXPECT_GT(changed.size(), before);
    before = changed.size();
    Weight()->setCurrentIndex(0);
    EXPECT_GT(changed.size(), before);
    before = changed.size();
    Offset()->setValue(4);
    EXPECT_GT(changed.size(), before);
    for (const char* box : {"Include Slug Area (For Bleed)", "Print Spreads", "Bleed:", "Crop"}) {
        before = changed.size();
        Box(box)->click();
        EXPECT_GT(changed.size(), before) << box;
    }
}

TEST_F(GDUSPDFSettingsAdjWdtTest, StoreKeepsTheFourBleedsUnlessTheAmountWasChanged)
{
    // Four different sides, while the widget has a single amount and shows the top one, 9. Writing
    // that to every side would lose 4.5, 0 and 18.25.
    mSettings.SetBleedChoice(1);
    mSettings.SetBleedTopValue(9);
    mSettings.SetBleedBottomValue(4.5);
    mSettings.SetBleedInsideValue(0);
    mSettings.SetBleedOutsideValue(18.25);
    mWidget->Load(mSettings);
    EXPECT_DOUBLE_EQ(9.0, Amount()->value());

    // A store of its own, so the values checked below can only have come through the widget.
    GPrefMemoryModule out;
    GPluginSettings stored(&out);
    mWidget->Store(stored);
    EXPECT_DOUBLE_EQ(9.0, stored.GetBleedTopValue());
    EXPECT_DOUBLE_EQ(4.5, stored.GetBleedBottomValue());
    EXPECT_DOUBLE_EQ(0.0, stored.GetBleedInsideValue());
    EXPECT_DOUBLE_EQ(18.25, stored.GetBleedOutsideValue());
    EXPECT_TRUE(stored == mSettings);

    // Other changes keep them too.
    Box("Print Spreads")->click();
    mWidget->Store(stored);
    EXPECT_DOUBLE_EQ(18.25, stored.GetBleedOutsideValue());

    // The user's amount is every side's.
    Amount()->setValue(6);
    mWidget->Store(stored);
    EXPECT_DOUBLE_EQ(6.0, stored.GetBleedTopValue());
    EXPECT_DOUBLE_EQ(6.0, stored.GetBleedBottomValue());
    EXPECT_DOUBLE_EQ(6.0, stored.GetBleedInsideValue());
    EXPECT_DOUBLE_EQ(6.0, stored.GetBleedOutsideValue());

    // A new Load starts over.
    mWidget->Load(mSettings);
    mWidget->Store(stored);
    EXPECT_DOUBLE_EQ(4.5, stored.GetBleedBottomValue());

    // Without a Load, the amount is all there is.
    mWidget.reset(new GDUSPDFSettingsAdjWdt);
    Box("Bleed:")->click();
    mWidget->Store(stored);
    EXPECT_EQ(1, stored.GetBleedChoice());
    EXPECT_DOUBLE_EQ(0.0, stored.GetBleedOutsideValue());
}

// Random settings go through Load and Store unchanged, the slug area and offset included, which
// the settings' comparison leaves out.
TEST_F(GDUSPDFSettingsAdjWdtTest, LoadThenStoreGivesTheSettingsBack)
{
    // A fixed seed gives the same 200 rounds on every run, so a failing round number can be
    // repeated.
    std::mt19937 random(42);
    auto flip = [&random] { return (random() & 1) != 0; };
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        mModule.RemoveGroup(GBuffer("PluginSettings"));
        // Stays within 0 to 2, because another choice would not come back as it went in.
        mSettings.SetBleedChoice(int32_t(random() % 3));
        // Quarter steps from 0 to 99.75 are exact in binary, so a difference afterwards is not a
        // rounding effect of the test data.
        mSettings.SetBleedTopValue(double(random() % 400) / 4);
        mSettings.SetBleedBottomValue(double(random() % 400) / 4);
        mSettings.SetBleedInsideValue(double(random() % 400) / 4);
        mSettings.SetBleedOutsideValue(double(random() % 400) / 4);
        mSettings.SetBleedSlugArea(flip());
        mSettings.SetPrintSpreads(flip());
        const bool bleedVisible = flip(), shown = flip();
        // Drawn into named variables and not inside the call below, where the order of evaluating
        // arguments is not fixed and the sequence could differ between compilers.
        const bool bars = flip(), info = flip(), crop = flip(), bleed = flip(), registration = flip();
        // "All Printer's Marks" as its items make it: on when any item that takes part is on.
        SetMarks(bars || info || crop || registration || (bleed && bleedVisible && shown), bars, info, crop, bleed,
                 registration);
        mSettings.SetMarkWeight(int32_t(random() % 3));
        // Eighths up to 12.375, again exact in binary.
        mSettings.SetMarkOffset(double(random() % 100) / 8);

        GDUSPDFSettingsAdjWdt widget;
        // Same order as in the table test: visibility first, then Load, so the combined box is
        // worked out with the same items as the flag above.
        widget.SetBleedMarksVisible(bleedVisible);
        if (shown) widget.show();
        widget.Load(mSettings);
        GPrefMemoryModule out;
        GPluginSettings stored(&out);
        widget.Store(stored);
        EXPECT_TRUE(stored == mSettings);
        EXPECT_EQ(mSettings.GetBleedSlugArea(), stored.GetBleedSlugArea());
        EXPECT_DOUBLE_EQ(mSettings.GetMarkOffset(), stored.GetMarkOffset());
        // The sides are compared one by one, so a failure shows the two values that differ.
        for (auto get : {&GPluginSettings::GetBleedTopValue, &GPluginSettings::GetBleedBottomValue,
                         &GPluginSettings::GetBleedInsideValue, &GPluginSettings::GetBleedOutsideValue})
            EXPECT_DOUBLE_EQ((mSettings.*get)(), (stored.*get)());
        EXPECT_FALSE(stored.GetUserSettings());  // never written
    }
}

TEST_F(GDUSPDFSettingsAdjWdtTest, OptionGroupsHideTheirControls)
{
    // isVisible is false for every child of a widget that is not shown, so without this the checks
    // below would pass whatever the setters did.
    mWidget->show();
    mWidget->SetSlugAreaVisible(false);
    mWidget->SetPrintSpreadsVisible(false);
    mWidget->SetBleedMarksVisible(false);
    mWidget->SetMarkWeightVisible(false);
    EXPECT_FALSE(Box("Include Slug Area (For Bleed)")->isVisible());
    EXPECT_FALSE(Box("Print Spreads")->isVisible());
    EXPECT_FALSE(Box("Bleed")->isVisible());
    EXPECT_FALSE(Weight()->isVisible());
    // The label has to go along with its combo box, or a lone "Weight:" would remain.
    EXPECT_FALSE(mWidget->findChild<QLabel*>(QStringLiteral("mWeightLabel"))->isVisible());
    EXPECT_TRUE(Offset()->isVisible());
    EXPECT_TRUE(Box("Crop")->isVisible());
    // Hiding is not final: the same setter brings the control back.
    mWidget->SetMarkWeightVisible(true);
    EXPECT_TRUE(Weight()->isVisible());
}
