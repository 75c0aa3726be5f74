// The pick fixture for screens: its controller evicts from, and the screens decode through, one image cache.
#pragma once

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo_controller/pp_pick_fixture.h"

namespace pp_test {

class PpCachedPickFixture : public PpPickFixture {
 protected:
  void SetUp() override {
    PpPickFixture::SetUp();
    imageCache = &images;
  }

  DecodedImageCache images;
};

}  // namespace pp_test
