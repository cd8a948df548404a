// QtUISupportLayer/Sources/GQUIIllegalValueSavePopup.cpp
#include "GQUIIllegalValueSavePopup.h"

#include "GBQCSignalBlocker.h"
#include "GQStringSupport.h"
#include "GQUISupport.h"

#include <QComboBox>

// Drives a combo box from a table of texts, keeping the table and the combo box's rows in step by
// building all rows anew after a change. Each change goes through Rebuild, which takes the item
// index to select, or -1 for the illegal-value text on top. The methods that add items read the
// selection first and hand it back, since clearing the combo box loses it.
GQUIIllegalValueSavePopup::GQUIIllegalValueSavePopup(QComboBox* combo)
    : QObject(combo), mCombo(combo), mIllegalValueText(" ")
{
    GQUISupport::SetUniformItemSizes(mCombo);
    Rebuild(-1);
}

int32_t GQUIIllegalValueSavePopup::GetSelectedIndex() const
{
    // The illegal text and its separator take two rows: with items A and B the rows are text,
    // separator, A, B, so B at row 3 gives 1.
    const int32_t index = mCombo->currentIndex() - (mShowingIllegalValue ? 2 : 0);
    return index >= 0 && index < mItems.GetCount() ? index : -1;
}

void GQUIIllegalValueSavePopup::SetSelectedIndex(int32_t inIndex)
{
    Rebuild(inIndex);
}

void GQUIIllegalValueSavePopup::SetIllegalValueText(const GString& text)
{
    mIllegalValueText = text;
    if (mShowingIllegalValue) Rebuild(GetSelectedIndex());
}

void GQUIIllegalValueSavePopup::AddItem(const GString& text)
{
    const int32_t selected = GetSelectedIndex();
    mItems.Append(text);
    Rebuild(selected);
}

void GQUIIllegalValueSavePopup::AddItems(const GTable<GString>& texts)
{
    const int32_t selected = GetSelectedIndex();
    for (const GString& text : texts) mItems.Append(text);
    Rebuild(selected);
}

void GQUIIllegalValueSavePopup::ClearItems()
{
    mItems.RemoveAll();
    Rebuild(-1);
}

void GQUIIllegalValueSavePopup::Rebuild(int32_t index)
{
    const GBQCSignalBlocker blocker(mCombo);
    mCombo->clear();
    mShowingIllegalValue = index == -1;
    if (mShowingIllegalValue) {
        mCombo->addItem(GQStringSupport::ToQString(mIllegalValueText));
        if (mItems.GetCount() > 0) mCombo->insertSeparator(1);
    }
    // Each text takes exactly one row, even an empty one, so item indexes and rows differ only by
    // the two leading rows.
    for (const GString& text : mItems) {
        if (text.IsEmpty())
            mCombo->insertSeparator(mCombo->count());
        else
            mCombo->addItem(GQStringSupport::ToQString(text));
    }
    // Set last, because a combo box makes the first row added to it current by itself.
    mCombo->setCurrentIndex(mShowingIllegalValue ? 0 : index);
}
