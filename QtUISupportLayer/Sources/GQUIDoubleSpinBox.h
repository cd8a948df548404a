// QtUISupportLayer/Sources/GQUIDoubleSpinBox.h - a real-number spin box and validator whose texts
// are acceptable only in their canonical form.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIDOUBLESPINBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIDOUBLESPINBOX_H
#include <QDoubleSpinBox>
#include <QString>
#include <QValidator>

/// The canonical text of a real number: "," read as ".", 0 for a text that is no number, clamped
/// to bottom..top, in fixed notation with the fewest digits that read back to the same number but
/// at most `decimals` after the point, without trailing zeros or point ("2.5", "3", "100").
QString FixupDoubleText(const QString& text, int decimals, double bottom, double top);
/// Turns every "," of the text into "." in place; Invalid when the text is not an optionally
/// signed decimal number (blanks around it allowed, every part may be empty), Acceptable when it
/// equals its canonical form, Intermediate otherwise.
QValidator::State ValidateDoubleText(QString& text, int decimals, double bottom, double top);

/// The validator of those rules; the setters only store, they check no text again.
class GQUIDoubleValidator : public QValidator
{
    Q_OBJECT

public:
    explicit GQUIDoubleValidator(QObject* parent = nullptr);
    GQUIDoubleValidator(double bottom, double top, int decimals, QObject* parent = nullptr);

    double bottom() const { return mBottom; }
    void setBottom(double bottom) { mBottom = bottom; }
    double top() const { return mTop; }
    void setTop(double top) { mTop = top; }
    void setRange(double bottom, double top);
    int decimals() const { return mDecimals; }
    void setDecimals(int decimals) { mDecimals = decimals; }

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    double mBottom;
    double mTop;
    int mDecimals;
};

/// A real-number spin box of range ±999999999999 that validates the number between its prefix and
/// suffix by those rules and puts a missing prefix or suffix back. It reads and writes numbers in
/// the C locale whatever the locale around it, and shows each value in its canonical form.
class GQUIDoubleSpinBox : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit GQUIDoubleSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

protected:
    QString textFromValue(double value) const override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIDOUBLESPINBOX_H
