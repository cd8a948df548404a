// QtUISupportLayer/Sources/GQUICollapsibleFrame.h - a titled frame whose content a disclosure
// button shows and hides.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEFRAME_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEFRAME_H
#include <QString>
#include <QWidget>

class GQUIExpandCollapseButton;
class QGridLayout;
class QLabel;

/// Row 0 holds the disclosure button, the title and an optional header widget (column 2, which
/// takes the spare width); row 1 the content, which takes the spare height. The title follows
/// the state. Widgets set here become the frame's children through its layout.
class GQUICollapsibleFrame : public QWidget
{
    Q_OBJECT

public:
    /// Display flags, combined with "|".
    enum DisplayFlag : int {
        cNeverShowHeader = 1,
        cAlwaysShowHeader = 2,   ///< wins over cNeverShowHeader
        cNeverShowContent = 4,
    };

    GQUICollapsibleFrame(QWidget* parent, const QString& expandedTitle, const QString& collapsedTitle, bool expanded,
                         int paneID);

    bool IsExpanded() const;
    int GetPaneID() const { return mPaneID; }
    /// Shows or hides the content and header for the state, and the title; emits nothing.
    void SetState(bool expanded);
    /// The previous header widget leaves the layout but is not deleted; null is ignored.
    void SetHeaderWidget(QWidget* widget);
    /// The previous content widget leaves the layout but is not deleted; null is ignored.
    void SetContentWidget(QWidget* widget);
    void SetDisplayFlags(int flags);

Q_SIGNALS:
    /// A click on the disclosure button changed the state.
    void StateChanged(int inPaneID, bool inState);

public Q_SLOTS:
    void DisclosableButtonClicked();

private:
    QString mExpandedTitle;
    QString mCollapsedTitle;
    QLabel* mTitleLabel;
    QWidget* mContentWidget = nullptr;
    QWidget* mHeaderWidget = nullptr;
    GQUIExpandCollapseButton* mButton;
    QGridLayout* mLayout;
    int mDisplayFlags = 0;
    int mPaneID;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEFRAME_H
