// QtUISupportLayer/Sources/GQUIDisclosableHelpPane.h - a "Show Help" button that opens a help
// text area, the hover-help pane of its parent.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIDISCLOSABLEHELPPANE_H
#define QTUISUPPORTLAYER_SOURCES_GQUIDISCLOSABLEHELPPANE_H
#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLayout;
class QPushButton;
class QTextEdit;

/// The parent is the help area of the read-only text area (60 pixels high) from construction to
/// destruction. Opening grows the resize target, if any, and its minimum height by 66 pixels;
/// closing takes them back. Every change emits ShowHelpPressed().
class GQUIDisclosableHelpPane : public QWidget
{
    Q_OBJECT

public:
    /// The extra layout, if any, goes to the right end of the button row.
    explicit GQUIDisclosableHelpPane(QWidget* parent, QLayout* extraLayout = nullptr);
    ~GQUIDisclosableHelpPane() override;

    void SetDisclosed(bool disclosed);
    bool IsDisclosed() const { return mDisclosed; }
    void AddLayout(QLayout* layout);
    void SetResizeTarget(QWidget* target) { mResizeTarget = target; }
    static int GetHelpHeight() { return 60; }

Q_SIGNALS:
    void ShowHelpPressed();

private Q_SLOTS:
    void ToggleDisclosed();

private:
    void ApplyState();

    bool mDisclosed = false;
    QPushButton* mButton;
    QTextEdit* mTextArea;
    QHBoxLayout* mButtonRow;
    QPointer<QWidget> mResizeTarget;
    /// The registered area: the parent at construction.
    QPointer<QWidget> mArea;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIDISCLOSABLEHELPPANE_H
