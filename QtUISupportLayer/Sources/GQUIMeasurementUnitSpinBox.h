// QtUISupportLayer/Sources/GQUIMeasurementUnitSpinBox.h - an integer entered and shown as a number
// with a unit name, each unit worth a fixed factor.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIMEASUREMENTUNITSPINBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIMEASUREMENTUNITSPINBOX_H
#include <QList>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpinBox>
#include <QStringList>

/// With names s, min, h and factors 1, 60, 3600: "3 min" is 180, 120 shows as "2 min" and 90 as
/// "90 s"; a step moves by the unit the text shows. Without a unit of factor 1, a value no factor
/// divides (0 too) shows as a bare number. The value changes when editing finishes; the range is
/// 0 to the largest multiple of the largest unit that fits 32 bits.
class GQUIMeasurementUnitSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    /// Throws GCustomException (invalid parameter) for an empty list, lists of different lengths,
    /// or a factor that is not positive.
    GQUIMeasurementUnitSpinBox(const QStringList& unitNames, const QList<int>& unitFactors,
                               Qt::CaseSensitivity caseSensitivity, QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& position) const override;
    void stepBy(int steps) override;

protected:
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;

private:
    /// The factor of a unit name, 0 for an unknown one.
    int FactorOf(const QString& unit) const;

    QStringList mUnitNames;
    QList<int> mUnitFactors;
    QRegExpValidator mValidator;
    Qt::CaseSensitivity mCaseSensitivity;
    bool mPlainNumbers = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIMEASUREMENTUNITSPINBOX_H
