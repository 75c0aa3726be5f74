/*
 * Builds large group photos whose face sizes are known in the detector's own measure. Each
 * portrait is first run through the public detector to get the ratio of detected to marked face
 * height. That ratio then sets how large the portrait is pasted, panel by panel. Every panel is
 * composed twice from the same panel number, once alone at the origin and once at its place in the
 * large photo, so both show the same people at the same sizes.
 */
#include "face/public_models/class_photos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "face/public_models/public_face_models.h"

namespace engine::testing {
namespace {

constexpr uint32_t kPeoplePerPanel = 3;
constexpr uint32_t kSmallestFace = 60;
constexpr uint32_t kFaceSpread = 91;  // face heights 60 to 150

// The panel's people at the panel's origin `ox`, `oy`: three portraits in a row, faces 60-150 pixels high.
std::vector<Placement> panel_people(const std::vector<SizedPortrait>& portraits, uint32_t panel, uint32_t ox,
                                    uint32_t oy) {
  std::vector<Placement> people;
  for (uint32_t j = 0; j < kPeoplePerPanel; ++j) {
    const SizedPortrait& portrait = portraits[(panel + j) % portraits.size()];
    // The multiplication comes before the modulo: panel 1, person 2 gives (3 + 2) * 37 = 185, 185
    // % 91 = 3, a height of 63. As 37 and 91 share no factor, heights repeat only after 91 people.
    const float face_height = static_cast<float>(kSmallestFace + (panel * kPeoplePerPanel + j) * 37 % kFaceSpread);
    const float box_height = face_height / portrait.detected_share;
    // Scales the whole portrait, not just the face. With a share of 0.8, a wanted height of 120
    // needs a face box of 150; if that box is 100 high in a 512-pixel image, the portrait is
    // pasted 768 high.
    const auto height =
        static_cast<uint32_t>(std::lround(box_height * static_cast<float>(portrait.image->height) / portrait.face.height));
    const uint32_t x = ox + 80 + j * 600 + panel * 53 % 200;
    const uint32_t y = oy + 100 + panel * 97 % 500;
    people.push_back({portrait.image, portrait.face, x, y, height});
  }
  return people;
}

}  // namespace

// The results point into `p`, which must outlive them.
std::vector<SizedPortrait> sized_portraits(const Portraits& p) {
  std::vector<SizedPortrait> sized;
  for (const auto& [image, face] : {std::pair{&p.astronaut, p.astronaut_face}, std::pair{&p.hopper, p.hopper_face},
                                    std::pair{&p.astronaut_mirrored, p.astronaut_mirrored_face}}) {
    const auto found = detect_with_public_detector(*image);
    const DetectedFace* on = face_on(found, face);
    EXPECT_NE(on, nullptr) << "the public detector misses a portrait's face:" << boxes_of(found);
    // A missed face has already failed the test; the share of 1 avoids a null dereference here and
    // a zero divisor later.
    sized.push_back({image, face, on != nullptr ? on->box.height / face.height : 1.0f});
  }
  return sized;
}

ClassPhoto class_photo(const std::vector<SizedPortrait>& p, uint32_t width, uint32_t height) {
  const uint32_t columns = width / kClassPanelWidth;
  const uint32_t rows = height / kClassPanelHeight;
  // Whatever the whole panels leave over is split between both sides. A photo smaller than one
  // panel gets no panels at all.
  const uint32_t left = (width - columns * kClassPanelWidth) / 2;
  const uint32_t top = (height - rows * kClassPanelHeight) / 2;
  ClassPhoto photo;
  std::vector<Placement> everyone;
  for (uint32_t panel = 0; panel < columns * rows; ++panel) {
    const auto people = panel_people(p, panel, 0, 0);
    photo.panels.push_back(compose_group_shot(kClassPanelWidth, kClassPanelHeight, people));
    for (const auto& person :
         panel_people(p, panel, left + panel % columns * kClassPanelWidth, top + panel / columns * kClassPanelHeight)) {
      everyone.push_back(person);
    }
  }
  photo.whole = compose_group_shot(width, height, everyone);
  return photo;
}

}  // namespace engine::testing
