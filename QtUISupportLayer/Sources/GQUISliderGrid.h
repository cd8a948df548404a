// QtUISupportLayer/Sources/GQUISliderGrid.h - rows of label, slider, numeric entry and unit,
// the slider and the entry following each other.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUISLIDERGRID_H
#define QTUISUPPORTLAYER_SOURCES_GQUISLIDERGRID_H
#include "GString.h"

#include <QWidget>

#include <vector>

class GQUIDoubleSpinBox;
class QGridLayout;
class QLabel;
class QSlider;

/// Each row shows a display range [a, b] with `steps` slider positions per display unit; typed
/// values snap to those positions. Callers work in a value range of their own that maps linearly
/// onto the display range. A range whose ends are equal is refused (the row keeps its range).
class GQUISliderGrid : public QWidget
{
    Q_OBJECT

public:
    GQUISliderGrid(QWidget* parent, unsigned rowCount);

    void SetLabel(const GString& text, int row);
    void SetUnit(const GString& text, int row);
    /// Value and display range both.
    void SetRange(const double& minimum, const double& maximum, int steps, int row);
    void SetDisplayRange(const double& minimum, const double& maximum, int row);
    void SetValueRange(const double& minimum, const double& maximum, int row);
    /// Shows a value of the value range, snapped.
    void SetValue(const double& value, int row);
    /// The entry's value in the value range.
    double GetValue(int row) const;
    /// Moves to the top of the range and empties the entry's text.
    void Clear(int row);

Q_SIGNALS:
    void SliderGridChanged(int row);

private Q_SLOTS:
    void SliderChanged(int inValue);
    void EntryChanged();

private:
    struct Row
    {
        QLabel* label;
        QSlider* slider;
        GQUIDoubleSpinBox* entry;
        QLabel* unit;
        double displayMinimum = 0;
        double displayMaximum = 100;
        int steps = 1;
        double valueMinimum = 0;
        double valueMaximum = 100;
    };

    void SetUpRow(Row& row);
    /// The display value snapped to the row's slider positions (up to a rounding error of the
    /// product, so a typed step value stays as typed).
    static double Snap(const Row& row, double value);
    static int PositionOf(const Row& row, double displayValue);

    QGridLayout* mLayout;
    std::vector<Row> mRows;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUISLIDERGRID_H
