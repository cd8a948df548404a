// QtUISupportLayer/Sources/GQUIExpandCollapseWidget.cpp
#include "GQUIExpandCollapseWidget.h"

#include "GQUIExpandCollapseButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

// Stacks a header row with a disclosure button over a content widget and shows or hides that
// content. Both constructors end in Build(), which lays out the grid and sets the first
// visibility. Later changes, from a click or from code, pass through SetExpanded(), which updates
// the button, then the content, then emits StateChanged(). The expanded flag is stored in the
// button alone.
QFrame* MakeLine()
{
    auto* line = new QFrame;
    line->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    return line;
}

} // namespace

GQUIExpandCollapseWidget::GQUIExpandCollapseWidget(QWidget* content, bool indentContent, int lineMode, bool expanded,
                                                   QString title, QWidget* parent)
    : GQUIExpandCollapseWidget(content, indentContent, lineMode, expanded,
                               title.isEmpty() ? nullptr : new QLabel(title), parent)
{
}

// The header may be null, as it is for an empty title; SetTitle() and SetTitleBold() then do
// nothing.
GQUIExpandCollapseWidget::GQUIExpandCollapseWidget(QWidget* content, bool indentContent, int lineMode, bool expanded,
                                                   QWidget* header, QWidget* parent)
    : QWidget(parent), mContent(content), mHeader(header), mButton(new GQUIExpandCollapseButton(expanded, this))
{
    Build(indentContent, lineMode, expanded);
    connect(mButton, &GQUIExpandCollapseButton::clicked, this, &GQUIExpandCollapseWidget::ExpandCollapseButtonClicked);
}

void GQUIExpandCollapseWidget::Build(bool indentContent, int lineMode, bool expanded)
{
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(0, 0, 0, 0);
    if (mHeader) headerRow->addWidget(mHeader, 0);
    if (lineMode == 2) headerRow->addWidget(MakeLine(), 1);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    int row = 0;
    // Mode 1 uses up row 0 for the line, so the button moves to row 1 and the content to row 2.
    // Mode 2 draws the line beside the header, mode 3 below the content, and other values draw
    // none.
    if (lineMode == 1) grid->addWidget(MakeLine(), row++, 0, 1, 2);
    grid->addWidget(mButton, row, 0);
    grid->addLayout(headerRow, row, 1);
    if (mContent) {
        if (indentContent)
            grid->addWidget(mContent, row + 1, 1);
        else
            grid->addWidget(mContent, row + 1, 0, 1, 2);
    }
    if (lineMode == 3) grid->addWidget(MakeLine(), row + 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    setLayout(grid);
    // Comes after setLayout(), which makes the content a child of this widget; showing it without
    // a parent would open it as a window of its own.
    if (mContent) mContent->setVisible(expanded);
}

void GQUIExpandCollapseWidget::SetExpanded(bool expanded)
{
    mButton->SetExpanded(expanded);
    if (mContent) mContent->setVisible(expanded);
    // Emitted even if the state was the same before. The button already holds the new state, so a
    // listener that calls IsExpanded() reads it.
    Q_EMIT StateChanged();
}

bool GQUIExpandCollapseWidget::IsExpanded() const
{
    return mButton->IsExpanded();
}

void GQUIExpandCollapseWidget::Toggle()
{
    SetExpanded(!IsExpanded());
}

void GQUIExpandCollapseWidget::ExpandCollapseButtonClicked()
{
    Toggle();
}

void GQUIExpandCollapseWidget::SetTitle(const QString& title)
{
    // inherits() also accepts classes derived from QLabel, and it is what makes the cast valid;
    // another kind of header is left alone.
    if (mHeader && mHeader->inherits("QLabel")) static_cast<QLabel*>(mHeader)->setText(title);
}

void GQUIExpandCollapseWidget::SetTitleBold(bool bold)
{
    if (!mHeader || !mHeader->inherits("QLabel")) return;
    QFont font = mHeader->font();
    font.setBold(bold);
    mHeader->setFont(font);
}
