// QtUISupportLayer/Sources/GQUICMYKColorEntry.cpp
#include "GQUICMYKColorEntry.h"

#include "GQStringSupport.h"
#include "GQUIDoubleSpinBox.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

// Four entries in the fixed order cyan, magenta, yellow, black show percentages, while SetCMYK and
// GetCMYK exchange fractions, so 0.25 is shown as 25 and read back as 0.25. The entries hold the
// only copy of the colour, and each finished edit is passed on as ValueChanged.
const int32_t cCyanShortLabel = 11010010;
const int32_t cPercent = 19;

} // namespace

GQUICMYKColorEntry::GQUICMYKColorEntry(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout;
    for (int channel = 0; channel < 4; ++channel) {
        auto* entry = new GQUIDoubleSpinBox;
        entry->setDecimals(2);
        entry->setRange(0, 100);
        entry->setButtonSymbols(QAbstractSpinBox::NoButtons);
        entry->setFixedWidth(50);
        mEntries[channel] = entry;
        // The four ink labels have consecutive string IDs, 11010010 to 11010013, in channel order.
        layout->addWidget(new QLabel(GQStringSupport::StringIDToQString(cCyanShortLabel + channel)), 0);
        layout->addWidget(entry, 1);
        layout->addWidget(new QLabel(GQStringSupport::StringIDToQString(cPercent)), 0);
        connect(entry, &QAbstractSpinBox::editingFinished, this, &GQUICMYKColorEntry::ValueChanged);
    }
    layout->addStretch();
    // Entries and labels were made without a parent; installing the layout makes them children of
    // this widget, which then deletes them.
    setLayout(layout);
    updateGeometry();
    // Taken after all the children are in, so the row cannot be squeezed below its full hint.
    setMinimumSize(sizeHint());
}

GQUICMYKColorEntry::~GQUICMYKColorEntry()
{
    // An entry losing its focus while the children are destroyed finishes its edit; by then this
    // is no longer a colour entry.
    for (GQUIDoubleSpinBox* entry : mEntries) disconnect(entry, nullptr, this, nullptr);
}

void GQUICMYKColorEntry::SetCMYK(double c, double m, double y, double k)
{
    const double values[4] = {c, m, y, k};
    for (int channel = 0; channel < 4; ++channel) mEntries[channel]->setValue(values[channel] * 100);
}

void GQUICMYKColorEntry::GetCMYK(double& c, double& m, double& y, double& k) const
{
    c = mEntries[0]->value() / 100;
    m = mEntries[1]->value() / 100;
    y = mEntries[2]->value() / 100;
    k = mEntries[3]->value() / 100;
}
