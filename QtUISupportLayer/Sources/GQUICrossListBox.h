// QtUISupportLayer/Sources/GQUICrossListBox.h - a list whose rows a double click marks with a
// cross.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUICROSSLISTBOX_H
#define QTUISUPPORTLAYER_SOURCES_GQUICROSSLISTBOX_H
#include "GString.h"

#include <QTreeWidget>

/// Column 0 holds "+" for a crossed row (20 pixels wide, centred), column 1 the text. While
/// crosses are editable, a double click inverts the current row's cross.
class GQUICrossListBox : public QTreeWidget
{
    Q_OBJECT

public:
    explicit GQUICrossListBox(QWidget* parent = nullptr);

    void AddItem(const GString& text, bool crossed);
    void SetCurrentRow(int row);
    /// -1 without a current row.
    int GetCurrentRow() const;
    /// Only while crosses are editable and there is a current row; emits CrossStateChanged().
    void SetCurrentCrossed(bool crossed);
    bool IsCurrentCrossed() const;
    void SetCrossEditable(bool editable) { mCrossEditable = editable; }

Q_SIGNALS:
    void CrossStateChanged();

private Q_SLOTS:
    void ItemDoubleClicked();

private:
    bool mCrossEditable = true;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUICROSSLISTBOX_H
