// QtUISupportLayer/Sources/GQUICollapsibleGroup.h - collapsible frames stacked with a thin line
// between consecutive collapsed ones.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEGROUP_H
#define QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEGROUP_H
#include <QWidget>

#include <map>

class GQUICollapsibleFrame;
class GQUILineWidget;
class QVBoxLayout;

/// Frames stack in the order they are added, each below its separator. The separators are worked
/// out in pane-ID order over the visible frames: a collapsed frame after a collapsed one shows
/// its separator. They are worked out again when a frame is added, SetItemExpanded runs or a
/// frame reports a state change.
class GQUICollapsibleGroup : public QWidget
{
    Q_OBJECT

public:
    explicit GQUICollapsibleGroup(QWidget* parent = nullptr);

    /// Under the frame's pane ID. Throws GCustomException (invalid parameter) for a null frame or
    /// a pane ID that the group holds already, the group left as it was.
    void AddFrame(GQUICollapsibleFrame* frame);
    /// Sets the state of the frame of that pane ID, if any; the separators are worked out anyway.
    void SetItemExpanded(int paneID, bool expanded);
    GQUICollapsibleFrame* GetFrame(int paneID) const;

Q_SIGNALS:
    void ItemStateChanged(int inPaneID, bool inState);

private Q_SLOTS:
    void ItemExpandStateChanged(int inPaneID, bool inState);

private:
    void UpdateSeparators();

    struct Item {
        GQUICollapsibleFrame* frame;
        GQUILineWidget* separator;
    };
    QVBoxLayout* mLayout;
    std::map<int, Item> mItems;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICOLLAPSIBLEGROUP_H
