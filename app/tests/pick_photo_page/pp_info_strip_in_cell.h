// A cell of 360 × 180 with the photo's information strip along its bottom, shown.
#pragma once

#include <QTest>
#include <QWidget>

#include "pick_photo/page/grid/pp_pick_photo_info_bar.h"

namespace pp_info_strip_test {

inline PpPickPhotoInfoBar* showStripInCell(QWidget& cell, const LocalPhoto& photo, PpPickShootTimeCache& shootTimes) {
  cell.resize(360, 180);
  auto* strip = new PpPickPhotoInfoBar(photo, shootTimes, &cell);
  strip->setGeometry(0, 180 - PpPickPhotoInfoBar::kHeight, 360, PpPickPhotoInfoBar::kHeight);
  cell.show();
  return QTest::qWaitForWindowExposed(&cell) ? strip : nullptr;
}

}  // namespace pp_info_strip_test
