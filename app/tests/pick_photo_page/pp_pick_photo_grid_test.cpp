// The pick page's virtualised grid in a window: cells only where the view is, built and dropped as the wheel
// scrolls, kept by photo path across updates and re-orders, and a click on a cell naming its place.
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "photo_tools/pt_dialog_input.h"
#include "pick_photo/page/grid/pp_pick_photo_grid.h"

namespace {

using test_support::ptClickOn;
using test_support::ptWheelOn;

// A cell that shows its photo's place and says when it is clicked.
class PlaceCell final : public QWidget {
 public:
  PlaceCell(std::int64_t imageId, int index, std::function<void(int)> opened)
      : imageId(imageId), index(index), _opened(std::move(opened)) {}
  std::int64_t imageId;
  int index;
  int updates = 0;

 protected:
  void mouseReleaseEvent(QMouseEvent*) override { _opened(index); }

 private:
  std::function<void(int)> _opened;
};

std::vector<LocalPhoto> photosOf(int count) {
  std::vector<LocalPhoto> photos;
  for (int index = 0; index < count; ++index) {
    LocalPhoto photo;
    photo.imageId = index + 1;
    photo.path = QStringLiteral("/shots/IMG_%1.jpg").arg(index + 1);
    photo.width = index % 3 == 0 ? 4000 : 6000;  // portrait and landscape cells mixed
    photo.height = index % 3 == 0 ? 6000 : 4000;
    photos.push_back(photo);
  }
  return photos;
}

class PpPickPhotoGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid = std::make_unique<PpPickPhotoGrid>(
        [this](const LocalPhoto& photo, int index, QSizeF) {
          ++made;
          return std::make_unique<PlaceCell>(photo.imageId, index, [this](int opened) { openedAt.push_back(opened); });
        },
        [](QWidget& cell, const LocalPhoto&, int index, QSizeF) {
          auto& place = static_cast<PlaceCell&>(cell);
          place.index = index;
          ++place.updates;
        });
    grid->resize(1280, 800);
    grid->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(grid.get()));
  }
  void show(std::vector<LocalPhoto> photos, std::uint64_t epoch = 1) {
    const PpPickGridGeometry geometry = PpPickGridGeometry::of(1280, 300, false);
    const int count = static_cast<int>(photos.size());
    grid->setInput({std::move(photos), geometry, 0, ppPickGridIdentityKey(0, epoch, 1, geometry.columns, count)});
  }
  PlaceCell* cellOf(const LocalPhoto& photo) const { return static_cast<PlaceCell*>(grid->cellFor(photo.path)); }
  // Every built cell sits at its place less the scrolled distance, and meets the view with its overscan.
  void expectCellsInPlace(const std::vector<LocalPhoto>& photos) const {
    const int top = grid->verticalScrollBar()->value();
    for (std::size_t index = 0; index < photos.size(); ++index) {
      const QRectF place = grid->layout()->cells()[index];
      const bool meets = place.bottom() > top - PpPickPhotoGrid::kOverscan &&
                         place.top() < top + grid->viewport()->height() + PpPickPhotoGrid::kOverscan;
      PlaceCell* cell = cellOf(photos[index]);
      EXPECT_EQ(cell != nullptr, meets) << "photo " << index;
      if (cell != nullptr) {
        EXPECT_EQ(cell->geometry(), place.translated(0, -top).toAlignedRect()) << "photo " << index;
      }
    }
  }

  std::unique_ptr<PpPickPhotoGrid> grid;
  int made = 0;
  std::vector<int> openedAt;
};

TEST_F(PpPickPhotoGridTest, OnlyThePhotosInViewHaveCellsAndTheWheelBuildsAndDropsThem) {
  const std::vector<LocalPhoto> photos = photosOf(200);
  show(photos);
  expectCellsInPlace(photos);
  EXPECT_GT(grid->builtCellCount(), 4);
  EXPECT_LT(grid->builtCellCount(), 40);
  EXPECT_GT(grid->verticalScrollBar()->maximum(), 10000);

  ptWheelOn(grid->viewport(), QPoint(640, 400), -40);
  ASSERT_GT(grid->verticalScrollBar()->value(), 1000);
  expectCellsInPlace(photos);
  EXPECT_EQ(cellOf(photos[0]), nullptr);
  EXPECT_LT(grid->builtCellCount(), 40) << "cells scrolled past are dropped";
  EXPECT_GT(made, grid->builtCellCount());
}

// The list is the same while the wheel turns: a cell still in view moves with the content, and is brought up
// to date again only when the list itself is given anew.
TEST_F(PpPickPhotoGridTest, ScrollingMovesTheCellsItKeepsWithoutUpdatingThem) {
  const std::vector<LocalPhoto> photos = photosOf(200);
  show(photos);
  PlaceCell* kept = cellOf(photos[4]);
  ASSERT_NE(kept, nullptr);
  const QRect before = kept->geometry();
  ptWheelOn(grid->viewport(), QPoint(640, 400), -1);
  const int scrolled = grid->verticalScrollBar()->value();
  ASSERT_GT(scrolled, 0);
  ASSERT_LT(scrolled, before.bottom()) << "the cell is still in view";
  ASSERT_EQ(cellOf(photos[4]), kept);
  EXPECT_EQ(kept->geometry(), before.translated(0, -scrolled));
  EXPECT_EQ(kept->updates, 0);
  show(photos);
  EXPECT_EQ(kept->updates, 1);
  EXPECT_EQ(kept->geometry(), before.translated(0, -scrolled));
}

TEST_F(PpPickPhotoGridTest, TheSameKeyKeepsThePlacementAndANewKeyKeepsEachPhotosCell) {
  std::vector<LocalPhoto> photos = photosOf(30);
  show(photos);
  PlaceCell* first = cellOf(photos[0]);
  ASSERT_NE(first, nullptr);
  const QRect firstPlace = first->geometry();
  photos[0].stars = 4;  // a remote mark: the same key
  show(photos);
  EXPECT_EQ(grid->layoutCount(), 1);
  EXPECT_EQ(cellOf(photos[0]), first);
  EXPECT_EQ(first->updates, 1);
  EXPECT_EQ(first->geometry(), firstPlace);

  std::swap(photos[0], photos[1]);  // re-ordered: a new epoch, so a new key
  show(photos, 2);
  EXPECT_EQ(grid->layoutCount(), 2);
  EXPECT_EQ(cellOf(photos[1]), first) << "the photo keeps its cell at its new place";
  EXPECT_EQ(first->index, 1);
  EXPECT_EQ(first->geometry(), grid->layout()->cells()[1].toAlignedRect());
  expectCellsInPlace(photos);
}

TEST_F(PpPickPhotoGridTest, AClickOnACellNamesItsPlaceInTheShownList) {
  const std::vector<LocalPhoto> photos = photosOf(40);
  show(photos);
  ptWheelOn(grid->viewport(), QPoint(640, 400), -6);
  ASSERT_GT(grid->verticalScrollBar()->value(), 0);
  std::vector<int> clicked;
  for (int index = 0; index < static_cast<int>(photos.size()) && clicked.size() < 3; index += 2) {
    PlaceCell* cell = cellOf(photos[static_cast<std::size_t>(index)]);
    if (cell == nullptr || !grid->viewport()->rect().contains(cell->geometry().center())) continue;
    ptClickOn(cell);
    clicked.push_back(index);
  }
  ASSERT_EQ(clicked.size(), 3u) << "three cells in view";
  EXPECT_EQ(openedAt, clicked);
}

}  // namespace
