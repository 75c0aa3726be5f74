#include "optimal_group_photo/compose/donor_photos.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "optimal_group_photo/fuse_replace_roi.h"
#include "support/image_fixtures.h"

namespace engine {
namespace {

class DonorPhotosTest : public ::testing::Test {
 protected:
  // A grey photo of that level, lossless enough that its first byte reads back as written.
  std::string write_grey(const std::string& name, uint8_t level) const {
    return folder_.write(name, testing::encode_jpeg(testing::solid_rgb8(16, 16, level, level, level), 0, 100));
  }
  static uint8_t first_byte(const std::expected<std::shared_ptr<const Rgb8Image>, EngineError>& photo) {
    return (*photo)->pixels.at(0);
  }

  testing::TempFolder folder_;
  DonorPhotos donors_;
};

TEST_F(DonorPhotosTest, AnAdoptedPhotoStandsInForItsFile) {
  const Rgb8Image base = testing::solid_rgb8(4, 4, 1, 2, 3);
  donors_.adopt("/no/such/base.jpg", base);
  const auto photo = donors_.open("/no/such/base.jpg");
  ASSERT_TRUE(photo) << photo.error().message;
  EXPECT_EQ(photo->get(), &base);
}

TEST_F(DonorPhotosTest, AnUnreadableFileGivesTheDecodersError) {
  const std::string missing = (folder_.path() / "missing.jpg").string();
  const auto photo = donors_.open(missing);
  ASSERT_FALSE(photo);
  EXPECT_EQ(photo.error().message, open_fusion_photo(missing).error().message);
}

TEST_F(DonorPhotosTest, TheLastPhotoStaysUntilAnotherIsDecoded) {
  const std::string a = write_grey("a.jpg", 40);
  const std::string b = write_grey("b.jpg", 200);
  ASSERT_EQ(first_byte(donors_.open(a)), 40);
  write_grey("a.jpg", 120);  // not read again while the first decode is kept
  EXPECT_EQ(first_byte(donors_.open(a)), 40);
  EXPECT_EQ(first_byte(donors_.open(b)), 200);
  EXPECT_EQ(first_byte(donors_.open(a)), 120);
}

TEST_F(DonorPhotosTest, OpsHoldingOneFileAtOnceShareOneDecode) {
  const std::string a = write_grey("a.jpg", 40);
  const auto held = donors_.open(a);
  ASSERT_TRUE(held);
  ASSERT_EQ(first_byte(donors_.open(write_grey("b.jpg", 200))), 200);  // a is no longer the last photo
  std::vector<const Rgb8Image*> seen(4);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&, i] {
      const auto photo = donors_.open(a);
      seen[i] = photo ? photo->get() : nullptr;
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (const Rgb8Image* photo : seen) EXPECT_EQ(photo, held->get());
}

}  // namespace
}  // namespace engine
