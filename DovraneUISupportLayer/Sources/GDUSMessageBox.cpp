// DovraneUISupportLayer/Sources/GDUSMessageBox.cpp - a modal message box with details and a
// "don't show again" choice.
#include "GDUSMessageBox.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The page numbers follow the order in which the constructor adds the widgets to mStack: the label
// first, the tree second.
constexpr int cTextPage = 0;
constexpr int cDetailsPage = 1;
constexpr int cIconSize = 64;

// A kind without a case gives a null icon, which Show turns into an empty pixmap, so an icon from
// an earlier message does not stay on the label.
QIcon KindIcon(const QStyle* style, int kind)
{
    switch (kind) {
    case GDUSMessageBox::cCritical: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    case GDUSMessageBox::cWarning: return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case GDUSMessageBox::cInformation: return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case GDUSMessageBox::cQuestion: return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    default: return QIcon();
    }
}

} // namespace

GDUSMessageBox::GDUSMessageBox(QWidget* parent)
    : GDUSDialog(parent),
      mDetailsTree(new QTreeWidget(this)),
      mTextLabel(new QLabel(this)),
      mIconLabel(new QLabel(this)),
      mStack(new QStackedWidget(this)),
      mDontShowBox(new QCheckBox(tr("Don't show this message again"), this)),
      mButtonBox(new QDialogButtonBox(this))
{
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowMaximizeButtonHint);
    mDetailsTree->setHeaderHidden(true);
    mStack->addWidget(mTextLabel);
    mStack->addWidget(mDetailsTree);

    auto* grid = new QGridLayout;
    grid->addWidget(mIconLabel, 0, 0, Qt::AlignTop);
    grid->addWidget(mStack, 0, 1, Qt::AlignTop);
    grid->addWidget(mDontShowBox, 1, 1, Qt::AlignTop);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(mButtonBox, 3, Qt::AlignRight | Qt::AlignBottom);
    column->addStretch();

    connect(mDontShowBox, &QCheckBox::stateChanged, this, &GDUSMessageBox::OnDontShowCheckChanged);
    connect(mButtonBox, &QDialogButtonBox::clicked, this, &GDUSMessageBox::OnButtonClicked);
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setMinimumWidth(360);
}

int GDUSMessageBox::ShowMessage(int kind, const QString& title, const QString& text,
                                QDialogButtonBox::StandardButtons buttons, const QString& key)
{
    mTextLabel->setText(text);
    mStack->setCurrentIndex(cTextPage);
    // A box that showed details before keeps no width of theirs.
    mStack->setMinimumWidth(0);
    // The stack's own size hint covers both pages, so the height is pinned to the label's;
    // otherwise a short text would get the room of the tree.
    mStack->setFixedHeight(mTextLabel->sizeHint().height());
    return Show(kind, title, buttons, QDialogButtonBox::NoButton, key);
}

int GDUSMessageBox::ShowDetails(int kind, const QString& title, const Details& details,
                                QDialogButtonBox::StandardButtons buttons,
                                QDialogButtonBox::StandardButton disabledButton, const QString& key)
{
    // Each item attaches itself to its parent on construction, so the tree owns them all. A map of
    // "A" with two lines and "B" with none gives one top-level item with two children.
    for (auto group = details.cbegin(); group != details.cend(); ++group) {
        if (group.value().isEmpty()) continue;
        auto* top = new QTreeWidgetItem(mDetailsTree, QStringList(group.key()));
        for (const QString& line : group.value()) new QTreeWidgetItem(top, QStringList(line));
    }
    mDetailsTree->expandAll();
    mStack->setCurrentIndex(cDetailsPage);
    // A text shown before fixed the height; the tree may grow from 100 pixels on.
    mStack->setMaximumHeight(QWIDGETSIZE_MAX);
    mStack->setMinimumHeight(100);
    for (int column = 0; column < mDetailsTree->columnCount(); ++column) mDetailsTree->resizeColumnToContents(column);
    mStack->setMinimumWidth(400);
    const int result = Show(kind, title, buttons, disabledButton, key);
    // Items are only ever appended above, so the tree must be emptied after each call, including
    // one that Show cut short for a suppressed key. Otherwise these groups would turn up again in
    // the next details.
    ClearTree(mDetailsTree);
    return result;
}

int GDUSMessageBox::Show(int kind, const QString& title, QDialogButtonBox::StandardButtons buttons,
                         QDialogButtonBox::StandardButton disabledButton, const QString& key)
{
    // Reset first, so that closing the box without a button, or suppressing it, returns 0 and not
    // the button of the previous message.
    mResult = 0;
    mCurrentKey = key;
    if (!key.isEmpty()) {
        auto entry = mSuppressed.find(key);
        // The entry has to exist before the box opens, because OnDontShowCheckChanged only updates
        // entries it finds.
        if (entry == mSuppressed.end()) entry = mSuppressed.insert(key, false);
        if (entry.value()) return 0;
    }
    mDontShowBox->setVisible(!key.isEmpty());
    // Unchecking a box left checked by the last message fires OnDontShowCheckChanged, so
    // mCurrentKey must already be the new key. After "a" was suppressed, showing "b" writes false
    // for "b"; with the old key still in place it would bring "a" back.
    mDontShowBox->setChecked(false);
    setWindowTitle(title);

    const QIcon icon = KindIcon(style(), kind);
    const QSize request(cIconSize, cIconSize);
    mIconLabel->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(icon.actualSize(request), QIcon::Normal, QIcon::Off));

    // The buttons are made anew for each message, so one disabled earlier comes back enabled.
    mButtonBox->clear();
    mButtonBox->setStandardButtons(buttons);
    if (disabledButton != QDialogButtonBox::NoButton) {
        // The lookup gives null when the button is not among those requested, and then nothing is
        // disabled.
        if (QPushButton* button = mButtonBox->button(disabledButton)) button->setEnabled(false);
    }
    // Blocks until the box closes; OnButtonClicked fills mResult in the meantime.
    exec();
    return mResult;
}

void GDUSMessageBox::ClearTree(QTreeWidget* tree)
{
    while (QTreeWidgetItem* item = tree->takeTopLevelItem(0)) delete item;
}

void GDUSMessageBox::OnButtonClicked(QAbstractButton* inButton)
{
    mResult = mButtonBox->standardButton(inButton);
}

void GDUSMessageBox::OnDontShowCheckChanged(int inState)
{
    // A message without a key has no entry, so nothing is recorded for it. Unchecking the box
    // again before closing sets the entry back to false.
    const auto entry = mSuppressed.find(mCurrentKey);
    if (entry != mSuppressed.end()) entry.value() = inState == Qt::Checked;
}
