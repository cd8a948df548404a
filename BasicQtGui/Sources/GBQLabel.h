// BasicQtGui/Sources/GBQLabel.h - a frame whose child label shows its text, optionally elided.
#ifndef BASICQTGUI_SOURCES_GBQLABEL_H
#define BASICQTGUI_SOURCES_GBQLABEL_H
#include <QFrame>
#include <QString>

class QLabel;

/// Draws through a child QLabel, the only item of a margin-less QHBoxLayout. With Qt::ElideNone
/// (the default) the text is still elided to the frame's width, but the frame asks for the room
/// of its whole text; an eliding mode lets it shrink to "...".
class GBQLabel : public QFrame
{
    Q_OBJECT

public:
    explicit GBQLabel(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    explicit GBQLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());

    QString text() const { return mText; }
    void setText(const QString& text);
    int elideMode() const { return mElideMode; }
    /// A Qt::TextElideMode; changing into or out of Qt::ElideNone adjusts the frame's size.
    void setElideMode(int mode);

    QFont font() const;
    void setFont(const QFont& font);
    QPalette palette() const;
    void setPalette(const QPalette& palette);

    /// Gives the child label the frame's size policy.
    virtual void syncSizePolicy();
    QSize sizeHint() const override;
    QLabel* label() const { return mLabel; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString mText;
    int mElideMode = Qt::ElideNone;
    QLabel* mLabel;
};

#endif // BASICQTGUI_SOURCES_GBQLABEL_H
