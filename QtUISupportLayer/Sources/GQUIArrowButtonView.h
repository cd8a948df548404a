// QtUISupportLayer/Sources/GQUIArrowButtonView.h - first/previous/next/last buttons around a
// position field and "of" the maximum.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIARROWBUTTONVIEW_H
#define QTUISUPPORTLAYER_SOURCES_GQUIARROWBUTTONVIEW_H
#include <QWidget>

class GQUIIntValidator;
class QLabel;
class QLineEdit;
class QToolButton;

/// A navigator for a position from 1 to a maximum, such as a page number. The position is the
/// number in the field; every position set through the view, by a button, by editing or by
/// SetValue, emits ValueChanged().
class GQUIArrowButtonView : public QWidget
{
    Q_OBJECT

public:
    GQUIArrowButtonView(QWidget* parent, long maximum);
    /// The field leaves focus while the view is destroyed: its editingFinished() must not reach
    /// the view by then.
    ~GQUIArrowButtonView() override;

    /// The field read as a decimal number; 0 when it holds none (empty after a maximum below 1).
    long GetValue() const;
    void SetValue(long value);
    /// A maximum below the shown position moves the position to it (with ValueChanged()), or
    /// empties the field when the maximum is below 1.
    void SetMaximum(long maximum);

Q_SIGNALS:
    void ValueChanged();

public Q_SLOTS:
    void FirstButtonClicked();
    void LastButtonClicked();
    void NextButtonClicked();
    void PrevButtonClicked();
    /// The field's number as it stands.
    void PositionChanged();

private:
    void UpdateButtons(long value);

    long mMaximum;
    long mMinimum = 1;
    QToolButton* mFirstButton;
    QToolButton* mPrevButton;
    QToolButton* mNextButton;
    QToolButton* mLastButton;
    QLabel* mOfLabel;
    QLabel* mMaximumLabel;
    QLineEdit* mLineEdit;
    GQUIIntValidator* mValidator;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIARROWBUTTONVIEW_H
