// QtUISupportLayer/Sources/GQUIColoredSliderGrid.cpp
#include "GQUIColoredSliderGrid.h"

#include "GBQCSignalBlocker.h"
#include "GLocalPrecisionSetter.h"
#include "GQStringSupport.h"
#include "GQUIColoredSlider.h"
#include "GQUIDoubleSpinBox.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>

namespace {

const int32_t cCyanLabel = 11010000;
const int32_t cPercent = 19;

} // namespace

void GQUIColorChannelRow::Build(QGridLayout* layout, int row, const QString& labelText, QWidget* channelSlider,
                                double maximum, const QString& unitText)
{
    label = new QLabel(labelText);
    slider = channelSlider;
    entry = new GQUIDoubleSpinBox;
    entry->setKeyboardTracking(false);
    entry->setDecimals(2);
    entry->setRange(0, maximum);
    entry->setButtonSymbols(QAbstractSpinBox::NoButtons);
    entry->setMaximumWidth(50);
    layout->addWidget(label, row, 0);
    layout->addWidget(slider, row, 1);
    layout->addWidget(entry, row, 2);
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
        SetUpSlider(channel);
        mRows[channel].Build(layout, channel, GQStringSupport::StringIDToQString(cCyanLabel + channel),
                             mSliders[channel], 100, percent);
    }
    layout->setColumnStretch(1, 1);
    setLayout(layout);
    using Slot = void (GQUICMYKColoredSliderGrid::*)();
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
    for (const GQUIColorChannelRow& row : mRows) disconnect(row.entry, nullptr, this, nullptr);
}

void GQUICMYKColoredSliderGrid::SetCMYK(double c, double m, double y, double k)
{
    const double values[4] = {c, m, y, k};
    bool refresh = false;
    for (int channel = 0; channel < 4; ++channel)
        refresh = refresh || mRows[channel].entry->text().isEmpty() ||
                  !AreEqual(values[channel], mValues[channel], GLocalPrecisionSetter::GetPrecision(),
                            GLocalPrecisionSetter::GetPrecisionType());
    if (!refresh) return;
    std::copy(values, values + 4, mValues);
    Refresh(cAll);
}

void GQUICMYKColoredSliderGrid::GetCMYK(double& c, double& m, double& y, double& k) const
{
    c = mSliders[0]->GetValue();
    m = mSliders[1]->GetValue();
    y = mSliders[2]->GetValue();
    k = mSliders[3]->GetValue();
}

void GQUICMYKColoredSliderGrid::Clear()
{
    SetCMYK(0, 0, 0, 0);
    for (const GQUIColorChannelRow& row : mRows) row.entry->clear();
}

bool GQUICMYKColoredSliderGrid::IsDragging() const
{
    return std::any_of(mSliders, mSliders + 4, [](const GQUICMYKColoredSlider* s) { return s->IsDragging(); });
}

void GQUICMYKColoredSliderGrid::EntryChanged(int channel)
{
    mValues[channel] = std::clamp(mRows[channel].entry->value() / 100, 0.0, 1.0);
    Refresh(2 * channel + 1);
    Q_EMIT ValueChanged();
}

void GQUICMYKColoredSliderGrid::SliderChanged(int channel)
{
    mValues[channel] = mSliders[channel]->GetValue();
    Refresh(2 * channel);
    Q_EMIT ValueChanged();
}

void GQUICMYKColoredSliderGrid::Refresh(int source)
{
    for (int channel = 0; channel < 4; ++channel) {
        if (source != 2 * channel) {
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
