// QtUISupportLayer/Sources/GQUIDisclosableHelpPane.cpp
#include "GQUIDisclosableHelpPane.h"

#include "GQStringSupport.h"
#include "GQUIHelpHandler.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// Keeps a help text box, its button and an optional resize target in step with one flag,
// mDisclosed. SetDisclosed() and a click on the button both change the flag and then run
// ApplyState(), which does the visible work and emits the signal. ApplyState() adds or subtracts a
// fixed height on each call without checking what was done before, so it must run once per change
// of the flag.
const int32_t cShowHelpStringID = 11010050;
const int32_t cHideHelpStringID = 11010051;
/// The text area and the layout's spacing around it.
const int cGrowth = 66;

} // namespace

GQUIDisclosableHelpPane::GQUIDisclosableHelpPane(QWidget* parent, QLayout* extraLayout)
    : QWidget(parent), mButton(new QPushButton(GQStringSupport::StringIDToQString(cShowHelpStringID), this)),
      mTextArea(new QTextEdit(this)), mButtonRow(new QHBoxLayout), mArea(parent)
{
    auto* inner = new QHBoxLayout;
    inner->addWidget(mButton);
    mButtonRow->addLayout(inner);
    mButtonRow->addStretch();
    if (extraLayout) mButtonRow->addLayout(extraLayout);

    mTextArea->setReadOnly(true);
    mTextArea->resize(mTextArea->width(), GetHelpHeight());
    mTextArea->setFixedHeight(GetHelpHeight());
    mTextArea->hide();
    // Without a parent nothing is registered, and mArea stays null, so the destructor has nothing
    // to take back.
    if (parent) GQUIHelpHandler::RegisterWidget(parent, mTextArea);

    auto* column = new QVBoxLayout(this);
    column->addLayout(mButtonRow);
    column->addStretch();
    column->addWidget(mTextArea, 1);

    // No resize target can be set yet, so this call only settles the text box and the button.
    ApplyState();
    connect(mButton, &QPushButton::clicked, this, &GQUIDisclosableHelpPane::ToggleDisclosed);
}

GQUIDisclosableHelpPane::~GQUIDisclosableHelpPane()
{
    // Goes by the parent given at construction, since the pane may have been moved to another
    // parent; the QPointer is null once that widget is gone.
    if (mArea) GQUIHelpHandler::UnregisterWidget(mArea);
}

void GQUIDisclosableHelpPane::SetDisclosed(bool disclosed)
{
    // A repeated state must stop here, or the target would grow or shrink a second time.
    if (disclosed == mDisclosed) return;
    mDisclosed = disclosed;
    ApplyState();
}

void GQUIDisclosableHelpPane::ToggleDisclosed()
{
    mDisclosed = !mDisclosed;
    ApplyState();
}

void GQUIDisclosableHelpPane::AddLayout(QLayout* layout)
{
    mButtonRow->addLayout(layout);
    updateGeometry();
}

void GQUIDisclosableHelpPane::ApplyState()
{
    // Read before the text area changes: showing it may lay out the target at once.
    const QSize size = mResizeTarget ? mResizeTarget->size() : QSize();
    const QSize minimum = mResizeTarget ? mResizeTarget->minimumSize() : QSize();
    mTextArea->setVisible(mDisclosed);
    mButton->setText(GQStringSupport::StringIDToQString(mDisclosed ? cHideHelpStringID : cShowHelpStringID));
    if (mResizeTarget) {
        if (mDisclosed) {
            // A target of 400 x 300 with a minimum height of 100 becomes 400 x 366 with a minimum
            // of 166.
            mResizeTarget->resize(size.width(), size.height() + cGrowth);
            mResizeTarget->setMinimumSize(minimum.width(), minimum.height() + cGrowth);
        } else {
            // The minimum has to drop first: while it is still 166, a resize to a smaller height
            // would be held at 166.
            mResizeTarget->setMinimumSize(minimum.width(), qMax(0, minimum.height() - cGrowth));
            mResizeTarget->resize(size.width(), size.height() - cGrowth);
        }
    }
    updateGeometry();
    Q_EMIT ShowHelpPressed();
}
