// A roster single photo's tile: which face and photo its avatar shows, the ring under the pointer, and the
// name edited in place through the window (selected on a click, submitted once by Enter or leaving, trimmed,
// an emptied name coming back, rebuilds replacing the text only while not editing).
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <memory>

#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/page/detail/editable_gpr_id_name_widget.h"
#include "group_photo_roster/page/detail/gpr_roster_id_avatar.h"
#include "support/project_pane_probe.h"
#include "widgets/widget_fixture.h"

namespace gpr_tile_test {
namespace {

using test_support::clickThroughWindow;

// A roster photo with only the fields the cases share. The size and the avatar box stay unset, so
// each case decides which of them exist.
GprIdImage photo(std::int64_t id, QString storedPath) {
  GprIdImage image;
  image.id = id;
  image.projectId = 7;
  image.storedPath = std::move(storedPath);
  return image;
}

// A detected face tied to a roster photo through idImageId, with a fixed box of 40 × 50 at (100,
// 120) and no landmarks, so the expected values below can be read off here.
GprGroupFace boundFace(std::int64_t id, std::int64_t idImage) {
  GprGroupFace face;
  face.id = id;
  face.x = 100;
  face.y = 120;
  face.width = 40;
  face.height = 50;
  face.confidence = 0.9;
  face.idImageId = idImage;
  return face;
}

// The avatar's source depends on the stored path. A photo cut from the group is shown as its bound
// face on the group photo, and needs both that face and that photo; another photo uses its own
// file and, failing a usable box, its full size.
TEST(GprRosterIdAvatarFace, PhotosCutFromTheGroupShowTheirBoundFaceAndOthersTheirOwnBox) {
  const GprGroupImage group{.id = 3, .storedPath = "/p/group.jpg", .width = 4000, .height = 3000, .createdAt = 0};
  GprGroupFace withLandmarks = boundFace(21, 1);
  GprFaceLandmark marks;
  // Point i becomes (10i, 10i + 1), so no two coordinates are equal and a swapped point or axis
  // would show. The right eye is point 1, so its x is 10; the right mouth corner is point 4, so
  // its y is 41.
  for (std::size_t i = 0; i < marks.points.size(); ++i) marks.points[i] = {double(10 * i), double(10 * i + 1)};
  withLandmarks.landmarkBlob = gprEncodeLandmarkBlob(marks);

  // A photo cut from the group (by name, or with no stored file) shows its bound face on the group photo.
  for (const QString& cut : {QStringLiteral("/p/id/from_group_face_21.jpg"), QString()}) {
    // Face 20 comes first in the list but belongs to photo 9, so the match has to go by idImageId
    // and not by position.
    const std::optional<FaceModel> face = gprRosterIdAvatarFace(photo(1, cut), {boundFace(20, 9), withLandmarks}, group);
    ASSERT_TRUE(face.has_value()) << cut.toStdString();
    EXPECT_EQ(face->id, 21);
    EXPECT_EQ(face->image->path, QStringLiteral("/p/group.jpg"));
    EXPECT_EQ(face->image->id, 3);
    EXPECT_EQ(face->image->projectId, 7);
    EXPECT_EQ(face->image->width, 4000);
    EXPECT_EQ(face->x, 100);
    EXPECT_EQ(face->height, 50);
    EXPECT_EQ(face->landmarks.rightEyeX(), 10);
    EXPECT_EQ(face->landmarks.rightMouthY(), 41);
  }
  EXPECT_FALSE(gprRosterIdAvatarFace(photo(1, QString()), {boundFace(20, 9)}, group)) << "its face is gone";
  EXPECT_FALSE(gprRosterIdAvatarFace(photo(1, QString()), {withLandmarks}, std::nullopt)) << "no group photo";
  EXPECT_FALSE(gprRosterIdAvatarFace(photo(1, QString()), {boundFace(21, 1)}, group)->landmarks.leftEyeX())
      << "no landmark blob: none";

  struct Case {
    const char* name;
    std::optional<double> ax, ay, aw, ah;
    std::optional<std::int64_t> width, height;
    std::optional<QRectF> box;
  };
  // A missing corner counts as 0, while a width of 0 makes the box useless and the whole 400 × 600
  // photo is taken instead. In the last row the height is missing, and a width alone gives no face
  // at all.
  const Case cases[] = {
      {"its avatar box", 5, 6, 70, 80, 400, 600, QRectF(5, 6, 70, 80)},
      {"a box without its corner", std::nullopt, std::nullopt, 70, 80, std::nullopt, std::nullopt, QRectF(0, 0, 70, 80)},
      {"no box: the whole photo", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 400, 600, QRectF(0, 0, 400, 600)},
      {"an empty box: the whole photo", 5, 6, 0, 80, 400, 600, QRectF(0, 0, 400, 600)},
      {"no box and no size", std::nullopt, std::nullopt, std::nullopt, std::nullopt, 400, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    GprIdImage own = photo(5, QStringLiteral("/p/id/anna.jpg"));
    own.avatarX = c.ax;
    own.avatarY = c.ay;
    own.avatarW = c.aw;
    own.avatarH = c.ah;
    own.width = c.width;
    own.height = c.height;
    // Face 21 is bound to this photo too, yet must be ignored: anna.jpg is not a cut from the
    // group, so its own box decides.
    const std::optional<FaceModel> face = gprRosterIdAvatarFace(own, {boundFace(21, 5)}, group);
    ASSERT_EQ(face.has_value(), c.box.has_value()) << c.name;
    // A case that expects no face ends here, since the checks below read the face's fields.
    if (!face) continue;
    EXPECT_EQ(QRectF(face->x, face->y, face->width, face->height), *c.box) << c.name;
    EXPECT_EQ(face->id, 5) << c.name << ": the photo's own id as the face";
    EXPECT_EQ(face->image->path, QStringLiteral("/p/id/anna.jpg")) << c.name;
  }
}

class GprTileTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    // A dark, even background gives the light ring something to stand out from when its brightness
    // is measured.
    window->setStyleSheet(QStringLiteral("background: #1c1c1c;"));
  }
};

TEST_F(GprTileTest, TheRingShowsOnlyWhileThePointerIsOverTheAvatar) {
  auto* avatar = new GprRosterIdAvatar(std::nullopt, window.get());
  avatar->move(100, 100);
  avatar->show();
  settle();
  EXPECT_EQ(avatar->avatar(), nullptr) << "nothing to show: the placeholder";
  // Reads one pixel just below the avatar's top edge from a picture of the whole window, so it
  // sees what is really painted there. Lightness runs from 0 to 255, and the limits of 60 and 10
  // below are steps on that scale.
  const auto ringLightness = [this, avatar] {
    return window->grab().toImage().pixelColor(avatar->mapTo(window.get(), QPoint(40, 1))).lightness();
  };
  const int away = ringLightness();
  QTest::mouseMove(window->windowHandle(), avatar->mapTo(window.get(), QPoint(40, 40)));
  EXPECT_TRUE(avatar->hovered());
  EXPECT_GT(ringLightness(), away + 60) << "the light ring on the avatar's edge";
  // (10, 10) is well outside the avatar, which starts at (100, 100), so the ring has to fade back
  // to about its first value.
  QTest::mouseMove(window->windowHandle(), QPoint(10, 10));
  EXPECT_FALSE(avatar->hovered());
  EXPECT_LT(ringLightness(), away + 10);
}

TEST_F(GprTileTest, TheNameEditsInPlaceAndSubmitsOnceTrimmed) {
  std::vector<std::pair<std::int64_t, std::optional<QString>>> submitted;
  auto* name = new EditableGprIdNameWidget(
      12, QStringLiteral("王小明"), [&](std::int64_t id, std::optional<QString> text) { submitted.emplace_back(id, text); }, 11, 22,
      window.get());
  name->setGeometry(100, 100, 72, 22);
  // A second field that can take the focus, so that clicking it makes the name lose its own.
  auto* elsewhere = new QLineEdit(window.get());
  elsewhere->setGeometry(300, 100, 100, 22);
  name->show();
  elsewhere->show();
  settle();
  ASSERT_FALSE(name->editing());

  clickThroughWindow(name);
  ASSERT_TRUE(name->editing());
  // The focus and the selection may come only after the click returns. Typing before the selection
  // is there would add to the old name instead of replacing it.
  ASSERT_TRUE(test_support::settleUntil([name] { return name->field()->hasFocus() && name->field()->hasSelectedText(); }));
  EXPECT_EQ(name->field()->selectedText(), QStringLiteral("王小明")) << "the whole name selected";
  test_support::typeThroughWindow(window.get(), QStringLiteral("  李雷 "));
  QTest::keyClick(window->windowHandle(), Qt::Key_Return);
  clickThroughWindow(elsewhere);  // the focus leaves after Enter
  ASSERT_EQ(submitted.size(), 1u) << "Enter and leaving: one submission";
  EXPECT_EQ(submitted[0].first, 12);
  EXPECT_EQ(submitted[0].second, std::optional<QString>(QStringLiteral("李雷")));
  EXPECT_FALSE(name->editing());

  clickThroughWindow(name);
  ASSERT_TRUE(test_support::settleUntil([name] { return name->field()->hasSelectedText(); }));
  // The whole name is selected, so a single Backspace empties the field.
  QTest::keyClick(window->windowHandle(), Qt::Key_Backspace);
  clickThroughWindow(elsewhere);  // leaving submits too
  ASSERT_EQ(submitted.size(), 2u);
  EXPECT_EQ(submitted[1].second, std::nullopt) << "an emptied name submits none";
  EXPECT_EQ(name->text(), QStringLiteral("王小明")) << "and the name comes back";

  // Shows the name handed in from outside, which becomes the text that the next edit starts from.
  name->setName(12, QStringLiteral("韩梅梅"));
  EXPECT_EQ(name->text(), QStringLiteral("韩梅梅")) << "a rebuild while not editing";
  clickThroughWindow(name);
  // The new name arrives in the middle of an edit and must not replace what the user has in the
  // field.
  name->setName(12, QStringLiteral("张伟"));
  EXPECT_EQ(name->text(), QStringLiteral("韩梅梅")) << "a rebuild while editing leaves the text";
  // Leaving submits the field's text even though nothing was typed, so the callback receives 韩梅梅,
  // not the 张伟 that arrived during the edit. Whoever handles it has to expect unchanged names.
  clickThroughWindow(elsewhere);
  ASSERT_EQ(submitted.size(), 3u);
  EXPECT_EQ(submitted[2].second, std::optional<QString>(QStringLiteral("韩梅梅"))) << "leaving unchanged submits it";
}

}  // namespace
}  // namespace gpr_tile_test
