// QtUISupportLayer/Sources/GQUIArrowButtonView.cpp
#include "GQUIArrowButtonView.h"

#include "GQStringSupport.h"
#include "GQUIIntSpinBox.h"
#include "GQUISupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <limits>

namespace {

// The text of the line edit is the only store of the position; GetValue parses it on demand.
// Buttons go through SetValue, which updates the enabled states, writes the text and then signals.
// A finished edit goes through PositionChanged, which leaves the text alone. SetMaximum changes
// the limit, the validator and the label together before it corrects the position.
const int32_t cOfStringID = 18;
const int cFieldWidth = 40;

QToolButton* MakeArrowButton(const char* image, QWidget* parent)
{
    QToolButton* button = GQUISupport::CreateMenuToolButton(QString::fromLatin1(image), parent);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none }"));
    return button;
}

/// The validator works on 32-bit ints; a long maximum beyond them (64-bit long) is cut to them.
int ToInt(long value)
{
    return int(qBound(long(std::numeric_limits<int>::min()), value, long(std::numeric_limits<int>::max())));
}

} // namespace

// The validator's lower bound may read mMinimum here because that member is declared, and so
// initialised, before mValidator.
GQUIArrowButtonView::GQUIArrowButtonView(QWidget* parent, long maximum)
    : QWidget(parent), mMaximum(maximum), mFirstButton(MakeArrowButton("Gau_first.png", this)),
      mPrevButton(MakeArrowButton("Gau_prev.png", this)), mNextButton(MakeArrowButton("Gau_next.png", this)),
      mLastButton(MakeArrowButton("Gau_last.png", this)),
      mOfLabel(new QLabel(GQStringSupport::StringIDToQString(cOfStringID), this)),
      mMaximumLabel(new QLabel(QString::number(maximum), this)), mLineEdit(new QLineEdit(this)),
      mValidator(new GQUIIntValidator(ToInt(mMinimum), ToInt(maximum), this))
{
    mMaximumLabel->setFixedWidth(cFieldWidth);
    mLineEdit->setMaximumWidth(cFieldWidth);
    mLineEdit->setValidator(mValidator);
    mLineEdit->setText(QStringLiteral("1"));
    // Set before the signals are connected and without SetValue, so construction emits no
    // ValueChanged().
    UpdateButtons(1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(mFirstButton);
    row->addWidget(mPrevButton);
    row->addWidget(mLineEdit, 1);
    row->addWidget(mOfLabel);
    row->addWidget(mMaximumLabel);
    row->addWidget(mNextButton);
    row->addWidget(mLastButton);

    connect(mFirstButton, &QToolButton::clicked, this, &GQUIArrowButtonView::FirstButtonClicked);
    connect(mPrevButton, &QToolButton::clicked, this, &GQUIArrowButtonView::PrevButtonClicked);
    connect(mNextButton, &QToolButton::clicked, this, &GQUIArrowButtonView::NextButtonClicked);
    connect(mLastButton, &QToolButton::clicked, this, &GQUIArrowButtonView::LastButtonClicked);
    // editingFinished() comes from Return or lost focus, not from setText(), so SetValue does not
    // signal twice.
    connect(mLineEdit, &QLineEdit::editingFinished, this, &GQUIArrowButtonView::PositionChanged);
}

GQUIArrowButtonView::~GQUIArrowButtonView()
{
    disconnect(mLineEdit, nullptr, this, nullptr);
}

long GQUIArrowButtonView::GetValue() const
{
    return mLineEdit->text().toLong(nullptr, 10);
}

void GQUIArrowButtonView::UpdateButtons(long value)
{
    // With a maximum of 0 there is no valid position and all four buttons go off; at 1 of 5 only
    // next and last are on.
    const bool any = mMinimum <= mMaximum;
    mFirstButton->setEnabled(any && mMinimum < value);
    mPrevButton->setEnabled(any && mMinimum < value);
    mNextButton->setEnabled(any && value < mMaximum);
    mLastButton->setEnabled(any && value < mMaximum);
}

void GQUIArrowButtonView::SetValue(long value)
{
    // The value is not bounded here: callers pass one from the minimum to the maximum. It is
    // signalled even when unchanged.
    UpdateButtons(value);
    mLineEdit->setText(QString::number(value));
    Q_EMIT ValueChanged();
}

void GQUIArrowButtonView::SetMaximum(long maximum)
{
    // Read first, since the branches below compare the old position with the new maximum.
    const long shown = GetValue();
    mMaximum = maximum;
    mValidator->setTop(ToInt(maximum));
    mMaximumLabel->setText(QString::number(maximum));
    updateGeometry();
    // Showing 7, a maximum of 5 moves to 5 and signals once; a maximum of 0 clears the field
    // without a signal.
    if (maximum < shown) {
        if (maximum < mMinimum)
            mLineEdit->clear();
        else
            SetValue(maximum);
    }
    // Also needed when the position stays: at 5 of 5, a maximum of 8 turns next and last on.
    UpdateButtons(GetValue());
}

void GQUIArrowButtonView::FirstButtonClicked()
{
    SetValue(mMinimum);
}

void GQUIArrowButtonView::LastButtonClicked()
{
    SetValue(mMaximum);
}

void GQUIArrowButtonView::NextButtonClicked()
{
    // An emptied field reads as 0, so once the maximum is raised again this step leads to 1.
    SetValue(GetValue() + 1);
}

void GQUIArrowButtonView::PrevButtonClicked()
{
    SetValue(GetValue() - 1);
}

void GQUIArrowButtonView::PositionChanged()
{
    UpdateButtons(GetValue());
    Q_EMIT ValueChanged();
}
