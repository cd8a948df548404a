// QtUISupportLayer/Sources/GQUICollapsibleGroup.cpp
#include "GQUICollapsibleGroup.h"

#include "GException.h"
#include "GQUICollapsibleFrame.h"
#include "GQUILineWidget.h"

#include <QVBoxLayout>

// Stacks frames in a vertical layout, puts a separator widget above each, and keeps a map from
// pane ID to the pair. A click reaches ItemExpandStateChanged through the frame's signal, while
// SetItemExpanded changes a frame directly; both end in UpdateSeparators, which derives every
// separator afresh from the current frame states. The map's order, not the layout's, decides which
// frames count as neighbours there.
GQUICollapsibleGroup::GQUICollapsibleGroup(QWidget* parent) : QWidget(parent), mLayout(new QVBoxLayout(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->setSpacing(0);
}

void GQUICollapsibleGroup::AddFrame(GQUICollapsibleFrame* frame)
{
    if (!frame) throw GCustomException(GMessageID::cInvalidParameter, GString("inFrame != NULL"));
    const int paneID = frame->GetPaneID();
    // A second frame under one ID would leave the first one in the layout, out of every update.
    if (mItems.count(paneID))
        throw GCustomException(GMessageID::cInvalidParameter,
                               GString(QStringLiteral("The group holds a frame of pane ID %1 already")
                                           .arg(paneID)
                                           .toLatin1()
                                           .constData()));
    auto* separator = new GQUILineWidget(this);
    separator->SetLineWidth(2);
    separator->SetColor(128, 128, 128);
    mItems[paneID] = Item{frame, separator};
    mLayout->addWidget(separator);
    mLayout->addWidget(frame);
    connect(frame, &GQUICollapsibleFrame::StateChanged, this, &GQUICollapsibleGroup::ItemExpandStateChanged);
    UpdateSeparators();
}

void GQUICollapsibleGroup::SetItemExpanded(int paneID, bool expanded)
{
    // SetState emits nothing, so the separators have to be refreshed here by hand.
    if (GQUICollapsibleFrame* frame = GetFrame(paneID)) frame->SetState(expanded);
    UpdateSeparators();
}

GQUICollapsibleFrame* GQUICollapsibleGroup::GetFrame(int paneID) const
{
    const auto found = mItems.find(paneID);
    return found == mItems.end() ? nullptr : found->second.frame;
}

void GQUICollapsibleGroup::ItemExpandStateChanged(int inPaneID, bool inState)
{
    // The separators are settled before the signal is passed on, so listeners see the finished
    // arrangement.
    UpdateSeparators();
    Q_EMIT ItemStateChanged(inPaneID, inState);
}

void GQUICollapsibleGroup::UpdateSeparators()
{
    bool previousCollapsed = false;
    for (const auto& entry : mItems) {
        const Item& item = entry.second;
        if (!item.frame->isVisible()) {
            item.separator->setVisible(false);
            // A hidden frame leaves previousCollapsed alone: with panes 1 and 3 collapsed and 2
            // hidden, pane 3 still shows its separator.
            continue;
        }
        const bool collapsed = !item.frame->IsExpanded();
        item.separator->setVisible(previousCollapsed && collapsed);
        previousCollapsed = collapsed;
    }
    updateGeometry();
}
