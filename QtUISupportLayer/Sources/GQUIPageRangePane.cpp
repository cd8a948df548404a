// QtUISupportLayer/Sources/GQUIPageRangePane.cpp
#include "GQUIPageRangePane.h"

#include "GQStringSupport.h"
#include "GQUIIntSpinBox.h"
#include "GQUISupport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Edits one GQUIScope through a set of widgets and, separately, swaps panes in a holder. The
// pane's mScope is the single source of truth: a widget's signal stores one value there,
// UpdateControls then brings the widgets in line with it, and a signal tells the outside. Calls
// from code replace the scope or the allowed types, make the type an allowed one and take the same
// path through UpdateControls.
const long cCurrentPage = 1;
const long cUserSelection = 2;
const long cPages = 4;
const long cCompleteDocument = 8;

/// The scope types in the order of the combo box, with their texts.
const struct {
    long code;
    int32_t stringID;
} cScopeTypes[] = {
    {cUserSelection, 11010031},
    {cCurrentPage, 11010030},
    {cPages, 11010032},
    {cCompleteDocument, 11010033},
};
const int32_t cPagesFromCurrentStringID = 11010034;
const int32_t cRangeExampleStringID = 11010035;
const int32_t cApplyStringIDs[] = {11010036, 11010037, 11010038};
const int cIndent = 15;

QHBoxLayout* MakeRow(std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    for (QWidget* widget : widgets) row->addWidget(widget);
    // The stretch keeps the widgets at the left at their natural width. The row has no parent yet;
    // the addLayout() that receives it takes ownership.
    row->addStretch();
    return row;
}

} // namespace

GQUIScope::GQUIScope(long scopeType, long applyTo, long usesRangeText, const GString& rangeText, long pagesFromCurrent)
    : mScopeType(scopeType), mApplyTo(applyTo), mUsesRangeText(usesRangeText), mRangeText(rangeText),
      mPagesFromCurrent(pagesFromCurrent)
{
}

void GQUIScope::Get(long& scopeType, long& applyTo, long& usesRangeText, GString& rangeText,
                    long& pagesFromCurrent) const
{
    scopeType = mScopeType;
    applyTo = mApplyTo;
    usesRangeText = mUsesRangeText;
    rangeText = mRangeText;
    pagesFromCurrent = mPagesFromCurrent;
}

void GQUIScope::Set(long scopeType, long applyTo, long usesRangeText, const GString& rangeText, long pagesFromCurrent)
{
    // Stored unchecked. The range text and the page count are both kept whichever is in use, so
    // switching between the options loses neither.
    mScopeType = scopeType;
    mApplyTo = applyTo;
    mUsesRangeText = usesRangeText;
    mRangeText = rangeText;
    mPagesFromCurrent = pagesFromCurrent;
}

GQUIPageRangePane::GQUIPageRangePane(QWidget* parent)
    : QWidget(parent), mScopeComboBox(new QComboBox(this)), mApplyComboBox(new QComboBox(this)),
      mFromCurrentOption(new QRadioButton(this)), mRangeOption(new QRadioButton(this)),
      mPagesSpinBox(new GQUIIntSpinBox(this)),
      mPagesLabel(new QLabel(GQStringSupport::StringIDToQString(cPagesFromCurrentStringID), this)),
      mRangeEdit(new QLineEdit(this)),
      mRangeLabel(new QLabel(GQStringSupport::StringIDToQString(cRangeExampleStringID), this))
{
    for (int i = 0; i < 3; ++i) {
        // Here the code equals the combo box index; the handlers still go through the table, as
        // they do for the scope types.
        mApplyCodes.Append(i);
        mApplyComboBox->addItem(GQStringSupport::StringIDToQString(cApplyStringIDs[i]));
    }

    auto* column = new QVBoxLayout;
    column->setContentsMargins(cIndent, 0, 0, 0);
    column->addLayout(MakeRow({mApplyComboBox}));
    column->addLayout(MakeRow({mFromCurrentOption, mPagesSpinBox, mPagesLabel}));
    column->addLayout(MakeRow({mRangeOption, mRangeEdit, mRangeLabel}));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(MakeRow({mScopeComboBox}));
    layout->addLayout(column);

    // Filled and updated before the connections are made, so that building the pane emits nothing.
    // With the defaults, the allowed 13 gives the codes 1, 4, 8 and the scope's 8 selects index 2.
    FillScopeComboBox();
    UpdateControls();

    connect(mScopeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GQUIPageRangePane::RangeSelctionChanged);
    connect(mApplyComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &GQUIPageRangePane::ApplySelctionChanged);
    connect(mFromCurrentOption, &QRadioButton::toggled, this, &GQUIPageRangePane::FromCurrentOptionClicked);
    connect(mRangeOption, &QRadioButton::toggled, this, &GQUIPageRangePane::RangeOptionClicked);
    connect(mPagesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GQUIPageRangePane::FromCurrentTextChanged);
    connect(mRangeEdit, &QLineEdit::textChanged, this, &GQUIPageRangePane::RangeTextChanged);
}

void GQUIPageRangePane::SetScope(const GQUIScope& scope)
{
    mScope = scope;
    SnapScopeType();
    UpdateControls();
}

void GQUIPageRangePane::SetAllowedScopeTypes(long bits)
{
    mAllowedScopeTypes = bits;
    // The order matters: the snap looks in the table that the fill rebuilds, and the update needs
    // a type that has an entry. With bits 6 the table is 2, 4, so a scope of type 8 becomes 2.
    FillScopeComboBox();
    SnapScopeType();
    UpdateControls();
}

void GQUIPageRangePane::FillScopeComboBox()
{
    // Adding the first item makes the combo box select it. Unblocked, that would run
    // RangeSelctionChanged and overwrite the scope's type with the first code.
    const QSignalBlocker blocker(mScopeComboBox);
    mScopeComboBox->clear();
    mScopeCodes.RemoveAll();
    for (const auto& type : cScopeTypes) {
        if (!(mAllowedScopeTypes & type.code)) continue;
        // Entry i of the combo box must stay code i of mScopeCodes, so both are skipped or
        // appended together.
        mScopeCodes.Append(type.code);
        mScopeComboBox->addItem(GQStringSupport::StringIDToQString(type.stringID));
    }
}

void GQUIPageRangePane::SnapScopeType()
{
    // With no type allowed there is nothing to snap to, and the scope keeps its type.
    if (mScopeCodes.GetCount() > 0 && mScopeCodes.IndexOf(mScope.GetScopeType()) < 0)
        mScope.SetScopeType(mScopeCodes[0]);
}

void GQUIPageRangePane::UpdateControls()
{
    // The setters below fire the handlers, which call back here. The flag ends that recursion
    // only: a handler started this way still stores its value and emits its signal.
    if (mUpdating) return;
    mUpdating = true;
    const long type = mScope.GetScopeType();
    const int scopeIndex = mScopeCodes.IndexOf(type);
    if (scopeIndex >= 0 && mScopeComboBox->currentIndex() != scopeIndex) mScopeComboBox->setCurrentIndex(scopeIndex);

    const bool enabled = isEnabled();
    // The children's own enabled states are changed only while the pane is enabled.
    if (enabled) {
        mApplyComboBox->setEnabled(type == cPages || type == cCompleteDocument);
        for (QWidget* widget : std::initializer_list<QWidget*>{mFromCurrentOption, mRangeOption, mPagesSpinBox,
                                                               mRangeEdit, mPagesLabel, mRangeLabel})
            widget->setEnabled(type == cPages);
    }
    const int applyIndex = mApplyCodes.IndexOf(mScope.GetApplyTo());
    if (applyIndex >= 0) mApplyComboBox->setCurrentIndex(applyIndex);

    // The options are set for this type alone, so neither is checked until pages are first chosen.
    // Checking one unchecks the other because both have the same parent, and the field of the
    // unchecked one is then disabled again.
    if (type == cPages) {
        const bool range = mScope.GetUsesRangeText() != 0;
        QRadioButton* option = range ? mRangeOption : mFromCurrentOption;
        if (!option->isChecked()) option->setChecked(true);
        if (enabled) {
            mPagesSpinBox->setEnabled(!range);
            mRangeEdit->setEnabled(range);
        }
    }
    mPagesSpinBox->setValue(int(mScope.GetPagesFromCurrent()));
    // Typing leads back here through RangeTextChanged; a plain setText() would send the cursor to
    // the end at each keystroke.
    GQUISupport::SetTextIfChanged(mRangeEdit, mScope.GetRangeText());
    mUpdating = false;
}

// An option unchecked by its partner's check is no selection of its own: one user action gives
// one SelectionChanged().
void GQUIPageRangePane::FromCurrentOptionClicked(bool inChecked)
{
    if (!inChecked) return;
    mScope.SetUsesRangeText(0);
    UpdateControls();
    Q_EMIT SelectionChanged();
}

void GQUIPageRangePane::RangeOptionClicked(bool inChecked)
{
    if (!inChecked) return;
    mScope.SetUsesRangeText(1);
    UpdateControls();
    Q_EMIT SelectionChanged();
}

void GQUIPageRangePane::RangeSelctionChanged(int inIndex)
{
    // An index outside the table leaves the type as it was, but the signal still goes out.
    if (inIndex >= 0 && inIndex < mScopeCodes.GetCount()) mScope.SetScopeType(mScopeCodes[inIndex]);
    UpdateControls();
    Q_EMIT SelectionChanged();
}

void GQUIPageRangePane::ApplySelctionChanged(int inIndex)
{
    if (inIndex >= 0 && inIndex < mApplyCodes.GetCount()) mScope.SetApplyTo(mApplyCodes[inIndex]);
    UpdateControls();
    Q_EMIT SelectionChanged();
}

void GQUIPageRangePane::FromCurrentTextChanged(int inValue)
{
    mScope.SetPagesFromCurrent(inValue);
    UpdateControls();
    Q_EMIT PageRangeModified();
}

void GQUIPageRangePane::RangeTextChanged(QString inText)
{
    mScope.SetRangeText(GQStringSupport::ToGString(inText, false));
    UpdateControls();
    Q_EMIT PageRangeModified();
}

// An empty widget stands in as the first pane, so SetPane always has a previous one to take out.
GQUIPaneHolder::GQUIPaneHolder(QWidget* parent)
    : QWidget(parent), mPane(new QWidget(this)), mLayout(new QVBoxLayout(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    mLayout->addWidget(mPane);
}

void GQUIPaneHolder::SetPane(QWidget* pane, bool deletePrevious)
{
    // The pane must not be null. It becomes a child of the holder through the layout, and a
    // previous pane that is not deleted stays a hidden child, ready to be shown again.
    if (pane == mPane) return;
    QWidget* previous = mPane;
    previous->hide();
    mLayout->removeWidget(previous);
    mLayout->addWidget(pane);
    // Needed for a pane that an earlier swap hid: adding it to the layout does not undo an
    // explicit hide().
    pane->show();
    updateGeometry();
    // Deleted at once, not later, so the call must not come from the previous pane's own event
    // handling.
    if (deletePrevious) delete previous;
    mPane = pane;
}
