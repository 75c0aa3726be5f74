// The single face avatar: the gate of four, the decode budget charge, the order in which they are taken
// and given back, and the avatar itself.
#include "face_cluster/face_avatar_single.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "image/jpeg/jpeg_turbo_core.h"
#include "support/jpeg_test_images.h"
#include "support/raw_fixtures.h"

namespace engine {
namespace {

// Counts the times a gate or budget starts to wait, and lets a test wait for the next one.
class WaitProbe {
 public:
  // The function keeps a pointer to the probe, so the probe must outlive the gate or budget that
  // holds it. The tests declare it first, which means it is destroyed last.
  std::function<void()> hook() {
    return [this] {
      const std::lock_guard lock(mutex_);
      ++waits_;
      changed_.notify_all();
    };
  }
  // Counts waits since the probe was made, not since this call, so a wait that began earlier is
  // not missed.
  void wait_for(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return waits_ >= count; });
  }
  int waits() const {
    const std::lock_guard lock(mutex_);
    return waits_;
  }

 private:
  // Mutable so that the const waits() can lock it; the hook runs on the waiting thread while the
  // test reads from its own.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  int waits_ = 0;
};

TEST(SingleAvatarGate, AdmitsFourAndTheFifthWaitsForOneToLeave) {
  WaitProbe probe;
  SingleAvatarGate gate(kSingleAvatarLimit, probe.hook());
  // All four places are taken from one thread: the gate counts entries, not threads.
  for (int i = 0; i < 4; ++i) gate.enter();
  EXPECT_EQ(probe.waits(), 0);

  std::atomic<bool> fifth_inside = false;
  std::jthread fifth([&] {
    gate.enter();
    fifth_inside = true;
  });
  // Returns once the fifth caller is known to be waiting, which gives the next check its meaning;
  // without it the thread might simply not have started.
  probe.wait_for(1);
  EXPECT_FALSE(fifth_inside);
  EXPECT_EQ(gate.in_progress(), 4u);

  gate.leave();
  fifth.join();
  EXPECT_TRUE(fifth_inside);
  // Still four: the place that was given back has gone to the fifth caller.
  EXPECT_EQ(gate.in_progress(), 4u);

  // Six leaves for four entries, two more than there is anything to give back.
  for (int i = 0; i < 6; ++i) gate.leave();
  EXPECT_EQ(gate.in_progress(), 0u);  // never below zero
}

class SingleAvatarTest : public ::testing::Test {
 protected:
  // A photo with orientation 1 gets no EXIF block; any other value changes how the photo is shown,
  // not the pixels stored in it.
  std::string photo(const std::string& name, const Rgb8Image& image, uint16_t orientation = 1) const {
    auto bytes = testing::tj_encode(image, kSubsamp444, 95);
    if (orientation != 1) bytes = testing::with_exif_orientation(bytes, orientation);
    const std::string path = dir_.path(name);
    testing::write_bytes(path, bytes);
    return path;
  }

  static FaceAvatarRequest request(const std::string& path, float x, float y, float width, float height) {
    FaceAvatarRequest r;
    r.image_path = path;
    r.x = x;
    r.y = y;
    r.width = width;
    r.height = height;
    return r;
  }

  testing::ScratchDir dir_;
};

TEST_F(SingleAvatarTest, CutsInDisplayedCoordinatesOfAnUprightPhoto) {
  // Stored 400 × 300 with its left half red; orientation 6 shows 300 × 400 with the red half on top.
  const std::string path = photo("turned.jpg", testing::halves_image(400, 300, {220, 30, 30}, {30, 30, 220}), 6);
  SingleAvatarGate gate;
  DecodeBudget budget;
  // On the 300 × 400 upright photo the colours meet at y = 200. The boxes have their middles at 60
  // + 24 = 84 in the red and 280 + 24 = 304 in the blue; read as stored coordinates, they would
  // not separate the colours this way.
  for (const auto& [y, colour] :
       {std::pair{60.0f, testing::Rgb{220, 30, 30}}, std::pair{280.0f, testing::Rgb{30, 30, 220}}}) {
    const auto jpeg = cut_single_face_avatar(request(path, 130, y, 40, 48), gate, budget);
    ASSERT_TRUE(jpeg) << jpeg.error().text();
    const auto avatar = testing::tj_decode(*jpeg);
    EXPECT_EQ(avatar.width, 256u);
    EXPECT_EQ(avatar.height, 256u);
    EXPECT_TRUE(testing::near_colour(testing::pixel_at(avatar, 128, 128), colour, 16)) << y;
  }
  EXPECT_EQ(gate.in_progress(), 0u);
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST_F(SingleAvatarTest, BooksOneUnitPerPixelAndWaitsWhenItDoesNotFit) {
  const std::string path = photo("small.jpg", testing::gradient_image(64, 48));  // charge 3072
  WaitProbe probe;
  DecodeBudget budget(10'000, probe.hook());
  SingleAvatarGate gate;

  // Leaves exactly 3072 units, the charge of 64 × 48 pixels, so the call fits without waiting. A
  // single unit more in the charge would make it wait.
  budget.acquire(10'000 - 3072);
  ASSERT_TRUE(cut_single_face_avatar(request(path, 20, 10, 20, 24), gate, budget));
  EXPECT_EQ(probe.waits(), 0);
  EXPECT_EQ(budget.in_use(), 10'000u - 3072);

  // Now 3071 units are free, one too few, and the same request has to wait.
  budget.acquire(1);
  std::expected<std::vector<uint8_t>, EngineError> late;
  std::jthread call([&] { late = cut_single_face_avatar(request(path, 20, 10, 20, 24), gate, budget); });
  // The unit is given back only after the wait has begun; otherwise the call might pass without
  // having waited.
  probe.wait_for(1);
  budget.release(1);
  call.join();
  ASSERT_TRUE(late) << late.error().text();
  // What remains is the test's own booking of 6928, so the call returned all it had taken.
  EXPECT_EQ(budget.in_use(), 10'000u - 3072);
}

TEST_F(SingleAvatarTest, TheGateComesBeforeTheBudget) {
  const std::string path = photo("small.jpg", testing::gradient_image(64, 48));
  WaitProbe gate_probe;
  SingleAvatarGate gate(kSingleAvatarLimit, gate_probe.hook());
  DecodeBudget budget;
  // Fills the gate so that the next call has to stop there, while the budget has plenty of room.
  for (int i = 0; i < 4; ++i) gate.enter();

  std::expected<std::vector<uint8_t>, EngineError> fifth;
  std::jthread call([&] { fifth = cut_single_face_avatar(request(path, 20, 10, 20, 24), gate, budget); });
  gate_probe.wait_for(1);
  // A call that booked first would hold units while standing at the gate and keep them from
  // callers that could use them.
  EXPECT_EQ(budget.in_use(), 0u) << "booked before it was let through the gate";
  gate.leave();
  call.join();
  ASSERT_TRUE(fifth) << fifth.error().text();
  // Four entries, one leave, and the fifth call has come and gone, which leaves three.
  EXPECT_EQ(gate.in_progress(), 3u);
  EXPECT_EQ(budget.in_use(), 0u);
}

TEST_F(SingleAvatarTest, EveryWayOutGivesBackGateAndBudget) {
  const std::string good = photo("small.jpg", testing::gradient_image(64, 48));
  const std::string lossless = dir_.path("lossless.jpg");
  testing::write_bytes(lossless, testing::lossless_jpeg_header(64, 48));
  SingleAvatarGate gate;
  DecodeBudget budget;
  struct Case {
    FaceAvatarRequest request;
    std::string error;  // empty: any error text
  };
  // The requests fail at different steps: the first only when the square is cut, after its photo
  // was decoded, the others because their file is missing or cannot be decoded. Gate and budget
  // are shared by all cases, so anything kept by one shows up at once.
  for (const Case& c :
       {Case{request(good, 0, 0, 0, 0), "无效的人脸边界框"}, Case{request(lossless, 20, 10, 20, 24), ""},
        Case{request(dir_.path("missing.jpg"), 20, 10, 20, 24), ""},
        Case{request(dir_.file("text.jpg", "no image"), 20, 10, 20, 24), ""}}) {
    const auto jpeg = cut_single_face_avatar(c.request, gate, budget);
    ASSERT_FALSE(jpeg) << c.request.image_path;
    // Only the message for the empty box is fixed; the others depend on which reader refuses the
    // file.
    if (!c.error.empty()) {
      EXPECT_EQ(jpeg.error().text(), c.error);
    }
    EXPECT_EQ(gate.in_progress(), 0u) << c.request.image_path;
    EXPECT_EQ(budget.in_use(), 0u) << c.request.image_path;
  }
}

TEST_F(SingleAvatarTest, CutShortPhotosNeverHoldGateOrBudget) {
  const std::string whole = photo("whole.jpg", testing::noise_image(96, 64, 3));
  const auto bytes = testing::file_bytes(whole);
  SingleAvatarGate gate;
  DecodeBudget budget;
  // Tries prefixes from 0 bytes upwards in steps of a ninth of the file and never the whole file.
  // The photo must have at least nine bytes, or the step would be 0 and the loop would not end.
  for (size_t length = 0; length < bytes.size(); length += bytes.size() / 9) {
    const std::string path = dir_.path("cut.jpg");
    testing::write_bytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(length)));
    const auto jpeg = cut_single_face_avatar(request(path, 30, 10, 30, 36), gate, budget);
    // A shortened JPEG may still decode in part, so success and failure are both accepted; an
    // avatar that does come back must have the full size.
    if (jpeg) {
      EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{256, 256})) << length;
    }
    EXPECT_EQ(gate.in_progress(), 0u) << length;
    EXPECT_EQ(budget.in_use(), 0u) << length;
  }
}

TEST_F(SingleAvatarTest, CameraRawIsDevelopedForTheAvatar) {
  const std::string path = dir_.dng("shot.dng", testing::DngSpec{.width = 64, .height = 48});
  SingleAvatarGate gate;
  DecodeBudget budget;
  FaceAvatarRequest r = request(path, 20, 10, 20, 24);
  // Asks for 64 instead of the default 256, so the result also shows that the requested size holds
  // for camera raw.
  r.output_size = 64;
  const auto jpeg = cut_single_face_avatar(r, gate, budget);
  ASSERT_TRUE(jpeg) << jpeg.error().text();
  EXPECT_EQ(testing::jpeg_size(*jpeg), (testing::JpegSize{64, 64}));
}

}  // namespace
}  // namespace engine
