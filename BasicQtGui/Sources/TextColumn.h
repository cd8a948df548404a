// BasicQtGui/Sources/TextColumn.h - a card item of one-line entries that can spill into a linked
// second column.
#ifndef BASICQTGUI_SOURCES_TEXTCOLUMN_H
#define BASICQTGUI_SOURCES_TEXTCOLUMN_H
#include "ViewWidgetBase.h"

#include <QList>
#include <QString>
#include <QVector>

/// Entries one font line apart, the first one line below the top, each elided to the width; the
/// full text is the entry's tool tip while it is cut. A column linked to another (its master)
/// becomes a slave that shows the master's entries. Rows are measured with the height of the
/// font the column was last painted with (the owner's font before that).
class TextColumn : public ViewWidgetBase
{
    Q_OBJECT

public:
    struct Entry
    {
        QString display;
        QString full;
        int id = 0;
    };

    explicit TextColumn(QWidget* owner);

    void addEntry(const QString& text, int id);
    void clearEntries() { mEntries.clear(); }
    /// True when no ids are set or the id is among them.
    bool isHighlighted(int id) const;
    virtual bool setHighlight(QStringList* words, const QList<int>* ids = nullptr);
    bool setHighlightWords(QStringList* words) override;
    void setBold(bool bold) { mBold = bold; }
    void setAlignment(int alignment) { mAlignment = alignment; }

    /// The rows that fit wholly: height / line height, less one.
    int capacity() const;
    int lineHeight() const { return mLineHeight; }
    /// The entries shown: the own ones, or the master's for a slave.
    const QVector<Entry>& entries() const;
    /// All of the other's entries when both fit into this column together; false and nothing
    /// moved otherwise.
    bool moveEntriesFrom(TextColumn* other);
    /// The other's first entries until this column is full; false when it was full already.
    bool fillFrom(TextColumn* other);
    void takeAllFrom(TextColumn* other);

    void linkTo(ViewWidgetBase* other) override;
    void setWidth(float width) override;
    bool isVisible() const override;
    bool contentFlag() const override { return entries().isEmpty(); }
    void paint(QPainter* painter) override;

Q_SIGNALS:
    void toolTipStr(QString text);

public Q_SLOTS:
    void toolTip(int x, int y);

private:
    QVector<Entry> mEntries;
    QPointer<TextColumn> mMaster;
    QStringList* mHighlightWords = nullptr;
    QList<int> mHighlightIds;
    bool mBold = false;
    int mAlignment = 2;
    QPointer<TextColumn> mLinked;
    int mLineHeight;
};

Q_DECLARE_TYPEINFO(TextColumn::Entry, Q_MOVABLE_TYPE);

#endif // BASICQTGUI_SOURCES_TEXTCOLUMN_H
