// QtUISupportLayer/Sources/GQUIColoredSliderGrid.h - rows of label, coloured slider, entry and
// unit editing the channels of one colour, the sliders previewing the colour around them.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
#include <QWidget>

#include "GString.h"
#include "GSubject.h"

class GQUICMYKColoredSlider;
class GQUIDoubleSpinBox;
class GQUIGrayColoredSlider;
class GQUIOpacitySlider;
class GQUIRGBColoredSlider;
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

/// Red, green and blue, each slider's gradient over its channel with the other two at the
/// current values. The preference bridge's first option chooses per cent (on) or 0 to 255 (off);
/// a change of it refreshes the grid without a signal.
class GQUIRGBColoredSliderGrid : public QWidget, public GObserver
{
    Q_OBJECT

public:
    explicit GQUIRGBColoredSliderGrid(QWidget* parent);
    ~GQUIRGBColoredSliderGrid() override;

    /// Refreshes when a value differs or an entry is empty; emits nothing.
    void SetRGB(double r, double g, double b);
    /// The sliders' values.
    void GetRGB(double& r, double& g, double& b) const;
    void Clear();
    bool IsDragging() const;
    void Update(GSubject* subject) override;

    GQUIRGBColoredSlider* GetSlider(int channel) const { return mSliders[channel]; }
    GQUIDoubleSpinBox* GetEntry(int channel) const { return mRows[channel].entry; }
    QLabel* GetUnit(int channel) const { return mRows[channel].unit; }

Q_SIGNALS:
    void ValueChanged();

private Q_SLOTS:
    void REntryChanged() { EntryChanged(0); }
    void RSliderChanged() { SliderChanged(0); }
    void GEntryChanged() { EntryChanged(1); }
    void GSliderChanged() { SliderChanged(1); }
    void BEntryChanged() { EntryChanged(2); }
    void BSliderChanged() { SliderChanged(2); }

private:
    static const int cAll = 6;

    void EntryChanged(int channel);
    void SliderChanged(int channel);
    /// Applies the bridge's mode, then every control but the source follows, signals blocked.
    void Refresh(int source);
    void SetUpSlider(int channel);
    double Scale() const;

    double mValues[3] = {0, 0, 0};
    GQUIRGBColoredSlider* mSliders[3];
    GQUIColorChannelRow mRows[3];
};

/// L, a and b as fractions in [0, 1]: L shown 0 to 100, a and b within their entries' ranges
/// (−128 to 127 unless set), fraction f showing minimum + |maximum − minimum| · f.
class GQUILabColoredSliderGrid : public QWidget
{
    Q_OBJECT

public:
    explicit GQUILabColoredSliderGrid(QWidget* parent);
    ~GQUILabColoredSliderGrid() override;

    /// Refreshes when a value differs or an entry is empty; emits nothing.
    void SetLab(double l, double a, double b);
    /// The sliders' values.
    void GetLab(double& l, double& a, double& b) const;
    void Clear();
    bool IsDragging() const;
    void SetAMinimum(double minimum);
    void SetAMaximum(double maximum);
    void SetBMinimum(double minimum);
    void SetBMaximum(double maximum);
    double GetAMinimum() const;
    double GetAMaximum() const;
    double GetBMinimum() const;
    double GetBMaximum() const;

    GQUIGrayColoredSlider* GetSlider(int channel) const { return mSliders[channel]; }
    GQUIDoubleSpinBox* GetEntry(int channel) const { return mRows[channel].entry; }

Q_SIGNALS:
    void ValueChanged();

private Q_SLOTS:
    void LEntryChanged() { EntryChanged(0); }
    void LSliderChanged() { SliderChanged(0); }
    void AEntryChanged() { EntryChanged(1); }
    void ASliderChanged() { SliderChanged(1); }
    void BEntryChanged() { EntryChanged(2); }
    void BSliderChanged() { SliderChanged(2); }

private:
    static const int cAll = 6;

    void EntryChanged(int channel);
    void SliderChanged(int channel);
    void Refresh(int source);

    double mValues[3] = {0, 0, 0};
    GQUIGrayColoredSlider* mSliders[3];
    GQUIColorChannelRow mRows[3];
};

/// One grey level in per cent. The gradient is fixed by the mode: 1 black to white, 2 white to
/// black, 0 white to black with a label of the caller's and black to white without (the label
/// then reads "Brightness"), any other black to white.
class GQUIGrayColoredSliderGrid : public QWidget
{
    Q_OBJECT

public:
    GQUIGrayColoredSliderGrid(QWidget* parent, const GString& label, int mode);
    ~GQUIGrayColoredSliderGrid() override;

    /// Refreshes when the value differs or the entry is empty; emits nothing.
    void SetValue(double value);
    /// The slider's position.
    double GetValue() const;
    /// 0 with an empty entry.
    void Clear();
    bool IsDragging() const;

    GQUIGrayColoredSlider* GetSlider() const { return mSlider; }
    GQUIDoubleSpinBox* GetEntry() const { return mEntry; }
    const QString& GetLabelText() const { return mLabelText; }

Q_SIGNALS:
    void ValueChanged();

private Q_SLOTS:
    void GrayEntryChanged();
    void GraySliderChanged();

private:
    /// Source 0 the slider, 1 the entry, 2 none.
    void Refresh(int source);

    double mValue = 0;
    QString mLabelText;
    GQUIGrayColoredSlider* mSlider;
    GQUIDoubleSpinBox* mEntry;
};

/// The opacity in per cent over a checkerboard slider; ValueChanged carries the new value.
class GQUIOpacitySliderGrid : public QWidget
{
    Q_OBJECT

public:
    explicit GQUIOpacitySliderGrid(QWidget* parent);
    ~GQUIOpacitySliderGrid() override;

    /// Refreshes when the value differs or the entry is empty; emits nothing.
    void SetValue(double value);
    double GetValue() const { return mValue; }
    /// 1 (fully opaque) with an empty entry.
    void Clear();

    GQUIOpacitySlider* GetSlider() const { return mSlider; }
    GQUIDoubleSpinBox* GetEntry() const { return mEntry; }

Q_SIGNALS:
    void ValueChanged(double value);

private Q_SLOTS:
    void OpacityEntryChanged();
    void OpacitySliderChanged();

private:
    double mValue = 0;
    GQUIOpacitySlider* mSlider;
    GQUIDoubleSpinBox* mEntry;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLOREDSLIDERGRID_H
