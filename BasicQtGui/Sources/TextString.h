// BasicQtGui/Sources/TextString.h - a card item of word-wrapped, elided text.
#ifndef BASICQTGUI_SOURCES_TEXTSTRING_H
#define BASICQTGUI_SOURCES_TEXTSTRING_H
#include "ViewWidgetBase.h"

#include <QString>

class QFontMetrics;

/// Wraps its text into as many lines as its height holds and elides the last one; found highlight
/// words are marked in grey behind the text. Its tool tip is the whole text while any is cut.
class TextString : public ViewWidgetBase
{
    Q_OBJECT

public:
    /// 0 centre, 1 right, 2 left.
    enum Alignment { cCentre = 0, cRight = 1, cLeft = 2 };

    explicit TextString(QWidget* owner);

    /// With size mode 2 the item takes the size of the text.
    void setText(const QString& text, bool bold = false);
    QString text() const { return mText; }
    void fitToText();
    void clearText() { mText.clear(); }
    void setAlignment(int alignment) { mAlignment = alignment; }
    bool setHighlightWords(QStringList* words) override;
    void paint(QPainter* painter) override;

    /// The text as the last painting laid it out.
    QString displayText() const { return mDisplayText; }
    /// The text wrapped into lines of the item's width for a tool tip.
    QString toolTipText(const QFontMetrics& metrics) const;
    /// The words laid out into the lines the item's size holds (each word with its space before).
    QString layoutText(const QFontMetrics& metrics) const;

Q_SIGNALS:
    void toolTipStr(QString text);

public Q_SLOTS:
    void toolTip(int x, int y);

private:
    QStringList* mHighlightWords = nullptr;
    QString mDisplayText;
    QString mText;
    bool mBold = false;
    int mAlignment = cLeft;
};

/// The flags of an item alignment (0 centre, 1 right, 2 left).
int TextAlignmentFlags(int alignment);

#endif // BASICQTGUI_SOURCES_TEXTSTRING_H
