// The real PP-OCR models that set-up fetches, loaded through the bridge, and the photos of a name badge and a
// sign with a speaker's name that the tests render, with what a reader must find on each.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "support/bridge_call.h"
#include "support/image_fixtures.h"
#include "text_recognition/text_photo_renderer.h"

namespace engine::testing {

struct BadgePhoto {
  std::string name;
  TextPhotoSpec spec;
  std::vector<std::string> texts;  // each must be among the texts read
  std::string person;              // the person's name it shows
};

std::vector<BadgePhoto> badge_photos();

// The photo rendered and written into `folder` as a JPEG; its path.
std::string write_badge_photo(const TempFolder& folder, const BadgePhoto& photo);

// Why the real recognition cannot run here (its models or the font are missing), or none.
std::optional<std::string> real_ocr_missing();

// The bridge's answer to loading the real models: 0 on success.
Bytes load_real_ocr();

}  // namespace engine::testing
