// BasicQtGui/Sources/GBQMessageBox.h - a message box whose text width can be raised.
#ifndef BASICQTGUI_SOURCES_GBQMESSAGEBOX_H
#define BASICQTGUI_SOURCES_GBQMESSAGEBOX_H
#include <QMessageBox>

class QSpacerItem;

/// Widens itself with a spacer in the last row of its grid. Qt rebuilds that grid (deleting the
/// spacer) whenever the text, the informative text, the icon or the buttons change, so the box
/// keeps the width it was asked for and finds or adds its spacer at each request.
class GBQMessageBox : public QMessageBox
{
    Q_OBJECT

public:
    explicit GBQMessageBox(QWidget* parent = nullptr);
    GBQMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons = NoButton,
                  QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);

    /// The width only grows: a smaller width than an earlier one changes nothing.
    void setMinimumTextWidth(int width);
    /// Makes room for the widest line of the text, plus 50.
    void fitToText(const QString& text);

    /// The spacer in the current grid; null before the first width request or after Qt rebuilt
    /// the grid.
    QSpacerItem* widthSpacer() const;

private:
    int mMinimumTextWidth = 0;
};

#endif // BASICQTGUI_SOURCES_GBQMESSAGEBOX_H
