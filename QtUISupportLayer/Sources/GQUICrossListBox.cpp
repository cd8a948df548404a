// QtUISupportLayer/Sources/GQUICrossListBox.cpp
#include "GQUICrossListBox.h"

#include "GQStringSupport.h"

#include <QHeaderView>

namespace {

// Shows a two-column list whose narrow first column carries a "+" for crossed rows. That text is
// the state itself, with no flag beside it, and both the toggle and the query act on the current
// row. A double click reads the state and writes back its opposite.
const int cCrossColumnWidth = 20;

QString CrossText(bool crossed)
{
    return crossed ? QStringLiteral("+") : QString();
}

} // namespace

GQUICrossListBox::GQUICrossListBox(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setIndentation(0);
    // Lowered first, as Qt keeps column widths at or above the minimum section size.
    header()->setMinimumSectionSize(cCrossColumnWidth);
    setColumnWidth(0, cCrossColumnWidth);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &GQUICrossListBox::ItemDoubleClicked);
}

void GQUICrossListBox::AddItem(const GString& text, bool crossed)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, CrossText(crossed));
    item->setTextAlignment(0, Qt::AlignHCenter | Qt::AlignVCenter);
    item->setText(1, GQStringSupport::ToQString(text));
    addTopLevelItem(item);
}

void GQUICrossListBox::SetCurrentRow(int row)
{
    // A row out of range yields a null item, which leaves no current row.
    setCurrentItem(topLevelItem(row));
}

int GQUICrossListBox::GetCurrentRow() const
{
    QTreeWidgetItem* item = currentItem();
    return item ? indexOfTopLevelItem(item) : -1;
}

void GQUICrossListBox::SetCurrentCrossed(bool crossed)
{
    QTreeWidgetItem* item = currentItem();
    if (!mCrossEditable || !item) return;
    // The signal follows even if the state was already the same.
    item->setText(0, CrossText(crossed));
    Q_EMIT CrossStateChanged();
}

bool GQUICrossListBox::IsCurrentCrossed() const
{
    const QTreeWidgetItem* item = currentItem();
    return item && !item->text(0).isEmpty();
}

void GQUICrossListBox::ItemDoubleClicked()
{
    SetCurrentCrossed(!IsCurrentCrossed());
}
