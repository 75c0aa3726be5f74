// The import dialog drawn from its controller, offscreen; OGP_IMPORT_DIALOG_SHOT names a PNG to write.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>

#include "optimal_group_photo/page/ogp_import_image_list.h"
#include "optimal_group_photo/page/ogp_import_progress_dialog.h"
#include "run_until_done.h"

namespace ogp_import_test {
namespace {

// Collects the row widgets in layout order, passing over layout items that hold no widget.
// QPointer turns null when its widget dies, so a test can keep the result across an update and see
// which rows were deleted.
std::vector<QPointer<QWidget>> listTiles(const OgpImportImageList& list) {
  std::vector<QPointer<QWidget>> tiles;
  const QLayout& rows = *list.widget()->layout();
  for (int k = 0; k < rows.count(); ++k) {
    if (QWidget* tile = rows.itemAt(k)->widget()) tiles.emplace_back(tile);
  }
  return tiles;
}

// The status texts of the rows in the list's order.
QStringList rowStatuses(const OgpImportImageList& list) {
  QStringList texts;
  for (const QPointer<QWidget>& tile : listTiles(list)) {
    // Each tile must own a QLabel with the object name rowStatus, because the lookup is
    // dereferenced at once.
    texts.push_back(tile->findChild<QLabel*>(QStringLiteral("rowStatus"))->text());
  }
  return texts;
}

// The controller and the counters are fixture members and the dialog is a local of the test body,
// so the dialog dies first and its callbacks can use the captured fixture for as long as it lives.
class ImportDialogTest : public ::testing::Test {
 protected:
  // Stands in for the confirmation question. It finishes without suspending and reads
  // confirmAnswer at the moment of asking, so a test can change the answer between two closes.
  QCoro::Task<bool> answer(QWidget*) {
    ++asked;
    co_return confirmAnswer;
  }
  std::unique_ptr<OgpImportProgressDialog> open() {
    return std::make_unique<OgpImportProgressDialog>(
        controller, [this] { ++cancels; }, [this](QWidget* w) { return answer(w); });
  }
  // Delivers just the pending deleteLater calls; other posted events stay queued. Without it,
  // replaced widgets would still turn up in findChildren.
  static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  OgpImportProgressController controller;
  int asked = 0;
  int cancels = 0;
  bool confirmAnswer = false;
};

TEST_F(ImportDialogTest, ShowsPreparingUntilPhotosAreRegistered) {
  auto dialog = open();
  EXPECT_EQ(dialog->contentTitle()->text(), QStringLiteral("正在准备照片…"));
  EXPECT_EQ(dialog->preparingLine()->text(), QStringLiteral("正在准备…"));
  EXPECT_FALSE(dialog->preparingLine()->isHidden());
  EXPECT_TRUE(dialog->imageList()->isHidden());
  EXPECT_TRUE(dialog->phaseLine()->isHidden());
  controller.registerForImport({QStringLiteral("/p/a.jpg")});
  EXPECT_TRUE(dialog->preparingLine()->isHidden());
  EXPECT_FALSE(dialog->imageList()->isHidden());
  EXPECT_EQ(dialog->imageList()->rowCount(), 1);
}

TEST_F(ImportDialogTest, RowsFollowTheEngineEvents) {
  auto dialog = open();
  controller.registerForImport({QStringLiteral("/p/a.jpg"), QStringLiteral("/p/b.jpg"), QStringLiteral("/p/c.jpg")});
  controller.applyEngineImageEvent({"/p/a.jpg", "started", "检测人脸 3/12", 0.7, 0, 0});
  // The lower fraction must not pull the row back from 70.0%, yet the label of this later event is
  // taken: the counter checked below reads 100/120, not 3/12.
  controller.applyEngineImageEvent({"/p/a.jpg", "started", "检测人脸 100/120", 0.5, 0, 0});
  controller.applyEngineImageEvent({"/p/b.jpg", "failed", "", 0.2, 0, 0});
  controller.setPhaseMessage(QStringLiteral("正在分类人脸"));
  settle();
  EXPECT_EQ(dialog->contentTitle()->text(), QStringLiteral("共 3 张照片，已导入 0 张，失败 1 张"));
  EXPECT_EQ(dialog->phaseLine()->text(), QStringLiteral("正在分类人脸"));
  EXPECT_EQ(rowStatuses(*dialog->imageList()),
            (QStringList{QStringLiteral("70.0%"), QStringLiteral("失败"), QStringLiteral("等待中")}));
  auto counters = dialog->listArea()->findChildren<QLabel*>(QStringLiteral("hintCounter"));
  // The lookup also returns counters that are hidden in their rows. The dialog itself was not
  // shown, so isVisible would be false for all of them; isVisibleTo asks whether a counter would
  // show if the dialog did.
  counters.removeIf([&](const QLabel* counter) { return !counter->isVisibleTo(dialog.get()); });
  ASSERT_EQ(counters.size(), 1);
  EXPECT_EQ(counters[0]->text(), QStringLiteral("100/120"));
  // Equal minimum and maximum fix the width of the box, so changing digits do not shift the text
  // around it. 55 is the width for three digits on the longer side, as in 100/120.
  EXPECT_EQ(counters[0]->minimumWidth(), 55);
  EXPECT_EQ(counters[0]->maximumWidth(), 55);

  // Runs just when the variable holds a file name. It comes after the checks because it adds
  // background photos and moves the rows on to get a fuller picture.
  if (const QByteArray shot = qgetenv("OGP_IMPORT_DIALOG_SHOT"); !shot.isEmpty()) {
    controller.setBackgroundAnalyzePaths({QStringLiteral("/old/1.jpg"), QStringLiteral("/old/2.jpg")});
    controller.applyEngineImageEvent({"/old/1.jpg", "started", "检测人脸 1/2", 0.4, 0, 0});
    controller.applyEngineImageEvent({"/p/a.jpg", "started", "检测人脸 3/12", 0.8, 0, 0});
    controller.applyEngineImageEvent({"/p/c.jpg", "started", "排队中", 0, 0, 0});
    settle();
    dialog->adjustSize();
    dialog->show();
    QApplication::processEvents();
    ASSERT_TRUE(dialog->grab().save(QString::fromLocal8Bit(shot)));
  }
}

// Closes three times: refused, confirmed, and once more with a cancel already requested. The
// question count goes 1, 2, 2 and the cancel count 0, 1, 1.
TEST_F(ImportDialogTest, CloseAsksFirstAndDoesNothingOnceCancelling) {
  auto dialog = open();
  controller.registerForImport({QStringLiteral("/p/a.jpg")});
  test_support::runUntilDone(dialog->handleClose());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(cancels, 0) << "继续导入 keeps the import";
  confirmAnswer = true;
  test_support::runUntilDone(dialog->handleClose());
  EXPECT_EQ(cancels, 1);
  // The cancel callback of this fixture merely counts, so the test itself has to put the
  // controller into the cancelling state.
  controller.requestCancel();
  test_support::runUntilDone(dialog->handleClose());
  EXPECT_EQ(asked, 2) << "no question once a cancel is under way";
  EXPECT_EQ(cancels, 1);
}

// Makes items with distinct paths, all half done, so their rows read 50.0% until a test changes
// one.
std::vector<OgpImportImageItem> importItems(int count) {
  std::vector<OgpImportImageItem> items;
  for (int k = 0; k < count; ++k)
    items.push_back({QStringLiteral("/p/%1.jpg").arg(k), 0.5, QString(), false, false, false});
  return items;
}

// Asks the style for the rectangle of the thumb, as the scroll bar has no public getter for it.
// The option is filled by hand because QScrollBar's own initStyleOption is protected; initFrom
// copies just the general widget state, so orientation, range, page step and position must follow.
int scrollThumbLength(QScrollBar& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.pageStep = bar.pageStep();
  option.sliderPosition = bar.value();
  option.sliderValue = bar.value();
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar).height();
}

TEST(OgpImportImageListTest, ShrinksToFewRowsAndScrollsManyWithAVisibleThumb) {
  constexpr int kMaximumHeight = 120;
  OgpImportImageList list(kMaximumHeight);
  list.resize(400, kMaximumHeight);
  list.show();
  list.setItems(importItems(1));
  const int oneRow = list.sizeHint().height();
  // With few rows the list asks for the height of its content plus the frame at top and bottom,
  // with no spare room up to the maximum.
  EXPECT_EQ(oneRow, list.widget()->sizeHint().height() + 2 * list.frameWidth());
  EXPECT_LT(oneRow, kMaximumHeight);

  list.setItems(importItems(60));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Laying out sixty new rows can post further events while the first ones are handled, so several
  // rounds are run before the scroll bar is measured.
  for (int round = 0; round < 3; ++round) QApplication::processEvents();
  EXPECT_EQ(list.rowCount(), 60);
  EXPECT_EQ(list.sizeHint().height(), kMaximumHeight);
  QScrollBar& bar = *list.verticalScrollBar();
  EXPECT_GT(bar.maximum(), 0);
  EXPECT_TRUE(bar.isVisible());
  // Sixty rows in 120 pixels would give a thumb of a few pixels.
  EXPECT_GE(scrollThumbLength(bar), OgpImportImageList::kMinimumThumbLength);
}

TEST(OgpImportImageListTest, AChangedPhotoUpdatesOnlyItsOwnRowInItsPlace) {
  OgpImportImageList list(420);
  std::vector<OgpImportImageItem> items = importItems(3);
  list.setItems(items);
  const auto before = listTiles(list);
  ASSERT_EQ(before.size(), 3u);
  items[1].progress = 0.9;
  list.setItems(items);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto after = listTiles(list);
  ASSERT_EQ(after.size(), 3u);
  // Compares widget addresses, so a row rebuilt with the same look would fail here too.
  EXPECT_EQ(after, before) << "rows are updated, not made again";
  EXPECT_EQ(after[1]->findChild<QLabel*>(QStringLiteral("rowStatus"))->text(), QStringLiteral("90.0%"));
  EXPECT_EQ(after[0]->findChild<QLabel*>(QStringLiteral("rowStatus"))->text(), QStringLiteral("50.0%"));

  list.setItems(importItems(1));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(list.rowCount(), 1);
  EXPECT_EQ(listTiles(list).size(), 1u);
  // A shorter list deletes the surplus rows rather than hiding them; the pointer kept from before
  // has gone null.
  EXPECT_TRUE(after[2].isNull());
}

// Rows stand one below the other from the moment they are listed, none hidden behind another, and the list
// is as tall as they are: it does not wait for a later turn of the event loop to count them.
TEST_F(ImportDialogTest, ListedRowsStandOneBelowTheOtherAtOnce) {
  auto dialog = open();
  dialog->show();
  QApplication::processEvents();
  // The second pass registers five photos in the same open dialog, replacing the first four. The
  // row count is part of each path, so no path of the first batch comes back in the second.
  for (const int rows : {4, 5}) {
    SCOPED_TRACE(rows);
    QStringList paths;
    for (int k = 0; k < rows; ++k) paths << QStringLiteral("/p/%1/%2.jpg").arg(rows).arg(k);
    controller.registerForImport(paths);
    // Gives the second row a progress text with a counter, so the heights are checked with rows of
    // differing content.
    controller.applyEngineImageEvent({paths[1].toStdString(), "started", "检测人脸 1/3", 0.4, 0, 0});
    const OgpImportImageList& list = *dialog->imageList();
    const auto tiles = listTiles(list);
    ASSERT_EQ(tiles.size(), static_cast<std::size_t>(rows));
    int rowsHeight = 0;
    for (const QPointer<QWidget>& tile : tiles) {
      EXPECT_FALSE(tile->isHidden());
      rowsHeight += tile->sizeHint().height();
    }
    // A gap lies between neighbours and not after the last row: four rows have three gaps.
    EXPECT_GE(list.sizeHint().height(), rowsHeight + (rows - 1) * OgpImportImageList::kRowGap);
    dialog->adjustSize();
    QApplication::processEvents();
    for (std::size_t k = 1; k < tiles.size(); ++k) {
      // QRect's bottom is y + height - 1, so a row that starts directly under the one above still
      // passes.
      EXPECT_GE(tiles[k]->y(), tiles[k - 1]->geometry().bottom()) << "row " << k << " lies over the row above";
    }
    // Every visible widget of the rows' area belongs to one listed row: none stays behind a row's place.
    for (QWidget* child : list.widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
      if (!child->isHidden()) {
        EXPECT_TRUE(std::ranges::find(tiles, QPointer<QWidget>(child)) != tiles.end());
      }
    }
  }
}

// Progress comes many times a second per photo; a row takes it without any widget being made or restyled
// beyond its own labels, so the interface thread keeps up with the engine.
TEST_F(ImportDialogTest, ProgressEventsMakeNoNewWidgets) {
  auto dialog = open();
  dialog->show();
  QStringList paths;
  for (int k = 0; k < 60; ++k) paths << QStringLiteral("/p/%1.jpg").arg(k);
  controller.registerForImport(paths);
  QApplication::processEvents();
  const auto before = dialog->findChildren<QWidget*>();
  // Deals 200 events round the first seven rows with a slowly rising fraction. The last ones for
  // rows 0, 1 and 2 are k = 196, 197 and 198, hence 19.6%, 19.7% and 19.8%. Row 3 gets k = 199 and
  // then the failure sent after the loop.
  for (int k = 0; k < 200; ++k) {
    controller.applyEngineImageEvent({paths[k % 7].toStdString(), "started", "正在读取照片", 0.001 * k, 0, 0});
  }
  controller.applyEngineImageEvent({paths[3].toStdString(), "failed", "照片打不开，已跳过", 0.3, 0, 0});
  settle();
  // The same addresses in the same order mean that no widget was made, deleted or moved to another
  // parent.
  EXPECT_EQ(dialog->findChildren<QWidget*>(), before);
  EXPECT_EQ(rowStatuses(*dialog->imageList()).mid(0, 4),
            (QStringList{QStringLiteral("19.6%"), QStringLiteral("19.7%"), QStringLiteral("19.8%"), QStringLiteral("失败")}));
}

TEST_F(ImportDialogTest, ChangesAfterTheControllerWasDisposedRebuildNothing) {
  auto dialog = open();
  controller.registerForImport({QStringLiteral("/p/a.jpg")});
  settle();
  const auto before = dialog->listArea()->findChildren<QLabel*>(QStringLiteral("rowStatus"));
  ASSERT_EQ(before.size(), 1);
  // The dialog outlives the disposal here, so both later calls reach a controller that still has a
  // view attached. Comparing the label widgets matters, since the row count would be 1 for either
  // batch.
  controller.dispose();
  controller.applyEngineImageEvent({"/p/a.jpg", "started", "检测人脸 1/2", 0.5, 0, 0});
  controller.registerForImport({QStringLiteral("/p/b.jpg")});
  settle();
  const auto after = dialog->listArea()->findChildren<QLabel*>(QStringLiteral("rowStatus"));
  EXPECT_EQ(after, before) << "the rows are the very same widgets";
  EXPECT_EQ(dialog->imageList()->rowCount(), 1);
}

TEST(OgpImportDialogColours, ListAreaIsTheDarkBlend) {
  EXPECT_EQ(OgpImportProgressDialog::listAreaBack(), QColor(10, 10, 12));
}

}  // namespace
}  // namespace ogp_import_test
