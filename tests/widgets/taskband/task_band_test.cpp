/*
 * Checks the task band, whose groups and items take their images from the application module's two
 * image lists. Each item has a caption, an image index and an optional tag. A click on an enabled
 * item emits ItemClick with that item's pointer, and a click on a group's header folds or unfolds
 * the group. The painted band is checked by sampling pixels of a grab, which is also saved as an
 * image.
 */
#include "widgets/task_band.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "widgets/app_module.h"

namespace {

// A band as the results page has it: two groups, the first of four items.
class TaskBandTest : public ::testing::Test {
  protected:
    // The band is shown at a fixed size and the fixture waits until it is exposed, so clicks hit
    // real geometry and the grab below has painted content.
    void SetUp() override {
        band.SetImageLists(&module.ilTaskGroups, &module.ilTaskItems);
        organize = band.AddGroup("Organize", 0);
        best = organize->AddItem("Cut to best", 0);
        worst = organize->AddItem("Cut worst", 1);
        outdated = organize->AddItem("Cut outdated", 13);
        clear = organize->AddItem("Clear", 2);
        file = band.AddGroup("File", 1);
        save = file->AddItem("Save as Text...", 6);
        // Only Print gets a tag, 5, as the third argument of AddItem.
        print = file->AddItem("Print...", 7, 5);
        band.resize(170, 400);
        band.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&band));
    }

    TdmApp module;
    TTaskBand band;
    TTaskGroup* organize = nullptr;
    TTaskGroup* file = nullptr;
    TTaskItem *best = nullptr, *worst = nullptr, *outdated = nullptr, *clear = nullptr,
              *save = nullptr, *print = nullptr;
};

TEST_F(TaskBandTest, ReportsTheClickedItemByIdentity) {
    QSignalSpy spy(&band, &TTaskBand::ItemClick);
    // The signal carries the item itself, so a handler tells items apart by pointer, not by
    // caption.
    QTest::mouseClick(worst, Qt::LeftButton);
    QTest::mouseClick(print, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).value<TTaskItem*>(), worst);
    EXPECT_EQ(spy.at(1).at(0).value<TTaskItem*>(), print);
    EXPECT_EQ(print->Tag(), 5);
    EXPECT_EQ(print->Caption(), "Print...");
    EXPECT_EQ(print->ImageIndex(), 7);
    EXPECT_EQ(band.Groups().size(), 2u);
    EXPECT_EQ(organize->Items().size(), 4u);
}

TEST_F(TaskBandTest, ADisabledItemIsNeverReported) {
    QSignalSpy spy(&band, &TTaskBand::ItemClick);
    clear->setEnabled(false);
    QTest::mouseClick(clear, Qt::LeftButton);
    // Activation by the Space key is checked too, and it must also stay silent while the item is
    // disabled.
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Space);
    EXPECT_EQ(spy.count(), 0);
    clear->setEnabled(true);
    QTest::mouseClick(clear, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(TaskBandTest, AHeaderClickFoldsTheGroup) {
    ASSERT_TRUE(organize->Expanded());
    // The point (20,10) in the group's coordinates lies in its header. The click goes to the child
    // widget found there, and a second click unfolds the group again.
    const QPoint header(20, 10);
    QTest::mouseClick(organize->childAt(header), Qt::LeftButton, {}, header);
    EXPECT_FALSE(organize->Expanded());
    EXPECT_FALSE(best->isVisible());
    QTest::mouseClick(organize->childAt(header), Qt::LeftButton, {}, header);
    EXPECT_TRUE(organize->Expanded());
    EXPECT_TRUE(best->isVisible());
}

TEST_F(TaskBandTest, DrawsItsGroupsAndItems) {
    outdated->setEnabled(false);
    band.repaint();
    const QImage image = band.grab().toImage();
    // The grab is saved under the artifacts folder for inspection.
    QDir().mkpath(QUORVANE_ARTIFACTS_DIR);
    image.save(QString(QUORVANE_ARTIFACTS_DIR) + "/task_band.png");
    // Background gradient at the bottom, white header start, and the items'
    // captions below the header in the group's body.
    const QColor bottom = image.pixelColor(5, image.height() - 3);
    EXPECT_GT(bottom.blue(), bottom.red());
    const QPoint header = organize->mapTo(&band, QPoint(3, 12));
    EXPECT_GT(image.pixelColor(header).lightness(), 230);
    // Dark pixels are counted across the row of Cut worst, starting 32 pixels in from its left
    // edge. More than 20 of them means its caption is drawn.
    int dark = 0;
    const QRect row(worst->mapTo(&band, QPoint(0, 0)), worst->size());
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left() + 32; x <= row.right(); ++x) {
            dark += image.pixelColor(x, y).lightness() < 140 ? 1 : 0;
        }
    }
    EXPECT_GT(dark, 20) << "the caption \"Cut worst\" is drawn";
}

}  // namespace
