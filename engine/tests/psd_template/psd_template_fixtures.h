// Collage templates shared by the template and export tests.
#pragma once

#include <string>

#include "psd_template/psd_test_writer.h"

namespace engine::testing {

// A 600 × 400 canvas: a "照片" circle (columns 200-400, rows 100-300, RLE) over a grey background layer
// (raw), and a merged image of the same grey with the circle in blue.
TestPsd circle_slot_template();

// A small template using every stored form the reader knows: RLE and raw channels, a user mask, a clipped
// layer, a hidden layer, a Unicode name, a group folder and its end marker, an RLE merged image.
TestPsd varied_template();

}  // namespace engine::testing
