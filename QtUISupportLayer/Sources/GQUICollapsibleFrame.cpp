// QtUISupportLayer/Sources/GQUICollapsibleFrame.cpp
#include "GQUICollapsibleFrame.h"

#include "GQUIExpandCollapseButton.h"

#include <QGridLayout>
#include <QLabel>

// A header row of button, title and optional header widget sits above an optional content widget.
// The button holds the expanded state, and SetState derives the title and both visibilities from
// it. Setting a widget or the display flags runs SetState again with the current state, so the
// calls may come in any order. Only a click emits StateChanged.
GQUICollapsibleFrame::GQUICollapsibleFrame(QWidget* parent, const QString& expandedTitle,
                                           const QString& collapsedTitle, bool expanded, int paneID)
    : QWidget(parent),
      mExpandedTitle(expandedTitle),
      mCollapsedTitle(collapsedTitle),
      mTitleLabel(new QLabel(expanded ? expandedTitle : collapsedTitle, this)),
      mButton(new GQUIExpandCollapseButton(expanded)),
      mLayout(new QGridLayout(this)),
      mPaneID(paneID)
{
    mButton->SetExpanded(expanded);
    mLayout->addWidget(mButton, 0, 0);
    mLayout->addWidget(mTitleLabel, 0, 1);
    mLayout->setRowStretch(1, 1);
    mLayout->setColumnStretch(2, 1);
    mLayout->setContentsMargins(5, 5, 5, 5);
    connect(mButton, &QAbstractButton::clicked, this, &GQUICollapsibleFrame::DisclosableButtonClicked);
}

bool GQUICollapsibleFrame::IsExpanded() const
{
    return mButton->IsExpanded();
}

void GQUICollapsibleFrame::SetState(bool expanded)
{
    mButton->SetExpanded(expanded);
    // The flag can only hide content: a collapsed frame hides it whatever the flags are.
    if (mContentWidget) mContentWidget->setVisible(expanded && !(mDisplayFlags & cNeverShowContent));
    if (mHeaderWidget) {
        bool shown = expanded;
        // If both header flags are set, always wins over never.
        if (mDisplayFlags & cAlwaysShowHeader)
            shown = true;
        else if (mDisplayFlags & cNeverShowHeader)
            shown = false;
        mHeaderWidget->setVisible(shown);
    }
    mTitleLabel->setText(expanded ? mExpandedTitle : mCollapsedTitle);
    updateGeometry();
}

void GQUICollapsibleFrame::SetHeaderWidget(QWidget* widget)
{
    if (!widget) return;
    // The old widget only leaves the layout; it is not deleted here.
    if (mHeaderWidget) mLayout->removeWidget(mHeaderWidget);
    mHeaderWidget = widget;
    mLayout->addWidget(widget, 0, 2);
    SetState(IsExpanded());
}

void GQUICollapsibleFrame::SetContentWidget(QWidget* widget)
{
    if (!widget) return;
    if (mContentWidget) mLayout->removeWidget(mContentWidget);
    mContentWidget = widget;
    // Row 1 across all three columns, the row that takes the spare height.
    mLayout->addWidget(widget, 1, 0, 1, 3);
    SetState(IsExpanded());
}

void GQUICollapsibleFrame::SetDisplayFlags(int flags)
{
    mDisplayFlags = flags;
    SetState(IsExpanded());
}

void GQUICollapsibleFrame::DisclosableButtonClicked()
{
    const bool expanded = !mButton->IsExpanded();
    SetState(expanded);
    // Sent after SetState, so a receiver that asks IsExpanded() already gets the new state.
    Q_EMIT StateChanged(mPaneID, expanded);
}
