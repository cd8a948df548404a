// BasicQtGui/Sources/GBQEllipsisLabel.h - a label that elides its text to its width.
#ifndef BASICQTGUI_SOURCES_GBQELLIPSISLABEL_H
#define BASICQTGUI_SOURCES_GBQELLIPSISLABEL_H
#include <QLabel>
#include <QString>

/// Shows its full text elided to its own width; while anything is cut, the tool tip holds the
/// full text, otherwise it is empty. Grows horizontally with its layout (policy Ignored).
class GBQEllipsisLabel : public QLabel
{
    Q_OBJECT

public:
    explicit GBQEllipsisLabel(const QString& text = QString(), QWidget* parent = nullptr);

    virtual void setFullText(const QString& text);
    QString fullText() const { return mFullText; }
    /// A Qt::TextElideMode.
    void setElideMode(int mode);
    int elideMode() const { return mElideMode; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int mElideMode = Qt::ElideRight;
    QString mFullText;
};

#endif // BASICQTGUI_SOURCES_GBQELLIPSISLABEL_H
