// Tests of the layer's small widgets and its icon bundle: the dialog base, the line group box, the
// lock button and the colour button.
#include "GDUSColorPickerButton.h"
#include "GDUSDialog.h"
#include "GDUSIconBundle.h"
#include "GDUSLineGroupBox.h"
#include "GDUSLockToolButton.h"
#include "GDUSTestSupport.h"

#include <QAction>
#include <QColorDialog>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The order matters: the first test pairs each path with a size by index and picks the letter as
// entry 0 and the open padlock as entry 2.
const char* const cImages[] = {":/DUSIcons/Images/ColorButtonLetter.png", ":/DUSIcons/Images/ColorButtonArrow.png",
                               ":/DUSIcons/Images/proj_unlock.png", ":/DUSIcons/Images/proj_lock.png"};

TEST(GDUSIconBundleTest, ImagesAreThereFromLoadAndFollowTheExplicitCalls)
{
    // Runs parallel to cImages, so a new image needs its size in the same position, and the loop
    // bound of 4 has to grow with both.
    const QSize sizes[] = {{50, 70}, {75, 75}, {32, 32}, {32, 32}};
    for (int index = 0; index < 4; ++index) {
        SCOPED_TRACE(cImages[index]);
        const QImage image(QString::fromLatin1(cImages[index]));
        EXPECT_EQ(image.size(), sizes[index]);
        EXPECT_TRUE(image.hasAlphaChannel());
    }
    // The letter leaves its lowest fifth to the colour band.
    const QImage letter = QImage(QLatin1String(cImages[0]));
    // The letter is 70 rows high and a fifth of that is 14, so the rows 56 to 69 must be fully
    // transparent.
    for (int y = 56; y < 70; ++y)
        for (int x = 0; x < 50; ++x) ASSERT_EQ(qAlpha(letter.pixel(x, y)), 0) << x << ", " << y;

    // No Register call precedes this one, so the result of 1 shows that loading alone registered
    // the images. The bundle has to be registered again before the test ends, because the padlock
    // tests read the same resource paths.
    EXPECT_EQ(GDUSIconBundle::Unregister(), 1);
    EXPECT_FALSE(QFile::exists(QLatin1String(cImages[2])));
    EXPECT_EQ(GDUSIconBundle::Register(), 1);
    EXPECT_TRUE(QFile::exists(QLatin1String(cImages[2])));
}

TEST(GDUSDialogTest, NeverHasTheContextHelpButton)
{
    // The first row has no flags at all, yet a widget without a parent is still a window. The
    // other two ask for the help button outright, once with the customize hint that hands the
    // choice of title bar buttons to the caller.
    const Qt::WindowFlags rows[] = {Qt::WindowFlags(), Qt::Dialog | Qt::WindowContextHelpButtonHint,
                                    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowContextHelpButtonHint};
    for (const Qt::WindowFlags flags : rows) {
        SCOPED_TRACE(int(flags));
        GDUSDialog dialog(nullptr, flags);
        EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
        EXPECT_TRUE(dialog.isWindow());
    }
}

// Holds a follow-state box around content of a fixed 120 by 40 pixels. The layout's own margins
// are zero, so every offset the tests measure comes from the box's contents margins. Header()
// supplies the style-dependent part of the expected values, which keeps them free of fixed font
// sizes.
class GDUSLineGroupBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&box);
        layout->setContentsMargins(0, 0, 0, 0);
        content = new QWidget;
        content->setFixedSize(120, 40);
        // The layout is already installed on the box, so adding the widget makes it a child of the
        // box, which then deletes it.
        layout->addWidget(content);
    }

    /// The header as the style sizes a check box of the same text.
    QSize Header()
    {
        QCheckBox plain(box.text());
        // Polishing applies the style and font first; without it the text could be measured with
        // metrics other than those of the shown widget.
        plain.ensurePolished();
        QStyleOptionButton option;
        option.initFrom(&plain);
        option.text = plain.text();
        const QSize text =
            plain.style()->itemTextRect(plain.fontMetrics(), QRect(), Qt::TextShowMnemonic, false, plain.text()).size();
        // The style adds the indicator and its spacing to the bare text size, so this is wider
        // than the text.
        return plain.style()->sizeFromContents(QStyle::CT_CheckBox, &option, text, &plain);
    }

    GDUSLineGroupBox box{nullptr, QStringLiteral("A rather long group title"), true};
    QWidget* content = nullptr;
};

TEST_F(GDUSLineGroupBoxTest, ContentLiesBelowTheHeaderAndIndented)
{
    const QSize header = Header();
    EXPECT_EQ(box.contentsMargins(), QMargins(8, header.height(), 0, 0));
    EXPECT_EQ(box.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    EXPECT_EQ(box.sizePolicy().controlType(), QSizePolicy::GroupBox);
    const QSize hint = box.sizeHint();
    // The content needs 8 + 120 = 128 pixels with the indent, and the wider of that and the header
    // wins. The heights add up instead.
    EXPECT_EQ(hint, QSize(qMax(header.width(), 128), header.height() + 40));
    EXPECT_EQ(box.minimumSizeHint(), hint);

    box.resize(hint);
    box.show();
    EXPECT_EQ(content->geometry(), QRect(8, header.height(), 120, 40));
}

TEST_F(GDUSLineGroupBoxTest, SizeHintsFollowTheDisplayFlags)
{
    const QSize header = Header();
    box.SetDisplayFlags(GDUSLineGroupBox::cHideHeader);
    EXPECT_EQ(box.contentsMargins(), QMargins(8, 0, 0, 0));
    EXPECT_EQ(box.sizeHint(), QSize(128, 40));
    EXPECT_EQ(box.minimumSizeHint(), QSize(128, 40));

    // This replaces the flags rather than adding to them: cHideHeader is gone, so the header
    // counts in the hint again while the content's 120 by 40 drops out, leaving only the indent of
    // 8 as the least width.
    box.SetDisplayFlags(GDUSLineGroupBox::cNoContentSize);
    EXPECT_EQ(box.sizeHint(), QSize(qMax(header.width(), 8), header.height()));
    EXPECT_EQ(box.GetDisplayFlags(), GDUSLineGroupBox::cNoContentSize);
    EXPECT_EQ(box.contentsMargins().top(), 0) << "showing the header again keeps the margin";

    GDUSLineGroupBox empty(nullptr, QString(), false);
    empty.SetDisplayFlags(GDUSLineGroupBox::cNoContentSize);
    // Only a lower bound is checked, as the style decides how much room a check box without text
    // takes.
    EXPECT_GE(empty.sizeHint().width(), 8);
}

TEST_F(GDUSLineGroupBoxTest, TheHeaderAloneTakesClicksAndAHiddenOneNone)
{
    box.resize(box.sizeHint() + QSize(200, 0));
    box.show();
    const QPoint onBox(4, Header().height() / 2);
    // The content spans x from 8 to 127 and 40 rows below the header, so this point lies well
    // inside it.
    const QPoint onContent(60, Header().height() + 20);
    // A check box toggles on the release that follows a press, so both are sent. They go straight
    // to the box, which means the content child cannot intercept them and the box itself must turn
    // the point down.
    const auto click = [this](const QPoint& at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &press);
        QApplication::sendEvent(&box, &release);
    };
    click(onContent);
    EXPECT_FALSE(box.isChecked());
    click(onBox);
    EXPECT_TRUE(box.isChecked());

    // The box is still checked from the click before, so a click that got through would uncheck
    // it.
    box.SetDisplayFlags(GDUSLineGroupBox::cHideHeader);
    click(onBox);
    EXPECT_TRUE(box.isChecked()) << "a hidden header swallows clicks";
}

TEST_F(GDUSLineGroupBoxTest, TheToolTipBelongsToTheHeader)
{
    box.setToolTip(QStringLiteral("Applies to every page"));
    box.resize(box.sizeHint());
    box.show();
    const struct { QPoint at; bool accepted; } rows[] = {{{4, 4}, true}, {{60, Header().height() + 20}, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.at.y());
        QHelpEvent help(QEvent::ToolTip, row.at, box.mapToGlobal(row.at));
        EXPECT_TRUE(QApplication::sendEvent(&box, &help)) << "handled either way";
        // sendEvent returns true for both points, so only the accepted flag tells them apart: a
        // tool tip event left unaccepted is one Qt may offer to the parent widget.
        EXPECT_EQ(help.isAccepted(), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(QToolTip::text(), box.toolTip());
        }
    }
}

TEST_F(GDUSLineGroupBoxTest, FollowStateDrivesTheLayout)
{
    box.setChecked(true);
    EXPECT_TRUE(box.layout()->isEnabled());
    box.setChecked(false);
    EXPECT_FALSE(box.layout()->isEnabled());
    // Called directly because setChecked can only produce the checked and unchecked states. Partly
    // checked counts as not checked here.
    box.OnStateChanged(Qt::PartiallyChecked);
    EXPECT_FALSE(box.layout()->isEnabled());
    box.OnStateChanged(Qt::Checked);
    EXPECT_TRUE(box.layout()->isEnabled());

    GDUSLineGroupBox loose(nullptr, QStringLiteral("Loose"), false);
    loose.setLayout(new QVBoxLayout);
    // Layouts start out enabled, so it is disabled first; had the check below enabled it, the
    // difference would show.
    loose.layout()->setEnabled(false);
    loose.setChecked(true);
    EXPECT_FALSE(loose.layout()->isEnabled()) << "without follow-state the state drives nothing";
    GDUSLineGroupBox bare(nullptr, QStringLiteral("Bare"), true);
    bare.setChecked(true);   // no layout: ignored
}

TEST_F(GDUSLineGroupBoxTest, PaintsTheBoxAndALineOnlyWithAHeader)
{
    box.resize(400, box.sizeHint().height());
    box.show();
    // Counts the pixels that differ from the area's bottom right one, which therefore has to be
    // plain background. QRect's right() and bottom() are the last pixels inside, hence the
    // inclusive loops.
    const auto inked = [](const QImage& image, const QRect& area) {
        const QRgb ground = image.pixel(area.right(), area.bottom());
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) != ground;
        return count;
    };
    const QSize header = Header();
    // Leaves 4 pixels free at either end of the line. With a header 200 wide the area starts at
    // 204 and is 400 - 16 - 200 - 8 = 176 wide, so it ends at 379, before the line's end at 384.
    const QRect lineArea(header.width() + 4, 0, 400 - 16 - header.width() - 8, header.height());
    const QImage shown = box.grab().toImage();
    EXPECT_GT(inked(shown, QRect(QPoint(0, 0), header)), 0);
    EXPECT_GT(inked(shown, lineArea), 0);
    EXPECT_EQ(inked(shown, QRect(400 - 15, 0, 15, header.height())), 0) << "the line stops 16 pixels short";

    box.SetDisplayFlags(GDUSLineGroupBox::cHideHeader);
    const QImage hidden = box.grab().toImage();
    EXPECT_EQ(inked(hidden, QRect(0, 0, 400, header.height())), 0);
}

QImage IconImage(const QAbstractButton& button)
{
    const QIcon icon = button.icon();
    // Asks for the On picture whether or not the button is checked. An icon holding both padlocks
    // would give the same image each time, so the test passes only if the button exchanges its
    // icon. QImage's comparison also looks at the format, hence the conversion here and in
    // ResourceImage.
    return icon.pixmap(QSize(32, 32), QIcon::Active, QIcon::On).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage ResourceImage(const char* path)
{
    return QImage(QLatin1String(path)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(GDUSLockToolButtonTest, ShowsThePadlockAndTheToolTipOfItsState)
{
    GDUSLockToolButton button;
    EXPECT_TRUE(button.isCheckable());
    EXPECT_TRUE(button.autoRaise());
    EXPECT_EQ(button.toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(button.minimumSize(), QSize(26, 26));
    EXPECT_EQ(IconImage(button), ResourceImage(":/DUSIcons/Images/proj_unlock.png"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Click to prevent further changes for selected project."));

    button.click();
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(IconImage(button), ResourceImage(":/DUSIcons/Images/proj_lock.png"));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Click to make changes for selected project."));

    // Clicking and setChecked must both update the picture, so the way back, and the second
    // button's way in, use the setter.
    button.setChecked(false);
    EXPECT_EQ(IconImage(button), ResourceImage(":/DUSIcons/Images/proj_unlock.png"));
    GDUSLockToolButton second;
    second.setChecked(true);
    EXPECT_EQ(second.toolTip(), QStringLiteral("Click to make changes for selected project."));
    EXPECT_TRUE(button.styleSheet().startsWith(QStringLiteral("QToolButton:checked { border: 0; border-radius: 6px;")));
}

class GDUSColorPickerButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The two tool buttons are told apart by their menu: the one that has a menu is the arrow,
        // the other opens the colour dialog directly.
        for (QToolButton* button : picker.findChildren<QToolButton*>()) (button->menu() ? arrow : main) = button;
        // A fatal failure in SetUp keeps the test body from running, so the tests can use both
        // pointers unchecked.
        ASSERT_TRUE(main && arrow);
        // The band is checked on the letter's own pixels.
        main->setIconSize(QSize(50, 70));
    }

    // Matches the whole text, including the leading space of the colour entries. An unknown name
    // gives null, which the callers dereference at once.
    QAction* Action(const QString& name)
    {
        for (QAction* action : arrow->menu()->actions())
            if (action->text() == name) return action;
        return nullptr;
    }

    // Renders the icon anew on each call, so it has to be called again after every colour change.
    QImage Letter() { return main->icon().pixmap(QSize(50, 70)).toImage().convertToFormat(QImage::Format_ARGB32); }

    GDUSColorPickerButton picker;
    QToolButton* main = nullptr;
    QToolButton* arrow = nullptr;
};

TEST_F(GDUSColorPickerButtonTest, OffersNineColoursAndChoose)
{
    QStringList names;
    for (const QAction* action : arrow->menu()->actions()) names << (action->isSeparator() ? "-" : action->text());
    EXPECT_EQ(names, QStringList({" Black", " Dark Red", " Dark Green", " Dark Blue", " Red", " Blue", " Yellow",
                                  " Gray", " White", "-", "Choose.."}));
    EXPECT_EQ(Action(" Yellow")->data().value<QColor>(), QColor(Qt::yellow));
    const QImage swatch = Action(" White")->icon().pixmap(QSize(20, 20)).toImage();
    // The corner shows the light grey border and the centre the fill, which for white could not be
    // told apart without the two colours.
    EXPECT_EQ(QColor(swatch.pixel(0, 0)), QColor(Qt::lightGray));
    EXPECT_EQ(QColor(swatch.pixel(10, 10)), QColor(Qt::white));
    EXPECT_EQ(arrow->popupMode(), QToolButton::InstantPopup);
    EXPECT_EQ(arrow->width(), 13);
    EXPECT_EQ(picker.GetColor(), QColor(Qt::black));
}

TEST_F(GDUSColorPickerButtonTest, AColourActionPaintsTheBandAndSignalsOnce)
{
    QSignalSpy changed(&picker, &GDUSColorPickerButton::ColorSelectionChanged);
    Action(" Dark Red")->trigger();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker.GetColor(), QColor(Qt::darkRed));
    const QImage letter = Letter();
    const QRgb darkRed = QColor(Qt::darkRed).rgba();
    for (int x = 0; x < 50; ++x) {
        // The band covers the 13 rows 56 to 68; row 69 stays transparent and row 55 still belongs
        // to the letter.
        for (int y = 56; y < 69; ++y) ASSERT_EQ(letter.pixel(x, y), darkRed) << x << ", " << y;
        ASSERT_EQ(qAlpha(letter.pixel(x, 69)), 0) << "13 rows, not 14: " << x;
        ASSERT_NE(letter.pixel(x, 55), darkRed) << x;
    }

    picker.SetColor(Qt::blue);
    EXPECT_EQ(changed.count(), 1) << "SetColor emits nothing";
    EXPECT_EQ(Letter().pixel(25, 60), QColor(Qt::blue).rgba());
    // Fully transparent green drawn over the blue band would leave it blue, so an alpha of 0
    // proves that the old pixels were overwritten.
    picker.SetColor(QColor(0, 255, 0, 0));
    EXPECT_EQ(qAlpha(Letter().pixel(25, 60)), 0) << "the band is replaced, not painted over";
}

TEST_F(GDUSColorPickerButtonTest, TheColourDialogChangesTheColourUnlessCancelled)
{
    QSignalSpy changed(&picker, &GDUSColorPickerButton::ColorSelectionChanged);
    QColor offered;
    {
        // Must exist before the click, since the modal dialog blocks inside click() until this
        // lambda closes it. The block's end removes the answer before the next one is set up.
        GDUSModalAnswer answer([&](QWidget* modal) {
            auto* dialog = qobject_cast<QColorDialog*>(modal);
            ASSERT_TRUE(dialog);
            offered = dialog->currentColor();
            dialog->setCurrentColor(QColor(10, 200, 30));
            dialog->accept();
        });
        main->click();
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_EQ(offered, QColor(Qt::black));
    EXPECT_EQ(picker.GetColor(), QColor(10, 200, 30));
    EXPECT_EQ(changed.count(), 1);
    {
        // The menu entry leads to a dialog as well; rejecting it must leave both the colour and
        // the signal count as they were.
        GDUSModalAnswer answer([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
        Action("Choose..")->trigger();
        EXPECT_EQ(answer.seen, 1);
    }
    EXPECT_EQ(picker.GetColor(), QColor(10, 200, 30));
    EXPECT_EQ(changed.count(), 1);
}

} // namespace
