// QtUISupportLayer/Sources/GQUICustomCheckableWidget.h - a check box followed by a custom widget
// whose use checks the box.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICUSTOMCHECKABLEWIDGET_H
#define QTUISUPPORTLAYER_SOURCES_GQUICUSTOMCHECKABLEWIDGET_H
#include <QWidget>

class QAbstractButton;
class QHBoxLayout;

/// A press on a custom widget checks the button; a press that the custom widget does not take
/// (a label, say) reaches the composite and toggles the button against its state before that
/// press. A press the custom widget takes (into a line edit) leaves the button checked.
class GQUICustomCheckableWidget : public QWidget
{
    Q_OBJECT

public:
    /// The button is placed here but not owned by this object; either may be null.
    GQUICustomCheckableWidget(QAbstractButton* button, QWidget* customWidget, QWidget* parent = nullptr);

    /// Only while no button is set.
    void SetButton(QAbstractButton* button);
    /// Only while a button is set.
    void AddCustomWidget(QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QAbstractButton* mButton;
    QHBoxLayout* mLayout;
    bool mSavedState = false;
    /// A custom widget's press saved the state and was not taken yet.
    bool mPressSaved = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICUSTOMCHECKABLEWIDGET_H
