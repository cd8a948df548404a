// QtUISupportLayer/Sources/GQUIExpandCollapseWidget.h - a disclosure button and a header above a
// content widget that the button shows and hides.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEWIDGET_H
#define QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEWIDGET_H
#include <QString>
#include <QWidget>

class GQUIExpandCollapseButton;

/// Line modes: 0 none, 1 a sunken line above everything, 2 one filling the rest of the header
/// row, 3 one below the content; other values none. An indented content sits under the header,
/// otherwise under button and header.
class GQUIExpandCollapseWidget : public QWidget
{
    Q_OBJECT

public:
    /// A label of the title as header, none for an empty title.
    GQUIExpandCollapseWidget(QWidget* content, bool indentContent, int lineMode, bool expanded, QString title,
                             QWidget* parent = nullptr);
    /// The header given (may be null).
    GQUIExpandCollapseWidget(QWidget* content, bool indentContent, int lineMode, bool expanded, QWidget* header,
                             QWidget* parent = nullptr);

    void SetExpanded(bool expanded);
    bool IsExpanded() const;
    void Toggle();
    /// For a label header only; otherwise nothing.
    void SetTitle(const QString& title);
    void SetTitleBold(bool bold);

Q_SIGNALS:
    void StateChanged();

private Q_SLOTS:
    void ExpandCollapseButtonClicked();

private:
    void Build(bool indentContent, int lineMode, bool expanded);

    QWidget* mContent;
    QWidget* mHeader;
    GQUIExpandCollapseButton* mButton;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIEXPANDCOLLAPSEWIDGET_H
