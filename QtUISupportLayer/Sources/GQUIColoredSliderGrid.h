// QtUISupportLayer/Sources/GQUIColoredSliderGrid.h - rows of label, coloured slider, entry and
// unit editing the channels of one colour, the sliders previewing the colour around them.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
#include <QWidget>

class GQUICMYKColoredSlider;
class GQUIDoubleSpinBox;
class QGridLayout;
class QLabel;

/// One channel's row: label, slider, entry (keyboard tracking off, no buttons, at most 50 wide)
/// and unit label, placed in a grid row.
struct GQUIColorChannelRow
{
    QLabel* label = nullptr;
    QWidget* slider = nullptr;
    GQUIDoubleSpinBox* entry = nullptr;
    QLabel* unit = nullptr;

    /// Makes the entry and the labels around the given slider and puts all four in `row`; a unit
    /// text that is empty leaves no unit label.
    void Build(QGridLayout* layout, int row, const QString& labelText, QWidget* channelSlider, double maximum,
               const QString& unitText);
};

/// Cyan, magenta, yellow and black, each entry in per cent; each slider's gradient runs over its
/// channel with the other three at the current values. A user's change emits ValueChanged once;
/// the setters emit nothing.
class GQUICMYKColoredSliderGrid : public QWidget
{
    Q_OBJECT

public:
    explicit GQUICMYKColoredSliderGrid(QWidget* parent);
    ~GQUICMYKColoredSliderGrid() override;

    /// Refreshes every control when a value differs (AreEqual at the current precision) or an
    /// entry is empty; otherwise nothing.
    void SetCMYK(double c, double m, double y, double k);
    /// The sliders' values.
    void GetCMYK(double& c, double& m, double& y, double& k) const;
    /// All 0 with empty entries; the next SetCMYK always refreshes.
    void Clear();
    bool IsDragging() const;

    GQUICMYKColoredSlider* GetSlider(int channel) const { return mSliders[channel]; }
    GQUIDoubleSpinBox* GetEntry(int channel) const { return mRows[channel].entry; }

Q_SIGNALS:
    void ValueChanged();

private Q_SLOTS:
    void CEntryChanged() { EntryChanged(0); }
    void CSliderChanged() { SliderChanged(0); }
    void MEntryChanged() { EntryChanged(1); }
    void MSliderChanged() { SliderChanged(1); }
    void YEntryChanged() { EntryChanged(2); }
    void YSliderChanged() { SliderChanged(2); }
    void KEntryChanged() { EntryChanged(3); }
    void KSliderChanged() { SliderChanged(3); }

private:
    static const int cAll = 8;

    void EntryChanged(int channel);
    void SliderChanged(int channel);
    /// Every control but the source (slider 2 × channel, entry 2 × channel + 1, cAll for none)
    /// follows the values, its signals blocked.
    void Refresh(int source);
    void SetUpSlider(int channel);

    double mValues[4] = {0, 0, 0, 0};
    GQUICMYKColoredSlider* mSliders[4];
    GQUIColorChannelRow mRows[4];
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
