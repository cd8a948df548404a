// QtUISupportLayer/Sources/GQUIExpandCollapseButton.h - the disclosure button of a collapsible frame.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEBUTTON_H
#define QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEBUTTON_H
#include <QToolButton>

/// A borderless tool button that paints a small box with a minus sign when expanded and a plus
/// sign when collapsed. It only shows the state: whoever listens to its clicks changes it.
class GQUIExpandCollapseButton : public QToolButton
{
    Q_OBJECT

public:
    explicit GQUIExpandCollapseButton(bool expanded, QWidget* parent = nullptr);

    bool IsExpanded() const { return mExpanded; }
    /// Stores the state and repaints.
    void SetExpanded(bool expanded);
    /// Inverts the state and repaints.
    void Toggle();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool mExpanded;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEBUTTON_H
