// QtUISupportLayer/Sources/GQUISliderGrid.cpp
#include "GQUISliderGrid.h"

#include "GQStringSupport.h"
#include "GQUIDoubleSpinBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>

#include <cmath>

namespace {

/// Whole steps in `offset` (≥ 0); a product a rounding error below a whole number counts as it
/// (0.29 × 100 is 28.999…).
int WholeSteps(double offset, int steps)
{
    // The 1e-7 is counted in steps, not display units: 28.999999 plus rounding noise becomes 29
    // only within that margin, while 28.9999 still gives 28.
    return int(std::floor(offset * steps + 1e-7));
}

} // namespace

// Builds the rows as parentless widgets in fixed columns; setLayout at the end makes this widget
// the parent of them all. The index in mRows is the row number that the public methods take and
// SliderGridChanged reports.
GQUISliderGrid::GQUISliderGrid(QWidget* parent, unsigned rowCount) : QWidget(parent), mLayout(new QGridLayout)
{
    mRows.reserve(rowCount);
    for (unsigned r = 0; r < rowCount; ++r) {
        Row row;
        row.label = new QLabel;
        row.slider = new QSlider(Qt::Horizontal);
        row.slider->setMinimumWidth(50);
        row.entry = new GQUIDoubleSpinBox;
        // With keyboard tracking off the entry reports a number once typing is done, so
        // EntryChanged does not snap half-typed input.
        row.entry->setKeyboardTracking(false);
        row.entry->setMaximumWidth(50);
        row.entry->setButtonSymbols(QAbstractSpinBox::NoButtons);
        row.unit = new QLabel;
        mLayout->addWidget(row.label, int(r), 0);
        mLayout->addWidget(row.slider, int(r), 1);
        mLayout->addWidget(row.entry, int(r), 2);
        mLayout->addWidget(row.unit, int(r), 3);
        SetUpRow(row);
        row.entry->setValue(0);
        row.slider->setValue(0);
        // Connected after the initial zeros are set, so building a row emits no SliderGridChanged.
        connect(row.slider, &QSlider::valueChanged, this, &GQUISliderGrid::SliderChanged);
        connect(row.entry, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &GQUISliderGrid::EntryChanged);
        mRows.push_back(row);
    }
    mLayout->setColumnStretch(1, 1);
    setLayout(mLayout);
    updateGeometry();
    setMinimumWidth(sizeHint().width());
}

void GQUISliderGrid::SetLabel(const GString& text, int row)
{
    mRows.at(size_t(row)).label->setText(GQStringSupport::ToQString(text));
}

void GQUISliderGrid::SetUnit(const GString& text, int row)
{
    mRows.at(size_t(row)).unit->setText(GQStringSupport::ToQString(text));
}

// Resets both ranges, so SetDisplayRange or SetValueRange must come after it for the two to
// differ.
void GQUISliderGrid::SetRange(const double& minimum, const double& maximum, int steps, int row)
{
    if (!(minimum != maximum)) return;
    Row& r = mRows.at(size_t(row));
    r.valueMinimum = r.displayMinimum = minimum;
    r.valueMaximum = r.displayMaximum = maximum;
    r.steps = steps;
    SetUpRow(r);
}

void GQUISliderGrid::SetDisplayRange(const double& minimum, const double& maximum, int row)
{
    if (!(minimum != maximum)) return;
    Row& r = mRows.at(size_t(row));
    r.displayMinimum = minimum;
    r.displayMaximum = maximum;
    SetUpRow(r);
}

// Touches neither widget: the shown number stays and only its meaning changes. An entry of 50 on a
// display range of 0 to 100 reads as 0.5 once the value range is 0 to 1.
void GQUISliderGrid::SetValueRange(const double& minimum, const double& maximum, int row)
{
    if (!(minimum != maximum)) return;
    Row& r = mRows.at(size_t(row));
    r.valueMinimum = minimum;
    r.valueMaximum = maximum;
}

void GQUISliderGrid::SetValue(const double& value, int row)
{
    Row& r = mRows.at(size_t(row));
    const double a = r.displayMinimum, b = r.displayMaximum;
    // With a value range of 0 to 1, a display range of 0 to 100 and one step per unit, 0.456 maps
    // to 45.6 and snaps down to 45; GetValue then returns 0.45.
    const double shown = Snap(r, a + (value - r.valueMinimum) * (b - a) / (r.valueMaximum - r.valueMinimum));
    // A changed number runs EntryChanged, so setting a value from code emits SliderGridChanged
    // just as typing does.
    r.entry->setValue(shown);
    r.slider->setValue(PositionOf(r, shown));
}

double GQUISliderGrid::GetValue(int row) const
{
    const Row& r = mRows.at(size_t(row));
    return r.valueMinimum + (r.valueMaximum - r.valueMinimum) * (r.entry->value() - r.displayMinimum) /
                                (r.displayMaximum - r.displayMinimum);
}

void GQUISliderGrid::Clear(int row)
{
    SetValue(1.0, row);
    // Comes last because SetValue may write the entry's text again.
    mRows.at(size_t(row)).entry->clear();
}

// Finds its row through sender(), so it works only when a slider's signal calls it; a direct call
// would match no row.
void GQUISliderGrid::SliderChanged(int inValue)
{
    for (size_t i = 0; i < mRows.size(); ++i) {
        Row& r = mRows[i];
        if (r.slider != sender()) continue;
        // With 10 steps per unit and a minimum of 5, position 23 shows 7.3. The nested
        // EntryChanged maps 7.3 back to 23, which the slider already has, so the two slots stop
        // calling each other.
        r.entry->setValue(double(inValue) / r.steps + r.displayMinimum);
        Q_EMIT SliderGridChanged(int(i));
        return;
    }
}

void GQUISliderGrid::EntryChanged()
{
    for (size_t i = 0; i < mRows.size(); ++i) {
        Row& r = mRows[i];
        if (r.entry != sender()) continue;
        const double snapped = Snap(r, r.entry->value());
        // Setting the snapped number re-enters this slot with a number that already lies on a
        // step.
        if (snapped != r.entry->value()) r.entry->setValue(snapped);
        r.slider->setValue(PositionOf(r, snapped));
        Q_EMIT SliderGridChanged(int(i));
        return;
    }
}

// Runs again whenever the display range or steps change. Both widgets clamp their current value to
// the new range, and on a connected row that clamping is reported through the slots.
void GQUISliderGrid::SetUpRow(Row& row)
{
    const double a = row.displayMinimum, b = row.displayMaximum;
    row.slider->setRange(0, int((b - a) * row.steps));
    int decimals = 0;
    // Counts the digits needed for one step: 1 step per unit gives 0 decimals, 10 gives 1, 25 and
    // 100 give 2.
    for (int n = row.steps; n > 1; n /= 10) ++decimals;
    // Decimals go before the range because the spin box rounds its limits to them.
    row.entry->setDecimals(decimals);
    row.entry->setRange(a, b);
}

double GQUISliderGrid::Snap(const Row& row, double value)
{
    const double a = row.displayMinimum;
    if (value > row.displayMaximum) value = row.displayMaximum;
    // Together with the test above this clamps to the display range; the snap itself goes down, so
    // 0.37 at 10 steps per unit from 0 becomes 0.3.
    const double offset = std::max(0.0, value - a);
    return a + double(WholeSteps(offset, row.steps)) / row.steps;
}

int GQUISliderGrid::PositionOf(const Row& row, double displayValue)
{
    return WholeSteps(displayValue - row.displayMinimum, row.steps);
}
