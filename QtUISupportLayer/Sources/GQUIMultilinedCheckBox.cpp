// QtUISupportLayer/Sources/GQUIMultilinedCheckBox.cpp
#include "GQUIMultilinedCheckBox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>

namespace {

// Pairs a check box or radio button that has no text of its own with a word-wrapping label, since
// Qt's buttons do not wrap their text. Both classes share the helpers for making the label, laying
// out the row and testing a press. A press on the label changes the inner button, whose own
// signals are connected to those of the outer widget. Changes made by code therefore reach
// listeners by the same path as clicks.
QLabel* MakeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    return label;
}

/// The button and the label at the top, each as wide as it needs, the rest of the row empty.
void LayOut(QWidget* widget, QWidget* button, QLabel* label)
{
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button, 0, Qt::AlignTop);
    layout->addWidget(label, 0, Qt::AlignTop);
    layout->addStretch();
    // The layout is made without a parent; this call hands it to the widget.
    widget->setLayout(layout);
}

/// Whether a press acts on the button: all enabled, and on the label.
bool PressesLabel(const QWidget* widget, const QWidget* button, const QLabel* label, const QMouseEvent* event)
{
    // The label is a direct child, so its geometry and the event's position share the widget's
    // coordinates. Presses on the empty rest of the row fall outside it.
    return widget->isEnabled() && button->isEnabled() && label->geometry().contains(event->pos());
}

} // namespace

GQUIMultilinedCheckBox::GQUIMultilinedCheckBox(QWidget* parent)
    : QWidget(parent), mCheckBox(new QCheckBox(this)), mLabel(MakeLabel(this))
{
    LayOut(this, mCheckBox, mLabel);
    connect(mCheckBox, &QCheckBox::stateChanged, this, &GQUIMultilinedCheckBox::stateChanged);
    connect(mCheckBox, &QCheckBox::toggled, this, &GQUIMultilinedCheckBox::toggled);
}

GQUIMultilinedCheckBox::GQUIMultilinedCheckBox(int labelWidth, const QString& text, QWidget* parent)
    : GQUIMultilinedCheckBox(parent)
{
    // The other constructor has already made the layout and the connections.
    mLabel->setText(text);
    mLabel->setFixedWidth(labelWidth);
}

void GQUIMultilinedCheckBox::SetText(const QString& text) { mLabel->setText(text); }

void GQUIMultilinedCheckBox::SetLabelWidth(int width) { mLabel->setFixedWidth(width); }

void GQUIMultilinedCheckBox::SetChecked(bool checked) { mCheckBox->setChecked(checked); }

void GQUIMultilinedCheckBox::mousePressEvent(QMouseEvent* event)
{
    if (!PressesLabel(this, mCheckBox, mLabel, event)) return;
    event->accept();
    // A click, unlike setChecked, also emits the check box's own pressed, released and clicked
    // signals.
    mCheckBox->click();
}

GQUIMultilinedRadioButton::GQUIMultilinedRadioButton(int labelWidth, const QString& text, QWidget* parent)
    : QWidget(parent), mRadioButton(new QRadioButton(this)), mLabel(MakeLabel(this))
{
    LayOut(this, mRadioButton, mLabel);
    connect(mRadioButton, &QRadioButton::toggled, this, &GQUIMultilinedRadioButton::toggled);
    mLabel->setText(text);
    mLabel->setFixedWidth(labelWidth);
    // Measured only after the text and the width are set, because the height of a wrapped text
    // depends on both.
    mLabel->setFixedHeight(mLabel->sizeHint().height());
}

void GQUIMultilinedRadioButton::SetText(const QString& text)
{
    mLabel->setText(text);
    // The old fixed height would otherwise stay and cut off a longer text.
    mLabel->setFixedHeight(mLabel->sizeHint().height());
}

void GQUIMultilinedRadioButton::SetChecked(bool checked) { mRadioButton->setChecked(checked); }

void GQUIMultilinedRadioButton::mousePressEvent(QMouseEvent* event)
{
    if (!PressesLabel(this, mRadioButton, mLabel, event)) return;
    event->accept();
    // Qt's automatic exclusivity works among buttons of one parent, and this button is alone in
    // its widget. Without a button group, a second press therefore unchecks it.
    mRadioButton->setChecked(!mRadioButton->isChecked());
}
