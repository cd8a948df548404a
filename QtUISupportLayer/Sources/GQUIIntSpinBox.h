// QtUISupportLayer/Sources/GQUIIntSpinBox.h - an integer spin box and validator whose texts are
// acceptable only in their canonical form.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIINTSPINBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIINTSPINBOX_H
#include <QSpinBox>
#include <QString>
#include <QValidator>

/// The canonical text of an integer: the text read as a decimal integer, else as a real number
/// (beyond a bound gives the bound, otherwise rounded with halves away from zero), else 0; clamped
/// to bottom..top.
QString FixupIntText(const QString& text, int bottom, int top);
/// Invalid when the text is not an optionally signed run of digits (blanks around it allowed),
/// Acceptable when it equals its canonical form, Intermediate otherwise.
QValidator::State ValidateIntText(const QString& text, int bottom, int top);

/// The validator of those rules; the setters only store, they check no text again.
class GQUIIntValidator : public QValidator
{
    Q_OBJECT

public:
    explicit GQUIIntValidator(QObject* parent = nullptr);
    GQUIIntValidator(int bottom, int top, QObject* parent = nullptr);

    int bottom() const { return mBottom; }
    void setBottom(int bottom) { mBottom = bottom; }
    int top() const { return mTop; }
    void setTop(int top) { mTop = top; }
    void setRange(int bottom, int top);

    State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

private:
    int mBottom;
    int mTop;
};

/// An integer spin box over the whole 32-bit range that validates the number between its prefix
/// and suffix by those rules and puts a missing prefix or suffix back; it reads and writes numbers
/// in the C locale whatever the locale around it.
class GQUIIntSpinBox : public QSpinBox
{
    Q_OBJECT

public:
    explicit GQUIIntSpinBox(QWidget* parent = nullptr);

    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIINTSPINBOX_H
