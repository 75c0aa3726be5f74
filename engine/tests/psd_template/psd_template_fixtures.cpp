/*
 * Builds PSD descriptions in memory for the tests to write out as files. One is a large template
 * with a single circular slot whose merged image matches its layers. The other is small and mixes
 * groups, clipping, masks, hidden layers and storage kinds.
 */
#include "psd_template/psd_template_fixtures.h"

namespace engine::testing {

TestPsd circle_slot_template() {
  TestPsd psd;
  psd.width = 600;
  psd.height = 400;
  psd.layers.push_back(circle_layer("照片", {50, 150, 350, 450}, 300, 200, 100, 0, 0, 255));
  TestLayer background = solid_layer("背景", {0, 0, 400, 600}, 128, 128, 128);
  background.stored_as = StoredAs::Raw;
  psd.layers.push_back(background);
  psd.merged_rgba = solid_rgba(600, 400, 128, 128, 128);
  const TestLayer& circle = psd.layers[0];
  for (uint32_t y = 0; y < circle.bounds.height(); ++y) {
    for (uint32_t x = 0; x < circle.bounds.width(); ++x) {
      if (circle.rgba[(size_t{y} * circle.bounds.width() + x) * 4 + 3] == 0) continue;
      // The layer starts at row 50 and column 150, so its pixels are shifted by that much to land
      // on the canvas.
      const size_t at = (size_t{y + 50} * 600 + x + 150) * 4;
      psd.merged_rgba[at] = 0;
      psd.merged_rgba[at + 1] = 0;
      psd.merged_rgba[at + 2] = 255;
    }
  }
  return psd;
}

TestPsd varied_template() {
  TestPsd psd;
  psd.width = 12;
  psd.height = 9;
  TestLayer folder = solid_layer("组", {0, 0, 0, 0}, 0, 0, 0);
  folder.section_divider = 1;
  TestLayer decoration = solid_layer("装饰", {0, 0, 3, 12}, 250, 250, 0);
  decoration.clipped = true;
  TestLayer slot = circle_layer("photo", {1, 1, 8, 8}, 4, 4, 3, 10, 200, 10);
  slot.unicode_name = "照片一";
  // The mask spans 4 by 4 pixels and therefore needs 16 values.
  slot.mask = TestMask{{2, 2, 6, 6}, 255, false, std::vector<uint8_t>(16, 200)};
  // Its name also contains 照片, so this hidden layer counts as a slot by name.
  TestLayer hidden = solid_layer("隐藏照片", {0, 6, 9, 12}, 1, 2, 3);
  hidden.hidden = true;
  hidden.stored_as = StoredAs::Raw;
  TestLayer end_marker = solid_layer("</Layer group>", {0, 0, 0, 0}, 0, 0, 0);
  end_marker.section_divider = 3;
  TestLayer background = solid_layer("背景", {0, 0, 9, 12}, 90, 80, 70);
  background.stored_as = StoredAs::Raw;
  psd.layers = {folder, decoration, slot, hidden, end_marker, background};
  psd.merged_rgba = solid_rgba(12, 9, 90, 80, 70);
  return psd;
}

}  // namespace engine::testing
