// DovraneUISupportLayer/Sources/GDUSLockToolButton.h - a padlock toggle.
#ifndef DOVRANEUISUPPORTLAYER_SOURCES_GDUSLOCKTOOLBUTTON_H
#define DOVRANEUISUPPORTLAYER_SOURCES_GDUSLOCKTOOLBUTTON_H
#include <QToolButton>

/// A checkable tool button that shows a closed padlock when checked and an open one otherwise,
/// with a tool tip that says what a click will do.
class GDUSLockToolButton : public QToolButton
{
    Q_OBJECT

public:
    explicit GDUSLockToolButton(QWidget* parent = nullptr);

public Q_SLOTS:
    void SetToggleState(bool checked);

private:
    void UpdateToolTip();
};

#endif // DOVRANEUISUPPORTLAYER_SOURCES_GDUSLOCKTOOLBUTTON_H
