// QtUISupportLayer/Sources/GQUIIllegalValueSavePopup.h - a combo box driven from a table of
// texts that can show a value outside them at the top.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIILLEGALVALUESAVEPOPUP_H
#define QTUISUPPORTLAYER_SOURCES_GQUIILLEGALVALUESAVEPOPUP_H
#include "GString.h"
#include "GTable.h"

#include <QObject>

#include <cstdint>

class QComboBox;

/// Index -1 shows the illegal-value text (one blank at first) as the current entry, above a
/// separator and the items; an empty item is a separator. Rebuilding emits no signal of the
/// combo box, which this object drives but does not own.
class GQUIIllegalValueSavePopup : public QObject
{
    Q_OBJECT

public:
    explicit GQUIIllegalValueSavePopup(QComboBox* combo);

    /// The item index of the current entry; -1 for the illegal value or no item.
    int32_t GetSelectedIndex() const;
    void SetIllegalValueText(const GString& text);
    void AddItem(const GString& text);
    void AddItems(const GTable<GString>& texts);
    void ClearItems();

public Q_SLOTS:
    void SetSelectedIndex(int32_t inIndex);

private:
    void Rebuild(int32_t index);

    QComboBox* mCombo;
    GTable<GString> mItems;
    GString mIllegalValueText;
    bool mShowingIllegalValue = false;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIILLEGALVALUESAVEPOPUP_H
