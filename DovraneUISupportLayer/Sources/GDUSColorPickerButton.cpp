// DovraneUISupportLayer/Sources/GDUSColorPickerButton.cpp - a text-colour button with a colour menu.
#include "GDUSColorPickerButton.h"

#include <QAction>
#include <QColorDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QToolButton>

namespace {

// Keeps one current colour and shows it as a band painted across the lower part of a letter icon.
// The colour comes in through a menu action that carries it as data, through the standard colour
// dialog, or from the caller through SetColor. Every path stores the colour first and then
// repaints the icon; the two user paths emit the change signal last, so a handler that reads the
// colour back gets the new one.
constexpr double cBandTop = 0.8;
constexpr int cSwatchSize = 20;
constexpr int cArrowWidth = 13;

} // namespace

GDUSColorPickerButton::GDUSColorPickerButton(QWidget* parent)
    : QWidget(parent),
      mArrowButton(new QToolButton(this)),
      mMainButton(new QToolButton(this)),
      mMenu(new QMenu(this)),
      mLetter(QStringLiteral(":/DUSIcons/Images/ColorButtonLetter.png")),
      mColor(Qt::black)
{
    connect(mMainButton, &QToolButton::clicked, this, &GDUSColorPickerButton::DoShowColorDialog);

    QIcon arrow;
    arrow.addFile(QStringLiteral(":/DUSIcons/Images/ColorButtonArrow.png"), QSize(), QIcon::Active, QIcon::On);
    mArrowButton->setIcon(arrow);
    mArrowButton->setMenu(mMenu);
    mArrowButton->setPopupMode(QToolButton::InstantPopup);
    mArrowButton->setFixedWidth(cArrowWidth);

    AddColorAction(tr("Black"), Qt::black);
    AddColorAction(tr("Dark Red"), Qt::darkRed);
    AddColorAction(tr("Dark Green"), Qt::darkGreen);
    AddColorAction(tr("Dark Blue"), Qt::darkBlue);
    AddColorAction(tr("Red"), Qt::red);
    AddColorAction(tr("Blue"), Qt::blue);
    AddColorAction(tr("Yellow"), Qt::yellow);
    AddColorAction(tr("Gray"), Qt::gray);
    AddColorAction(tr("White"), Qt::white);
    mMenu->addSeparator();
    connect(mMenu->addAction(tr("Choose..")), &QAction::triggered, this, &GDUSColorPickerButton::DoShowColorDialog);

    auto* row = new QHBoxLayout(this);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mMainButton);
    row->addWidget(mArrowButton);
    UpdateIcon();
}

void GDUSColorPickerButton::AddColorAction(const QString& name, const QColor& color)
{
    // The grey outline keeps a white swatch visible on a light menu. A one-pixel pen reaches one
    // pixel past the given size, so a 20-pixel swatch is outlined with 19. The inner scope ends
    // the painter before the pixmap is handed to the icon.
    QPixmap swatch(cSwatchSize, cSwatchSize);
    swatch.fill(color);
    {
        QPainter painter(&swatch);
        painter.setPen(QColor(Qt::lightGray));
        painter.drawRect(0, 0, cSwatchSize - 1, cSwatchSize - 1);
    }
    auto* action = new QAction(QIcon(swatch), QLatin1Char(' ') + name, this);
    action->setData(color);
    mMenu->addAction(action);
    connect(action, &QAction::triggered, this, &GDUSColorPickerButton::OnColorActionTriggered);
}

void GDUSColorPickerButton::SetColor(const QColor& color)
{
    mColor = color;
    UpdateIcon();
}

void GDUSColorPickerButton::UpdateIcon()
{
    // Both values are truncated: a letter 32 pixels high gives top 25 and height 6, so rows 25 to
    // 30 are filled.
    const int top = int(mLetter.height() * cBandTop);
    const int height = int(mLetter.height() * (1 - cBandTop));
    {
        // Filled, not stroked: an outline would reach one row and column past the band. The band
        // replaces the last one, also where the new colour is translucent.
        QPainter painter(&mLetter);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, top, mLetter.width(), height), mColor);
    }
    // Only a scaled copy goes to the button. The letter keeps its full size, so repeated colour
    // changes do not degrade it.
    mMainButton->setIcon(QIcon(mLetter.scaled(mMainButton->iconSize(), Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void GDUSColorPickerButton::OnColorActionTriggered()
{
    const auto* action = qobject_cast<QAction*>(sender());
    // Without a sending action, as in a direct call, there is no colour to read.
    if (!action) return;
    mColor = action->data().value<QColor>();
    UpdateIcon();
    Q_EMIT ColorSelectionChanged();
}

void GDUSColorPickerButton::DoShowColorDialog()
{
    const QColor chosen = QColorDialog::getColor(mColor, this);
    // A cancelled dialog returns an invalid colour; colour and icon then stay as they were and
    // nothing is emitted.
    if (!chosen.isValid()) return;
    mColor = chosen;
    UpdateIcon();
    Q_EMIT ColorSelectionChanged();
}
