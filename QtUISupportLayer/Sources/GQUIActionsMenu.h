// QtUISupportLayer/Sources/GQUIActionsMenu.h - the link-like "Actions" button that opens a menu.
#ifndef QTUISUPPORTLAYER_SOURCES_GQUIACTIONSMENU_H
#define QTUISUPPORTLAYER_SOURCES_GQUIACTIONSMENU_H
#include <QToolButton>

/// A borderless tool button with the underlined, violet text "Actions" and a small menu arrow at
/// its right; a press opens the menu it is given (setMenu) at once. The layer's texts must be
/// registered (GQtUISupportLayer::Initialize).
class GQUIActionsMenu : public QToolButton
{
public:
    explicit GQUIActionsMenu(QWidget* parent = nullptr);

    /// The size hint with 10 pixels more width, room for the arrow.
    QSize minimumSizeHint() const override;
};

#endif // QTUISUPPORTLAYER_SOURCES_GQUIACTIONSMENU_H
