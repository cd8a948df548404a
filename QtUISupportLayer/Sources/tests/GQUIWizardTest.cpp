// QtUISupportLayer/Sources/tests/GQUIWizardTest.cpp - the wizard base inside the stand-in host:
// its watermark from the artwork folder, its pages walked by its buttons, its run announced.
#include "GQUIWizard.h"

#include "GQUITestSupport.h"
#include "GQUIWinWidget.h"
#include "StandInHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWizardPage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

/// A wizard of three pages, as the layer's wizards are built on the base.
class ThreePageWizard : public GQUIWizard
{
    Q_OBJECT

public:
    // No parent is passed on, so the base class chooses it. addPage takes ownership of each page
    // and numbers them from 0, so the tests know Welcome, Options and Done as 0, 1 and 2.
    ThreePageWizard() : GQUIWizard(GString("Set up the export"))
    {
        const char* const titles[] = {"Welcome", "Options", "Done"};
        for (const char* title : titles) {
            auto* page = new QWizardPage;
            page->setTitle(QString::fromLatin1(title));
            auto* layout = new QVBoxLayout(page);
            auto* text = new QLabel(QStringLiteral("The page \"%1\" of a wizard run by the Qt UI layer.").arg(title));
            text->setWordWrap(true);
            layout->addWidget(text);
            addPage(page);
        }
    }
};

/// The layer inside a stand-in host, with the artwork folder made empty at the start.
class GQUIWizardTest : public GQUIHostedTest
{
protected:
    void SetUp() override
    {
        // The shared fixture comes up first and goes down last, so the folder is registered only
        // while the layer is running.
        GQUIHostedTest::SetUp();
        mArtwork = MakeTestFolder("artwork");
        GFileSystem::AddSpecialPath(54, ToGPathName(mArtwork));
    }
    void TearDown() override
    {
        // Unregistered before the folder is deleted, so the registered path does not point to a
        // folder that is gone.
        GFileSystem::RemoveSpecialPath(54);
        std::filesystem::remove_all(mArtwork);
        GQUIHostedTest::TearDown();
    }

    /// The watermark: a 620 × 440 gradient, so that scaling shows in the screenshots.
    void MakeWatermark() const
    {
        QImage image(620, 440, QImage::Format_RGB32);
        // Each product is taken before the division, or the integer quotient would be 0 and the
        // image flat. Red runs from 40 in the top row to 40 + 439 * 200 / 440 = 239 in the last,
        // blue from 200 at the left to 200 - 619 * 150 / 620 = 51 at the right, both within 0 to
        // 255.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(40 + y * 200 / 440, 80, 200 - x * 150 / 620));
        // An assertion that fails here leaves only this method, not the test that called it.
        ASSERT_TRUE(image.save(QString::fromStdString((mArtwork / "GQUIWizardWin620x440.bmp").string()), "BMP"));
    }

    /// Runs `steps` on the wizard, one zero-time timer each, while its exec runs.
    static void Answer(std::vector<std::function<void(QWizard*)>> steps)
    {
        if (steps.empty()) return;
        // The steps are copied into the timer, because Answer returns before the first one runs. A
        // variable that a step refers to must therefore live until exec has returned.
        QTimer::singleShot(0, [steps]() mutable {
            auto* wizard = qobject_cast<QWizard*>(QApplication::activeModalWidget());
            // Without an active modal wizard the chain stops here and the remaining steps are not
            // run.
            ASSERT_NE(wizard, nullptr);
            steps.front()(wizard);
            steps.erase(steps.begin());
            // The next step is posted only after this one has returned, so the wizard's event loop
            // gets a turn between two steps. The empty list ends the chain.
            Answer(std::move(steps));
        });
    }
    static void Click(QWizard* wizard, QWizard::WizardButton which)
    {
        QAbstractButton* button = wizard->button(which);
        // click() also works on a hidden button and does nothing on a disabled one, so both are
        // checked first. A step can then press only what a user could press.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << int(which);
        button->click();
    }

    std::filesystem::path mArtwork;
};

TEST_F(GQUIWizardTest, AWizardWithoutParentIsAnApplicationModalChildOfTheHostWindowWithItsWatermark)
{
    // Written before the wizard is built, because the pixmap is expected as soon as the
    // constructor has run.
    MakeWatermark();
    ThreePageWizard wizard;
    EXPECT_EQ(wizard.parentWidget(), GQtUISupportLayer::GetMainWindowWrapper());
    EXPECT_EQ(wizard.windowModality(), Qt::ApplicationModal);
    EXPECT_TRUE(wizard.isModal());
    EXPECT_FALSE(wizard.windowFlags() & Qt::WindowContextHelpButtonHint);
    EXPECT_TRUE(wizard.isSizeGripEnabled());
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Set up the export"));
    // The base needs a meta-object of its own; without one this would name the nearest base class
    // that has it.
    EXPECT_STREQ(GQUIWizard::staticMetaObject.className(), "GQUIWizard");
    const QPixmap watermark = wizard.pixmap(QWizard::WatermarkPixmap);
    // Scaled to a height of 310 with the proportions kept: 620 * 310 / 440 is 436.8, rounded to
    // 437.
    EXPECT_EQ(watermark.size(), QSize(437, 310));

    // Declared before the child, so the child is destroyed first. In the other order the parent
    // would delete an object that lives on the stack.
    QWidget own;
    GQUIWizard child(GString("Own parent"), &own);
    EXPECT_EQ(child.parentWidget(), &own);
}

TEST_F(GQUIWizardTest, NextAndFinishWalkThePagesInsideOneAnnouncedRun)
{
    MakeWatermark();
    ThreePageWizard wizard;
    // Starts at a value no run count can have, so a first step that never ran is noticed after
    // exec.
    int outstanding = -1;
    Answer({
        [&](QWizard* w) {
            EXPECT_EQ(w, &wizard);
            EXPECT_EQ(w->currentId(), 0);
            EXPECT_FALSE(w->button(QWizard::BackButton)->isEnabled());
            EXPECT_FALSE(w->button(QWizard::FinishButton)->isVisible());
            outstanding = Modal().GetOutstanding();
            EXPECT_TRUE(SaveScreenshot(w, "GQUIWizard-first-page"));
            Click(w, QWizard::NextButton);
        },
        [](QWizard* w) {
            EXPECT_EQ(w->currentId(), 1);
            // The pages go from 1 back to 0, then forward to 1 and 2, all within one step. Moving
            // back must not end the run or begin another.
            Click(w, QWizard::BackButton);
            EXPECT_EQ(w->currentId(), 0);
            Click(w, QWizard::NextButton);
            Click(w, QWizard::NextButton);
        },
        [](QWizard* w) {
            EXPECT_EQ(w->currentId(), 2);
            EXPECT_EQ(w->currentPage()->title(), QStringLiteral("Done"));
            EXPECT_FALSE(w->button(QWizard::NextButton)->isVisible());
            EXPECT_TRUE(SaveScreenshot(w, "GQUIWizard-last-page"));
            Click(w, QWizard::FinishButton);
        },
    });
    EXPECT_EQ(wizard.exec(), int(QDialog::Accepted));
    EXPECT_EQ(outstanding, 1);
    // Three pages and a step back still make one run, since the announcement belongs to the wizard
    // and not to its pages.
    EXPECT_EQ(Modal().GetBeginCount(), 1);
    EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
}

TEST_F(GQUIWizardTest, CancelEndsTheRunAndAMissingWatermarkLeavesNone)
{
    ThreePageWizard wizard;
    // MakeWatermark was not called and the folder is empty. The constructor has to cope with that
    // and leave the pixmap null.
    EXPECT_TRUE(wizard.pixmap(QWizard::WatermarkPixmap).isNull());
    Answer({
        [](QWizard* w) { Click(w, QWizard::NextButton); },
        [](QWizard* w) {
            EXPECT_EQ(w->currentId(), 1);
            // Cancelled from the second page, so the run must also end properly when the wizard is
            // left halfway.
            Click(w, QWizard::CancelButton);
        },
    });
    EXPECT_EQ(wizard.exec(), int(QDialog::Rejected));
    EXPECT_EQ(Modal().GetBeginCount(), 1);
    EXPECT_TRUE(Modal().IsBalanced()) << Modal().Describe();
}

} // namespace

#include "GQUIWizardTest.moc"
