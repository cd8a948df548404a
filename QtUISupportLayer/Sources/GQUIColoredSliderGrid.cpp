// QtUISupportLayer/Sources/GQUIColoredSliderGrid.cpp
#include "GQUIColoredSliderGrid.h"

#include "GBQCSignalBlocker.h"
#include "GLocalPrecisionSetter.h"
#include "GQStringSupport.h"
#include "GQUIColoredSlider.h"
#include "GQUIDoubleSpinBox.h"
#include "GQUIOpacitySlider.h"
#include "GQUIPreferenceBridge.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Keeps colour channels as fractions and shows each twice, as a slider position and as a number in
// an entry. A user's change takes one path: a slot stores the new fraction, the other controls
// follow with their signals blocked, then ValueChanged goes out. The setters store and refresh in
// the same way without the signal, and stop early when nothing differs. The order store, refresh,
// emit matters, because the colour getters, all but the opacity's, read the sliders. An empty
// entry marks a cleared grid and forces the next setter to refresh.
const int32_t cCyanLabel = 11010000;
// The channel labels have consecutive IDs, so a constructor adds the channel number to the first:
// 11010004 + 2 gives 11010006 for the third RGB row.
const int32_t cRedLabel = 11010004;
const int32_t cBrightnessLabel = 11010024;
const int32_t cLightnessLabel = 11010025;
const int32_t cPercent = 19;

/// A channel's entry: 0 to `maximum`, 2 decimals, keyboard tracking off, no buttons, 50 wide at most.
GQUIDoubleSpinBox* MakeChannelEntry(double maximum)
{
    auto* entry = new GQUIDoubleSpinBox;
    // With tracking off, typing 45 arrives as one change when the edit is finished, not as 4 and
    // then 45, so half-typed numbers don't reach the grid.
    entry->setKeyboardTracking(false);
    // Two decimals of a per cent are four places of the fraction: 33.33 stands for 0.3333. A finer
    // slider value is rounded in the entry while the stored fraction keeps it.
    entry->setDecimals(2);
    entry->setRange(0, maximum);
    entry->setButtonSymbols(QAbstractSpinBox::NoButtons);
    entry->setMaximumWidth(50);
    return entry;
}

// Uses the precision and precision type in force at the time of the call, so the same two numbers
// may count as equal under one setting and as different under another.
bool Differs(double a, double b)
{
    return !AreEqual(a, b, GLocalPrecisionSetter::GetPrecision(), GLocalPrecisionSetter::GetPrecisionType());
}

// The members the channel grids share, over their arrays of N rows and sliders.

/// Stores the values and says whether the grid must refresh: an entry shows no text, or a value
/// differs from the stored one.
template <int N> bool TakeValues(const double (&values)[N], double (&stored)[N], const GQUIColorChannelRow (&rows)[N])
{
    // One differing channel is enough to store all N. A call judged equal stores nothing, so small
    // steps are measured against the last accepted values and add up until they count. Values are
    // stored unclamped: callers pass fractions from 0 to 1.
    bool refresh = false;
    // After Clear the stored values are 0, so setting 0 again would look like no change; the test
    // for empty text is what brings the numbers back.
    for (int channel = 0; channel < N; ++channel)
        refresh = refresh || rows[channel].entry->text().isEmpty() || Differs(values[channel], stored[channel]);
    if (refresh) std::copy(values, values + N, stored);
    return refresh;
}

// Slider n goes to into[n], so callers list their targets in channel order. The stored values are
// not consulted, which is why a refresh must have moved the sliders before anyone asks.
template <class Slider, int N> void ReadSliders(Slider* const (&sliders)[N], double* const (&into)[N])
{
    for (int channel = 0; channel < N; ++channel) *into[channel] = sliders[channel]->GetValue();
}

// Takes away the text alone; the stored values and the sliders stay as they are.
template <int N> void EmptyEntries(const GQUIColorChannelRow (&rows)[N])
{
    for (const GQUIColorChannelRow& row : rows) row.entry->clear();
}

template <class Slider, int N> bool AnyDragging(Slider* const (&sliders)[N])
{
    return std::any_of(sliders, sliders + N, [](const Slider* s) { return s->IsDragging(); });
}

/// A grid going away leaves its entries' signals, which its children still send as they go.
template <int N> void DisconnectEntries(const GQUIColorChannelRow (&rows)[N], QObject* grid)
{
    // The null signal and null slot drop all links from the entry to the grid, whichever slot they
    // lead to; links to other receivers stay.
    for (const GQUIColorChannelRow& row : rows) QObject::disconnect(row.entry, nullptr, grid, nullptr);
}

} // namespace

// The labels and the entry are made without a parent and get one when the grid installs the layout
// with setLayout. Meant for one call per row: a second would overwrite the pointers while the
// first widgets stay in the layout.
void GQUIColorChannelRow::Build(QGridLayout* layout, int row, const QString& labelText, QWidget* channelSlider,
                                double maximum, const QString& unitText)
{
    label = new QLabel(labelText);
    slider = channelSlider;
    entry = MakeChannelEntry(maximum);
    layout->addWidget(label, row, 0);
    layout->addWidget(slider, row, 1);
    layout->addWidget(entry, row, 2);
    // Without a unit text `unit` stays null, as in the Lab grid, so code that writes to it needs a
    // row built with a text.
    if (!unitText.isEmpty()) {
        unit = new QLabel(unitText);
        layout->addWidget(unit, row, 3);
    }
}

GQUICMYKColoredSliderGrid::GQUICMYKColoredSliderGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 4, 0);
    const QString percent = GQStringSupport::StringIDToQString(cPercent);
    for (int channel = 0; channel < 4; ++channel) {
        mSliders[channel] = new GQUICMYKColoredSlider(this);
        // Nothing is connected yet, so no blocker is needed. All values are 0 at this point, which
        // runs channel 0 from (0, 0, 0, 0) to (1, 0, 0, 0).
        SetUpSlider(channel);
        mRows[channel].Build(layout, channel, GQStringSupport::StringIDToQString(cCyanLabel + channel),
                             mSliders[channel], 100, percent);
    }
    layout->setColumnStretch(1, 1);
    setLayout(layout);
    using Slot = void (GQUICMYKColoredSliderGrid::*)();
    // Both slot tables are indexed by channel, as mRows and mSliders are; an entry out of order
    // would make a control write another channel's value.
    const Slot entrySlots[4] = {&GQUICMYKColoredSliderGrid::CEntryChanged, &GQUICMYKColoredSliderGrid::MEntryChanged,
                                &GQUICMYKColoredSliderGrid::YEntryChanged, &GQUICMYKColoredSliderGrid::KEntryChanged};
    const Slot sliderSlots[4] = {&GQUICMYKColoredSliderGrid::CSliderChanged, &GQUICMYKColoredSliderGrid::MSliderChanged,
                                 &GQUICMYKColoredSliderGrid::YSliderChanged, &GQUICMYKColoredSliderGrid::KSliderChanged};
    for (int channel = 0; channel < 4; ++channel) {
        connect(mRows[channel].entry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, entrySlots[channel]);
        connect(mSliders[channel], &GQUIColoredSlider::ValueChanged, this, sliderSlots[channel]);
    }
}

GQUICMYKColoredSliderGrid::~GQUICMYKColoredSliderGrid()
{
    // An entry losing its focus while the children are destroyed finishes its edit; by then this
    // is no longer a grid.
    DisconnectEntries(mRows, this);
}

void GQUICMYKColoredSliderGrid::SetCMYK(double c, double m, double y, double k)
{
    const double values[4] = {c, m, y, k};
    if (TakeValues(values, mValues, mRows)) Refresh(cAll);
}

void GQUICMYKColoredSliderGrid::GetCMYK(double& c, double& m, double& y, double& k) const
{
    ReadSliders(mSliders, {&c, &m, &y, &k});
}

void GQUICMYKColoredSliderGrid::Clear()
{
    // The setter writes zeros into the entries as text, so emptying has to come second; the other
    // way round they would read 0 again.
    SetCMYK(0, 0, 0, 0);
    EmptyEntries(mRows);
}

bool GQUICMYKColoredSliderGrid::IsDragging() const
{
    return AnyDragging(mSliders);
}

void GQUICMYKColoredSliderGrid::EntryChanged(int channel)
{
    // An entry of 45 becomes 0.45. Refresh moves the slider to it and recolours the other
    // gradients before the signal, so a listener calling GetCMYK gets the new value.
    mValues[channel] = std::clamp(mRows[channel].entry->value() / 100, 0.0, 1.0);
    Refresh(2 * channel + 1);
    Q_EMIT ValueChanged();
}

void GQUICMYKColoredSliderGrid::SliderChanged(int channel)
{
    // The moved slider needs no new gradient, since its two ends depend on the other three
    // channels alone; those three sliders are recoloured by Refresh.
    mValues[channel] = mSliders[channel]->GetValue();
    Refresh(2 * channel);
    Q_EMIT ValueChanged();
}

// The source is the control the user changed, left untouched so that its own text or position
// isn't rewritten: 3 is the entry of channel 1, 4 the slider of channel 2. The highest source is
// 7, so cAll, 8, matches none and all controls are written.
void GQUICMYKColoredSliderGrid::Refresh(int source)
{
    for (int channel = 0; channel < 4; ++channel) {
        if (source != 2 * channel) {
            // Unblocked, the write could come back through SliderChanged and announce one user
            // change several times.
            const GBQCSignalBlocker blocker(mSliders[channel]);
            SetUpSlider(channel);
        }
        if (source != 2 * channel + 1) {
            const GBQCSignalBlocker blocker(mRows[channel].entry);
            mRows[channel].entry->setValue(mValues[channel] * 100);
        }
    }
}

void GQUICMYKColoredSliderGrid::SetUpSlider(int channel)
{
    // Both ends start as the current colour and differ in this channel only. With values (0.2,
    // 0.4, 0, 0.1), channel 1 runs from (0.2, 0, 0, 0.1) to (0.2, 1, 0, 0.1), so a change in one
    // channel alters the gradients of the others.
    double start[4], end[4];
    std::copy(mValues, mValues + 4, start);
    std::copy(mValues, mValues + 4, end);
    start[channel] = 0;
    end[channel] = 1;
    GQUICMYKColoredSlider* slider = mSliders[channel];
    slider->SetStartColor(start[0], start[1], start[2], start[3]);
    slider->SetEndColor(end[0], end[1], end[2], end[3]);
    slider->SetValue(mValues[channel]);
}

GQUIGrayColoredSliderGrid::GQUIGrayColoredSliderGrid(QWidget* parent, const GString& label, int mode)
    : QWidget(parent), mSlider(new GQUIGrayColoredSlider(this)), mEntry(MakeChannelEntry(100))
{
    const bool ownLabel = !label.IsEmpty();
    mLabelText = ownLabel ? GQStringSupport::ToQString(label) : GQStringSupport::StringIDToQString(cBrightnessLabel);
    // The gradient's ends are set once, here; later refreshes move the value alone. Mode 0 with an
    // empty label gives start 0 and end 1, with a label start 1 and end 0.
    const bool whiteToBlack = mode == 2 || (mode == 0 && ownLabel);
    mSlider->SetStartGray(whiteToBlack ? 1 : 0);
    mSlider->SetEndGray(whiteToBlack ? 0 : 1);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 4, 0);
    row->addWidget(new QLabel(mLabelText), 0);
    row->addWidget(mSlider, 1);
    row->addWidget(mEntry, 0);
    row->addWidget(new QLabel(GQStringSupport::StringIDToQString(cPercent)), 0);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    // The stretch takes the spare height, so the row stays at the top of the widget.
    column->addStretch();
    setLayout(column);
    connect(mEntry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &GQUIGrayColoredSliderGrid::GrayEntryChanged);
    connect(mSlider, &GQUIColoredSlider::ValueChanged, this, &GQUIGrayColoredSliderGrid::GraySliderChanged);
}

GQUIGrayColoredSliderGrid::~GQUIGrayColoredSliderGrid()
{
    disconnect(mEntry, nullptr, this, nullptr);
}

void GQUIGrayColoredSliderGrid::SetValue(double value)
{
    // The same test as TakeValues, for a single channel: a blank entry refreshes even when the
    // value is unchanged.
    if (!mEntry->text().isEmpty() && !Differs(value, mValue)) return;
    mValue = value;
    Refresh(2);
}

double GQUIGrayColoredSliderGrid::GetValue() const
{
    return mSlider->GetValue();
}

void GQUIGrayColoredSliderGrid::Clear()
{
    SetValue(0);
    mEntry->clear();
}

bool GQUIGrayColoredSliderGrid::IsDragging() const
{
    return mSlider->IsDragging();
}

void GQUIGrayColoredSliderGrid::GrayEntryChanged()
{
    // An entry of 25 gives 0.25. GetValue reads the slider, so Refresh has to move it before the
    // signal goes out.
    mValue = std::clamp(mEntry->value() / 100, 0.0, 1.0);
    Refresh(1);
    Q_EMIT ValueChanged();
}

void GQUIGrayColoredSliderGrid::GraySliderChanged()
{
    mValue = mSlider->GetValue();
    Refresh(0);
    Q_EMIT ValueChanged();
}

void GQUIGrayColoredSliderGrid::Refresh(int source)
{
    if (source != 0) {
        const GBQCSignalBlocker blocker(mSlider);
        mSlider->SetValue(mValue);
    }
    if (source != 1) {
        const GBQCSignalBlocker blocker(mEntry);
        mEntry->setValue(mValue * 100);
    }
}

GQUIOpacitySliderGrid::GQUIOpacitySliderGrid(QWidget* parent)
    : QWidget(parent), mSlider(new GQUIOpacitySlider(this)), mEntry(MakeChannelEntry(100))
{
    auto* layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mSlider, 0, 0);
    layout->addWidget(mEntry, 0, 1);
    layout->addWidget(new QLabel(GQStringSupport::StringIDToQString(cPercent)), 0, 2);
    layout->setColumnStretch(0, 1);
    setLayout(layout);
    connect(mEntry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &GQUIOpacitySliderGrid::OpacityEntryChanged);
    connect(mSlider, &GQUIOpacitySlider::ValueChanged, this, &GQUIOpacitySliderGrid::OpacitySliderChanged);
}

GQUIOpacitySliderGrid::~GQUIOpacitySliderGrid()
{
    disconnect(mEntry, nullptr, this, nullptr);
}

// This grid's GetValue returns mValue, not the slider's position, so what is stored here is what
// callers read back. A value of 0.5 puts 50 in the entry.
void GQUIOpacitySliderGrid::SetValue(double value)
{
    if (!mEntry->text().isEmpty() && !Differs(value, mValue)) return;
    mValue = value;
    {
        const GBQCSignalBlocker blocker(mSlider);
        mSlider->SetValue(value);
    }
    const GBQCSignalBlocker blocker(mEntry);
    mEntry->setValue(value * 100);
}

void GQUIOpacitySliderGrid::Clear()
{
    // Clearing goes to 1 here, not to 0. GetValue then returns 1 beside an empty entry, and the
    // next SetValue refreshes even if it is given 1.
    SetValue(1);
    mEntry->clear();
}

void GQUIOpacitySliderGrid::OpacityEntryChanged()
{
    // With two controls, only the slider has to follow. Its blocker ends with the inner scope,
    // before the signal, so listeners run with the slider's signals working again.
    mValue = std::clamp(mEntry->value() / 100, 0.0, 1.0);
    {
        const GBQCSignalBlocker blocker(mSlider);
        mSlider->SetValue(mValue);
    }
    Q_EMIT ValueChanged(mValue);
}

void GQUIOpacitySliderGrid::OpacitySliderChanged()
{
    // The entry rounds, the signal doesn't: a slider at 0.33337 shows 33.34 while listeners
    // receive 0.33337.
    mValue = mSlider->GetValue();
    {
        const GBQCSignalBlocker blocker(mEntry);
        mEntry->setValue(mValue * 100);
    }
    Q_EMIT ValueChanged(mValue);
}

GQUIRGBColoredSliderGrid::GQUIRGBColoredSliderGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 4, 0);
    for (int channel = 0; channel < 3; ++channel) {
        mSliders[channel] = new GQUIRGBColoredSlider(this);
        // The maximum of 100 and the per cent unit hold until Refresh(cAll) below applies the
        // current mode. Passing a unit text also makes the unit label, which Refresh writes to
        // without a null check.
        mRows[channel].Build(layout, channel + 1, GQStringSupport::StringIDToQString(cRedLabel + channel),
                             mSliders[channel], 100, GQStringSupport::StringIDToQString(cPercent));
    }
    layout->setColumnStretch(1, 1);
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(layout);
    column->addStretch();
    setLayout(column);
    Refresh(cAll);
    using Slot = void (GQUIRGBColoredSliderGrid::*)();
    const Slot entrySlots[3] = {&GQUIRGBColoredSliderGrid::REntryChanged, &GQUIRGBColoredSliderGrid::GEntryChanged,
                                &GQUIRGBColoredSliderGrid::BEntryChanged};
    const Slot sliderSlots[3] = {&GQUIRGBColoredSliderGrid::RSliderChanged, &GQUIRGBColoredSliderGrid::GSliderChanged,
                                 &GQUIRGBColoredSliderGrid::BSliderChanged};
    for (int channel = 0; channel < 3; ++channel) {
        connect(mRows[channel].entry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, entrySlots[channel]);
        connect(mSliders[channel], &GQUIColoredSlider::ValueChanged, this, sliderSlots[channel]);
    }
    // Comes last because an update calls Refresh, which touches all sliders, entries and unit
    // labels.
    GQUIPreferenceBridge::GetInstance().Attach(this, 0);
}

GQUIRGBColoredSliderGrid::~GQUIRGBColoredSliderGrid()
{
    // Leaving the bridge comes first, so that a preference change can't call Update on a grid
    // being taken down.
    GQUIPreferenceBridge::GetInstance().Detach(this);
    DisconnectEntries(mRows, this);
}

void GQUIRGBColoredSliderGrid::SetRGB(double r, double g, double b)
{
    const double values[3] = {r, g, b};
    if (TakeValues(values, mValues, mRows)) Refresh(cAll);
}

void GQUIRGBColoredSliderGrid::GetRGB(double& r, double& g, double& b) const
{
    ReadSliders(mSliders, {&r, &g, &b});
}

void GQUIRGBColoredSliderGrid::Clear()
{
    SetRGB(0, 0, 0);
    EmptyEntries(mRows);
}

bool GQUIRGBColoredSliderGrid::IsDragging() const
{
    return AnyDragging(mSliders);
}

void GQUIRGBColoredSliderGrid::Update(GSubject*)
{
    // The stored fractions don't depend on the mode, so a switch only rewrites the numbers: 0.8
    // goes from 204 to 80. Entries left empty by Clear get text again.
    Refresh(cAll);
}

double GQUIRGBColoredSliderGrid::Scale() const
{
    // Asks the bridge at each call and caches nothing, so entries are read and written in the mode
    // in force.
    return GQUIPreferenceBridge::GetInstance().GetOption1() ? 100 : 255;
}

void GQUIRGBColoredSliderGrid::EntryChanged(int channel)
{
    // In the 0 to 255 mode an entry of 204 becomes 0.8; in per cent the same fraction is entered
    // as 80.
    mValues[channel] = std::clamp(mRows[channel].entry->value() / Scale(), 0.0, 1.0);
    Refresh(2 * channel + 1);
    Q_EMIT ValueChanged();
}

void GQUIRGBColoredSliderGrid::SliderChanged(int channel)
{
    mValues[channel] = mSliders[channel]->GetValue();
    Refresh(2 * channel);
    Q_EMIT ValueChanged();
}

void GQUIRGBColoredSliderGrid::Refresh(int source)
{
    const double scale = Scale();
    const QString unit = scale == 100 ? GQStringSupport::StringIDToQString(cPercent) : QStringLiteral("/255");
    for (const GQUIColorChannelRow& row : mRows) {
        row.unit->setText(unit);
        // The maximum must change before the values, since setValue clips to it: going from 100 to
        // 255, 0.8 needs 204. In the other direction lowering it cuts 204 to 100, and without the
        // blocker EntryChanged would store that as 1.
        const GBQCSignalBlocker blocker(row.entry);
        row.entry->setMaximum(scale);
    }
    for (int channel = 0; channel < 3; ++channel) {
        if (source != 2 * channel) {
            const GBQCSignalBlocker blocker(mSliders[channel]);
            SetUpSlider(channel);
        }
        if (source != 2 * channel + 1) {
            const GBQCSignalBlocker blocker(mRows[channel].entry);
            mRows[channel].entry->setValue(mValues[channel] * scale);
        }
    }
}

void GQUIRGBColoredSliderGrid::SetUpSlider(int channel)
{
    // With values (0.2, 0.5, 0.8), channel 2 runs from (0.2, 0.5, 0) to (0.2, 0.5, 1).
    double start[3], end[3];
    std::copy(mValues, mValues + 3, start);
    std::copy(mValues, mValues + 3, end);
    start[channel] = 0;
    end[channel] = 1;
    GQUIRGBColoredSlider* slider = mSliders[channel];
    slider->SetStartColor(start[0], start[1], start[2]);
    slider->SetEndColor(end[0], end[1], end[2]);
    slider->SetValue(mValues[channel]);
}

GQUILabColoredSliderGrid::GQUILabColoredSliderGrid(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QGridLayout;
    layout->setContentsMargins(0, 0, 4, 0);
    for (int channel = 0; channel < 3; ++channel) {
        mSliders[channel] = new GQUIGrayColoredSlider(this);
        // L runs black to white, a and b white to black.
        mSliders[channel]->SetStartGray(channel == 0 ? 0 : 1);
        mSliders[channel]->SetEndGray(channel == 0 ? 1 : 0);
        mRows[channel].Build(layout, channel + 1, GQStringSupport::StringIDToQString(cLightnessLabel + channel),
                             mSliders[channel], 100, QString());
    }
    // Build gave all three entries 0 to 100; a and b get their signed range before the first
    // refresh, which computes their numbers from it.
    for (int channel = 1; channel < 3; ++channel) mRows[channel].entry->setRange(-128, 127);
    layout->setColumnStretch(1, 1);
    setLayout(layout);
    // Needed for a and b: a new entry shows 0, but the stored fraction 0 means the bottom of the
    // range, -128.
    Refresh(cAll);
    using Slot = void (GQUILabColoredSliderGrid::*)();
    const Slot entrySlots[3] = {&GQUILabColoredSliderGrid::LEntryChanged, &GQUILabColoredSliderGrid::AEntryChanged,
                                &GQUILabColoredSliderGrid::BEntryChanged};
    const Slot sliderSlots[3] = {&GQUILabColoredSliderGrid::LSliderChanged, &GQUILabColoredSliderGrid::ASliderChanged,
                                 &GQUILabColoredSliderGrid::BSliderChanged};
    for (int channel = 0; channel < 3; ++channel) {
        connect(mRows[channel].entry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, entrySlots[channel]);
        connect(mSliders[channel], &GQUIColoredSlider::ValueChanged, this, sliderSlots[channel]);
    }
}

GQUILabColoredSliderGrid::~GQUILabColoredSliderGrid()
{
    DisconnectEntries(mRows, this);
}

// All three are fractions, also a and b. In the default range 0.5 shows as -128 + 255 · 0.5 =
// -0.5, and an a of 0 is the fraction 128 / 255, about 0.502.
void GQUILabColoredSliderGrid::SetLab(double l, double a, double b)
{
    const double values[3] = {l, a, b};
    if (TakeValues(values, mValues, mRows)) Refresh(cAll);
}

void GQUILabColoredSliderGrid::GetLab(double& l, double& a, double& b) const
{
    ReadSliders(mSliders, {&l, &a, &b});
}

void GQUILabColoredSliderGrid::Clear()
{
    // For a and b the fraction 0 is the bottom of the range, so the sliders go to that end and not
    // to the position of the number 0.
    SetLab(0, 0, 0);
    EmptyEntries(mRows);
}

bool GQUILabColoredSliderGrid::IsDragging() const
{
    return AnyDragging(mSliders);
}

void GQUILabColoredSliderGrid::SetAMinimum(double minimum)
{
    GQUIDoubleSpinBox* entry = mRows[1].entry;
    {
        // A setter emits nothing; the fraction stays and is shown within the new range.
        const GBQCSignalBlocker blocker(entry);
        // Qt raises the maximum along with a minimum set above it, so the range can shrink to no
        // width but not turn round.
        entry->setMinimum(minimum);
    }
    // The number moves, the fraction doesn't: 0.5 shows -0.5 in -128 to 127 and 13.5 once the
    // minimum is -100.
    Refresh(cAll);
}

void GQUILabColoredSliderGrid::SetAMaximum(double maximum)
{
    GQUIDoubleSpinBox* entry = mRows[1].entry;
    {
        // A setter emits nothing; the fraction stays and is shown within the new range.
        const GBQCSignalBlocker blocker(entry);
        // A maximum below the minimum pulls the minimum down with it, so after moving both limits
        // in turn the range is right in either order.
        entry->setMaximum(maximum);
    }
    Refresh(cAll);
}

void GQUILabColoredSliderGrid::SetBMinimum(double minimum)
{
    GQUIDoubleSpinBox* entry = mRows[2].entry;
    {
        // A setter emits nothing; the fraction stays and is shown within the new range.
        const GBQCSignalBlocker blocker(entry);
        entry->setMinimum(minimum);
    }
    // Writes the whole grid, so entries that Clear emptied show numbers again after a change of
    // range.
    Refresh(cAll);
}

void GQUILabColoredSliderGrid::SetBMaximum(double maximum)
{
    GQUIDoubleSpinBox* entry = mRows[2].entry;
    {
        // A setter emits nothing; the fraction stays and is shown within the new range.
        const GBQCSignalBlocker blocker(entry);
        entry->setMaximum(maximum);
    }
    Refresh(cAll);
}

double GQUILabColoredSliderGrid::GetAMinimum() const
{
    // The spin box is the one place the limit is kept, so this returns it as Qt rounded it, to two
    // decimals.
    return mRows[1].entry->minimum();
}

double GQUILabColoredSliderGrid::GetAMaximum() const
{
    return mRows[1].entry->maximum();
}

double GQUILabColoredSliderGrid::GetBMinimum() const
{
    return mRows[2].entry->minimum();
}

double GQUILabColoredSliderGrid::GetBMaximum() const
{
    return mRows[2].entry->maximum();
}

void GQUILabColoredSliderGrid::EntryChanged(int channel)
{
    const GQUIDoubleSpinBox* entry = mRows[channel].entry;
    // Turns the number into its place in the range: an a of 64 in -128 to 127 gives (64 + 128) /
    // 255, about 0.753. L has fixed limits, so 65 gives 0.65.
    const double width = channel == 0 ? 100 : std::fabs(entry->maximum() - entry->minimum());
    const double bottom = channel == 0 ? 0 : entry->minimum();
    // A range of no width leaves the fraction at 0 rather than dividing by it.
    mValues[channel] = width > 0 ? std::clamp((entry->value() - bottom) / width, 0.0, 1.0) : 0.0;
    Refresh(2 * channel + 1);
    Q_EMIT ValueChanged();
}

void GQUILabColoredSliderGrid::SliderChanged(int channel)
{
    mValues[channel] = mSliders[channel]->GetValue();
    Refresh(2 * channel);
    Q_EMIT ValueChanged();
}

// Moves values only; the grey gradients don't depend on the other channels and stay as the
// constructor set them. The source is numbered as in the CMYK grid, with cAll at 6 for three
// channels.
void GQUILabColoredSliderGrid::Refresh(int source)
{
    for (int channel = 0; channel < 3; ++channel) {
        if (source != 2 * channel) {
            const GBQCSignalBlocker blocker(mSliders[channel]);
            mSliders[channel]->SetValue(mValues[channel]);
        }
        if (source != 2 * channel + 1) {
            GQUIDoubleSpinBox* entry = mRows[channel].entry;
            const GBQCSignalBlocker blocker(entry);
            // The inverse of the conversion in EntryChanged, so both must use the same bottom and
            // width.
            entry->setValue(channel == 0 ? mValues[0] * 100
                                         : entry->minimum() + std::fabs(entry->maximum() - entry->minimum()) * mValues[channel]);
        }
    }
}
