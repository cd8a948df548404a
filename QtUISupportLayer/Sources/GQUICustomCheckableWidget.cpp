// QtUISupportLayer/Sources/GQUICustomCheckableWidget.cpp
#include "GQUICustomCheckableWidget.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

GQUICustomCheckableWidget::GQUICustomCheckableWidget(QAbstractButton* button, QWidget* customWidget, QWidget* parent)
    : QWidget(parent), mButton(button), mLayout(new QHBoxLayout(this))
{
    mLayout->setContentsMargins(0, 0, 0, 0);
    if (mButton) mLayout->addWidget(mButton);
    if (mButton && customWidget) {
        customWidget->installEventFilter(this);
        mLayout->addWidget(customWidget);
    }
    mLayout->addStretch();
}

void GQUICustomCheckableWidget::SetButton(QAbstractButton* button)
{
    if (mButton || !button) return;
    mButton = button;
    mLayout->insertWidget(mLayout->count() - 1, button);
}

void GQUICustomCheckableWidget::AddCustomWidget(QWidget* widget)
{
    if (!mButton || !widget) return;
    widget->installEventFilter(this);
    mLayout->insertWidget(mLayout->count() - 1, widget);
}

bool GQUICustomCheckableWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && mButton) {
        mSavedState = mButton->isChecked();
        mPressSaved = true;
        mButton->setChecked(true);
    } else if (event->type() == QEvent::MouseButtonRelease) {
        mPressSaved = false; // the custom widget took its press
    }
    return QWidget::eventFilter(watched, event);
}

void GQUICustomCheckableWidget::mousePressEvent(QMouseEvent* event)
{
    // A press passed on by a custom widget toggles against the state before it; any other press
    // against the state now, which the user may have changed on the button itself.
    if (mButton) mButton->setChecked(!(mPressSaved ? mSavedState : mButton->isChecked()));
    mPressSaved = false;
    event->ignore();
}
