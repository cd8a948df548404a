/*
 * Edits the bleed, slug, spread and printer's mark options of a GPluginSettings: Load copies them
 * into the controls and Store copies the controls back. The constructor creates the controls, lays
 * them out, connects them and then runs the handlers once to bring the enabled states in line.
 * Afterwards each user change reaches a handler or goes straight to DataChanged. The all-marks box
 * and its items drive each other, so the item handler silences that box while it updates it. Load
 * relies on the same handlers, with this widget's own signals blocked and mLoading set so that its
 * changes do not count as the user's.
 */
#include "GDUSPDFSettingsAdjWdt.h"

#include "GBQCSignalBlocker.h"
#include "GPluginSettings.h"
#include "GQUIUnitSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSizePolicy>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr int cSpinBoxMaxWidth = 80;

// The caller hands the spacer to a layout, which then owns it.
QSpacerItem* Gap(int width)
{
    return new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
}

} // namespace

GDUSPDFSettingsAdjWdt::GDUSPDFSettingsAdjWdt(QWidget* parent) : QWidget(parent)
{
    mBleed = new QCheckBox(tr("Bleed:"), this);
    mBleed->setToolTip(tr("Check this option and enter the bleed amount."));
    mBleedAmount = new GQUIUnitSpinBox(this);
    mBleedAmount->setMaximumWidth(cSpinBoxMaxWidth);
    mUseDocBleed = new QCheckBox(tr("Use Document Bleed Settings"), this);
    mUseDocBleed->setToolTip(tr("Check this option to use the bleed amounts defined within the original document"));
    mSlugArea = new QCheckBox(tr("Include Slug Area (For Bleed)"), this);
    mSlugArea->setToolTip(tr("Check this option to include a slug area in the bleed."));
    mSpreads = new QCheckBox(tr("Print Spreads"), this);
    mSpreads->setToolTip(tr("Check this to print spreads from an InDesign document."));

    const QString marksTip = tr("Select marks to be included in the final PDF.");
    mAllMarks = new QCheckBox(tr("All Printer's Marks"), this);
    mAllMarks->setToolTip(marksTip);

    const QString weightTip = tr("Enter the line weight amount for crop and bleed mark lines.");
    mWeightLabel = new QLabel(tr("Weight:"), this);
    mWeightLabel->setObjectName(QStringLiteral("mWeightLabel"));
    mWeightLabel->setToolTip(weightTip);
    mWeight = new QComboBox(this);
    // Each entry carries its settings constant as item data. Load and Store go by that data, so
    // neither the translated text nor the order of the entries matters to them.
    mWeight->addItem(tr("0.125 pt"), GPluginSettings::cMarkWeight0125);
    mWeight->addItem(tr("0.25 pt"), GPluginSettings::cMarkWeight025);
    mWeight->addItem(tr("0.50 pt"), GPluginSettings::cMarkWeight050);
    mWeight->setToolTip(weightTip);

    const QString offsetTip = tr("Marks are offset from the page by this value.");
    mOffsetLabel = new QLabel(tr("Offset:"), this);
    mOffsetLabel->setToolTip(offsetTip);
    mOffset = new GQUIUnitSpinBox(this);
    mOffset->setMaximumWidth(cSpinBoxMaxWidth);
    mOffset->setToolTip(offsetTip);

    mColorBars = new QCheckBox(tr("Color Bars"), this);
    mPageInfo = new QCheckBox(tr("Page Information"), this);
    mCropMarks = new QCheckBox(tr("Crop"), this);
    mBleedMarks = new QCheckBox(tr("Bleed"), this);
    mRegistrationMarks = new QCheckBox(tr("Registration"), this);
    // The array has to be filled before Connect and the first handler calls, which walk it.
    mMarkItems[0] = mColorBars;
    mMarkItems[1] = mPageInfo;
    mMarkItems[2] = mCropMarks;
    mMarkItems[3] = mBleedMarks;
    mMarkItems[4] = mRegistrationMarks;
    for (QCheckBox* item : mMarkItems) item->setToolTip(marksTip);

    BuildLayout();
    Connect();

    // The boxes start unchecked and no state change has fired, so the handlers are called by hand.
    // They leave the bleed amount and the document-bleed box disabled until "Bleed:" is checked.
    OnBleedValueChecked(mBleed->checkState());
    OnUseDocSettingsChecked(mUseDocBleed->checkState());
    OnPrinterMarksChecked(mAllMarks->checkState());
}

void GDUSPDFSettingsAdjWdt::BuildLayout()
{
    auto* itemsFirstRow = new QHBoxLayout;
    itemsFirstRow->addItem(Gap(30));
    itemsFirstRow->addWidget(mCropMarks);
    itemsFirstRow->addWidget(mBleedMarks);
    itemsFirstRow->addWidget(mRegistrationMarks);
    itemsFirstRow->addStretch();
    auto* itemsSecondRow = new QHBoxLayout;
    itemsSecondRow->addItem(Gap(30));
    itemsSecondRow->addWidget(mColorBars);
    itemsSecondRow->addItem(Gap(10));
    itemsSecondRow->addWidget(mPageInfo);
    itemsSecondRow->addStretch();
    auto* items = new QVBoxLayout;
    items->addLayout(itemsFirstRow);
    items->addLayout(itemsSecondRow);

    // An empty expanding widget in the third column takes up spare width, so the labels and fields
    // beside it stay together.
    auto* spare = new QWidget(this);
    spare->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* weightGrid = new QGridLayout;
    weightGrid->addWidget(mWeightLabel, 0, 0, Qt::AlignRight);
    weightGrid->addWidget(mWeight, 0, 1);
    weightGrid->addWidget(mOffsetLabel, 1, 0, Qt::AlignRight);
    weightGrid->addWidget(mOffset, 1, 1);
    weightGrid->addWidget(spare, 0, 2);

    auto* marksRow = new QHBoxLayout;
    marksRow->addLayout(items);
    marksRow->addItem(Gap(40));
    marksRow->addLayout(weightGrid);
    marksRow->addStretch();
    auto* marks = new QVBoxLayout;
    marks->addWidget(mAllMarks);
    marks->addLayout(marksRow);

    auto* bleedRow = new QHBoxLayout;
    bleedRow->addWidget(mBleed);
    bleedRow->addWidget(mBleedAmount);
    bleedRow->addStretch();
    auto* useDocRow = new QHBoxLayout;
    useDocRow->addItem(Gap(30));
    useDocRow->addWidget(mUseDocBleed);
    useDocRow->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(marks);
    layout->addLayout(bleedRow);
    layout->addLayout(useDocRow);
    layout->addWidget(mSlugArea);
    layout->addWidget(mSpreads);
    layout->addStretch();
}

void GDUSPDFSettingsAdjWdt::Connect()
{
    // The handlers connected here emit DataChanged themselves; controls without a handler are
    // connected to the signal directly.
    connect(mBleed, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::OnBleedValueChecked);
    connect(mUseDocBleed, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::OnUseDocSettingsChecked);
    connect(mBleedAmount, &GQUIUnitSpinBox::ValueChanged, this, &GDUSPDFSettingsAdjWdt::DataChanged);
    // Load sets the amount too; only a change after it is the user's.
    connect(mBleedAmount, &GQUIUnitSpinBox::ValueChanged, this, [this] {
        if (!mLoading) mAmountEdited = true;
    });
    connect(mSlugArea, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::DataChanged);
    connect(mAllMarks, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::OnPrinterMarksChecked);
    for (QCheckBox* item : mMarkItems)
        connect(item, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::OnPrinterMarkItemChecked);
    connect(mWeight, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &GDUSPDFSettingsAdjWdt::DataChanged);
    connect(mOffset, &GQUIUnitSpinBox::ValueChanged, this, &GDUSPDFSettingsAdjWdt::DataChanged);
    connect(mSpreads, &QCheckBox::stateChanged, this, &GDUSPDFSettingsAdjWdt::DataChanged);
}

// Only the bleed-marks item can be left out. While it is not on screen, checking "All Printer's
// Marks" leaves its state alone.
bool GDUSPDFSettingsAdjWdt::TakesPart(const QCheckBox* item) const
{
    return item != mBleedMarks || mBleedMarks->isVisible();
}

void GDUSPDFSettingsAdjWdt::Load(const GPluginSettings& settings)
{
    // The earlier value is restored at the end, so a Load inside another does not end the outer
    // one's loading state.
    const bool wasLoading = mLoading;
    mLoading = true;
    {
        // Only this widget is silenced. The child controls still signal, so the handlers run
        // during the changes below.
        GBQCSignalBlocker blocker(this);

        // The enabled states set here are not final, since the two handler calls at the end of the
        // block work them out again from the check states. With a set value, for example, the
        // document-bleed box is disabled here and ends up enabled because "Bleed:" is checked.
        switch (settings.GetBleedChoice()) {
        case GPluginSettings::cBleedValueSet:
            mBleed->setChecked(true);
            mBleedAmount->setEnabled(true);
            mUseDocBleed->setChecked(false);
            mUseDocBleed->setEnabled(false);
            break;
        case GPluginSettings::cBleedUseDocSettings:
            mBleed->setChecked(true);
            mBleedAmount->setEnabled(false);
            mUseDocBleed->setChecked(true);
            mUseDocBleed->setEnabled(true);
            break;
        default:
            // Unchecked too, so that no choice of an earlier Load comes back with "Bleed:".
            mBleed->setChecked(false);
            mBleedAmount->setEnabled(false);
            mUseDocBleed->setChecked(false);
            mUseDocBleed->setEnabled(false);
            break;
        }

        // The single amount shows the top bleed, while all four are kept for Store. Sides of 3, 3,
        // 0 and 3 show as 3 and are stored as they came; once the user enters 5, all four become
        // 5.
        mLoadedBleeds[0] = settings.GetBleedTopValue();
        mLoadedBleeds[1] = settings.GetBleedBottomValue();
        mLoadedBleeds[2] = settings.GetBleedInsideValue();
        mLoadedBleeds[3] = settings.GetBleedOutsideValue();
        mBleedsLoaded = true;
        mAmountEdited = false;
        mBleedAmount->setValue(mLoadedBleeds[0]);

        mSlugArea->setChecked(settings.GetBleedSlugArea());
        mSpreads->setChecked(settings.GetPrintSpreads());
        // Must come before the items: a change of this box sets every participating item alike,
        // which would overwrite the individual values if they were loaded first.
        mAllMarks->setChecked(settings.GetPrinterMarks());
        mCropMarks->setChecked(settings.GetTrim());
        mBleedMarks->setChecked(settings.GetBleed());
        mRegistrationMarks->setChecked(settings.GetPrinterRegistration());
        mColorBars->setChecked(settings.GetColorBars());
        mPageInfo->setChecked(settings.GetPageInfo());
        // findData gives -1 for a weight that no entry carries, which leaves the list without a
        // selection.
        mWeight->setCurrentIndex(mWeight->findData(settings.GetMarkWeight()));
        mOffset->setValue(settings.GetMarkOffset());

        // An item whose state did not change has sent no signal, so the handler is called for
        // each. If the settings have all marks on but only crop set, the box ends up partly
        // checked.
        for (QCheckBox* item : mMarkItems)
            if (TakesPart(item)) OnPrinterMarkItemChecked(item->checkState());

        OnBleedValueChecked(mBleed->checkState());
        OnUseDocSettingsChecked(mUseDocBleed->checkState());
    }
    mLoading = wasLoading;
}

void GDUSPDFSettingsAdjWdt::Store(GPluginSettings& settings) const
{
    // In the middle of a Load the controls hold a mix of old and new values, which must not reach
    // the settings.
    if (mLoading) return;
    int32_t choice = GPluginSettings::cBleedNotSet;
    // The document-bleed box can stay checked while disabled, so it counts only when "Bleed:" is
    // checked.
    if (mBleed->isChecked())
        choice = mUseDocBleed->isChecked() ? GPluginSettings::cBleedUseDocSettings : GPluginSettings::cBleedValueSet;
    settings.SetBleedChoice(choice);

    const double amount = mBleedAmount->value();
    // An edit counts even if the user returns to the loaded number: after 3 to 5 and back to 3,
    // all four sides are stored as 3. Before the first Load the amount is used for all sides too.
    const bool keepLoaded = mBleedsLoaded && !mAmountEdited;
    settings.SetBleedTopValue(keepLoaded ? mLoadedBleeds[0] : amount);
    settings.SetBleedBottomValue(keepLoaded ? mLoadedBleeds[1] : amount);
    settings.SetBleedInsideValue(keepLoaded ? mLoadedBleeds[2] : amount);
    settings.SetBleedOutsideValue(keepLoaded ? mLoadedBleeds[3] : amount);

    settings.SetBleedSlugArea(mSlugArea->isChecked());
    settings.SetPrintSpreads(mSpreads->isChecked());
    // A partly checked box counts as checked, as it reads.
    settings.SetPrinterMarks(mAllMarks->isChecked());
    settings.SetTrim(mCropMarks->isChecked());
    settings.SetColorBars(mColorBars->isChecked());
    settings.SetPageInfo(mPageInfo->isChecked());
    settings.SetBleed(mBleedMarks->isChecked());
    settings.SetPrinterRegistration(mRegistrationMarks->isChecked());
    settings.SetMarkWeight(mWeight->currentData().toInt());
    settings.SetMarkOffset(mOffset->value());
}

void GDUSPDFSettingsAdjWdt::SetSlugAreaVisible(bool visible)
{
    mSlugArea->setVisible(visible);
}

void GDUSPDFSettingsAdjWdt::SetPrintSpreadsVisible(bool visible)
{
    mSpreads->setVisible(visible);
}

void GDUSPDFSettingsAdjWdt::SetBleedMarksVisible(bool visible)
{
    // Only the visibility changes here. The item keeps its check state, which Store still writes,
    // and the all-marks box is not worked out again at this point.
    mBleedMarks->setVisible(visible);
}

void GDUSPDFSettingsAdjWdt::SetMarkWeightVisible(bool visible)
{
    mWeightLabel->setVisible(visible);
    mWeight->setVisible(visible);
}

bool GDUSPDFSettingsAdjWdt::HasNonDefaultValues() const
{
    // A partly checked all-marks box also reads as checked, so a single participating mark is
    // enough. The bleed amount and the document-bleed box need no test, as they matter only with
    // "Bleed:" checked.
    return mSpreads->isChecked() || mAllMarks->isChecked() || mSlugArea->isChecked() || mBleed->isChecked() ||
           mOffset->value() > 0.0 || mWeight->currentData().toInt() != GPluginSettings::cMarkWeight025;
}

void GDUSPDFSettingsAdjWdt::OnBleedValueChecked(int inState)
{
    // Unchecking "Bleed:" disables the document-bleed box but keeps its check. Checking "Bleed:"
    // again therefore restores that choice, with the amount still disabled.
    mUseDocBleed->setEnabled(inState == Qt::Checked);
    mBleedAmount->setEnabled(inState == Qt::Checked && !mUseDocBleed->isChecked());
    Q_EMIT DataChanged();
}

void GDUSPDFSettingsAdjWdt::OnUseDocSettingsChecked(int inState)
{
    // The same condition as in OnBleedValueChecked, seen from the other box: the amount is open
    // only with "Bleed:" checked and document bleeds unchecked.
    mBleedAmount->setEnabled(mBleed->isChecked() && inState != Qt::Checked);
    Q_EMIT DataChanged();
}

void GDUSPDFSettingsAdjWdt::OnPrinterMarksChecked(int inState)
{
    // Each item that changes runs OnPrinterMarkItemChecked, which adjusts the all-marks box
    // silently, so this handler is not entered again. Those calls emit DataChanged as well:
    // switching five visible items at once gives six signals, counting the one below.
    for (QCheckBox* item : mMarkItems)
        if (TakesPart(item)) item->setChecked(inState == Qt::Checked);
    // Leaves the box with two states, so the next click goes straight between checked and
    // unchecked.
    mAllMarks->setTristate(false);
    Q_EMIT DataChanged();
}

void GDUSPDFSettingsAdjWdt::OnPrinterMarkItemChecked(int inState)
{
    {
        // Without the blocker, setting the partly checked state would call OnPrinterMarksChecked,
        // which treats anything but checked as unchecked and would clear all the items.
        GBQCSignalBlocker blocker(mAllMarks);
        // An item that goes against the box makes it partly checked for now; the count below then
        // settles it. Unchecking one of five checked items stays partly checked, while unchecking
        // the last checked one ends as unchecked.
        if ((inState == Qt::Unchecked && mAllMarks->isChecked()) || (inState == Qt::Checked && !mAllMarks->isChecked())) {
            mAllMarks->setTristate(true);
            mAllMarks->setCheckState(Qt::PartiallyChecked);
        }
        // A hidden bleed-marks item neither keeps all marks from being checked nor unchecked.
        bool all = true;
        // At least four items always take part, so all and none cannot both still be true after
        // the loop.
        bool none = true;
        for (const QCheckBox* item : mMarkItems) {
            if (!TakesPart(item)) continue;
            if (item->isChecked())
                none = false;
            else
                all = false;
        }
        if (all || none) {
            mAllMarks->setTristate(false);
            mAllMarks->setCheckState(all ? Qt::Checked : Qt::Unchecked);
        }
    }
    Q_EMIT DataChanged();
}
