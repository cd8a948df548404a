// QtUISupportLayer/Sources/GQUIMultilinedCheckBox.h - a check box and a radio button whose labels
// wrap over several lines.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIMULTILINEDCHECKBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUIMULTILINEDCHECKBOX_H
#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QRadioButton;

/// A text-less check box at the top left of a word-wrapping label; a press on the label clicks
/// the check box (while both are enabled), and its signals are passed on under their names.
class GQUIMultilinedCheckBox : public QWidget
{
    Q_OBJECT

public:
    /// An empty label of free width.
    explicit GQUIMultilinedCheckBox(QWidget* parent = nullptr);
    GQUIMultilinedCheckBox(int labelWidth, const QString& text, QWidget* parent = nullptr);

    void SetText(const QString& text);
    void SetLabelWidth(int width);
    void SetChecked(bool checked);

Q_SIGNALS:
    void stateChanged(int state);
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QCheckBox* mCheckBox;
    QLabel* mLabel;
};

/// The same with a radio button, whose label keeps the height of its size hint; a press on the
/// label inverts the button's state, which a checked button of an exclusive group refuses.
class GQUIMultilinedRadioButton : public QWidget
{
    Q_OBJECT

public:
    GQUIMultilinedRadioButton(int labelWidth, const QString& text, QWidget* parent = nullptr);

    /// The label's height follows the new text.
    void SetText(const QString& text);
    void SetChecked(bool checked);

Q_SIGNALS:
    void toggled(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QRadioButton* mRadioButton;
    QLabel* mLabel;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIMULTILINEDCHECKBOX_H
