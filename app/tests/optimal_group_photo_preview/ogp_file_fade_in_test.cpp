// The photo layer's file view while the next photo decodes: what stands in it between the switch and the
// new picture's arrival.
#include <QTest>
#include <gtest/gtest.h>

#include "ogp_overlay_fixture.h"
#include "optimal_group_photo/preview/ogp_file_fade_in.h"

namespace ogp_test {
namespace {

// Drives one shown view through file switches and looks at its picture both before and after the
// decode comes back. Each test brings a first picture in through showFile, which waits until
// shownKey reaches the requested key, and then calls setFile itself so that the moment in between
// can be checked. Keys are the path with a suffix after a bar: one test changes the path, the
// other only the suffix.
class OgpFileFadeInTest : public OgpRealEngineTest {
 protected:
  void SetUp() override {
    OgpRealEngineTest::SetUp();
    view.resize(400, 300);
    view.show();
  }
  void TearDown() override { settleDecodes(); }

  // Sets the file and waits until its decode has come back.
  void showFile(const QString& key, const QString& path, QSize size) {
    view.setFile(key, path, size);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownKey() == key; }, 5000)) << key.toStdString();
  }

  OgpFileFadeIn view;
};

TEST_F(OgpFileFadeInTest, AnotherPhotoNeverShowsThePreviousPictureWhileItDecodes) {
  const QString landscape = writePhoto(QStringLiteral("landscape.jpg"), kPhoto, {400, 300});
  const QString portrait = writePhoto(QStringLiteral("portrait.jpg"), kFused, {300, 400});
  showFile(landscape + QStringLiteral("|orig"), landscape, {400, 300});
  ASSERT_TRUE(closeTo(view.image().pixel(200, 150), kPhoto));

  view.resize(300, 400);
  view.setFile(portrait + QStringLiteral("|orig"), portrait, {300, 400});
  // Read straight after setFile, before the test runs the event loop again.
  EXPECT_TRUE(view.image().isNull()) << "the landscape photo stays stretched into the portrait's frame";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view.image().isNull(); }, 5000));
  EXPECT_TRUE(closeTo(view.image().pixel(150, 200), kFused));
  EXPECT_EQ(view.image().size(), QSize(300, 400));
}

TEST_F(OgpFileFadeInTest, ANewKeyOfTheSameFileKeepsItsPictureUntilTheNewOneArrives) {
  const QString fused = writePhoto(QStringLiteral("fused_1.jpg"), kFused, {400, 300});
  showFile(fused + QStringLiteral("|1"), fused, {400, 300});
  // The same file name is written again in another colour, so only the suffix, going from 1 to 2,
  // tells the view that the content is new.
  writePhoto(QStringLiteral("fused_1.jpg"), kBaked, {400, 300});

  view.setFile(fused + QStringLiteral("|2"), fused, {400, 300});
  ASSERT_FALSE(view.image().isNull()) << "the same photo blinks out while its new edit decodes";
  EXPECT_TRUE(closeTo(view.image().pixel(200, 150), kFused));
  // Waits for the key, not for a picture: the old picture is still held, so a wait for any image
  // would end at once.
  ASSERT_TRUE(QTest::qWaitFor([&] { return view.shownKey() == fused + QStringLiteral("|2"); }, 5000));
  EXPECT_TRUE(closeTo(view.image().pixel(200, 150), kBaked));
}

}  // namespace
}  // namespace ogp_test
