// Baking on the detail controller with an engine double: what a bake renders and keeps, what it discards,
// and a failed re-detection that leaves the photo, its edits and its earlier baked image as they were.
#include "ogp_detail_controller_fixture.h"

namespace ogp_import_test {
namespace {

// Runs bakes through the detail controller and judges them by what they leave behind: files in the
// project folder, table rows and the calls the engine doubles recorded. Each test stores its
// photos and edits first, then opens the controller and bakes. The doubles write recognisable
// bytes, so the content of the baked file tells which base was used and whether strokes or a
// composition went into it. A test that changes stored edits after opening has to call initData()
// before the next bake.
const QByteArray kJpeg = QByteArray("\xFF\xD8\xFF", 3) + " photo";

class DetailBakeTest : public DetailFaceEditTest {
 protected:
  std::int64_t addJpegPhoto(const QString& name) {
    const QString path = projectFolder + u'/' + name;
    writeFile(path, kJpeg);
    return addPhoto(projectId, path);
  }
  // Writes the stroke file directly, without the controller knowing, so it belongs before open().
  // A failed assertion here ends only this helper, not the test that called it.
  void giveStrokes(std::int64_t imageId) {
    ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, imageId), {ogpDetailTestStroke(1)}));
  }
  // A missing file reads as empty, the same as an empty one, so checks that a file is gone use
  // QFileInfo::exists instead.
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString baked(std::int64_t imageId) const { return ogpBakedImagePath(projectFolder, imageId); }
  // The re-detection on the baked file finds one face.
  void detectionFindsAFace(std::int64_t imageId) { engineAnswers({baked(imageId)}, 1); }
  bool barShown(const QString& title, const QString& text) const {
    return std::ranges::any_of(view.bars, [&](const InfoBarOptions& bar) { return bar.title == title && bar.content == text; });
  }
};

TEST_F(DetailBakeTest, APhotoWithoutEditsIsNotBaked) {
  const std::int64_t id = addJpegPhoto(QStringLiteral("a.jpg"));
  open();
  await(controller->bakeImageForImage(id));
  EXPECT_FALSE(QFileInfo::exists(baked(id)));
  EXPECT_TRUE(view.bars.empty());
  // A re-detection would appear here as an import call, so the bake stopped before reaching that
  // step.
  EXPECT_TRUE(engine.importCalls.empty());
  EXPECT_EQ(count(QStringLiteral("ogp_baked_images")), 0);
}

TEST_F(DetailBakeTest, AStrokesOnlyBakeDrawsThemAtFullQualityAndStartsThePhotoOverOnItsBakedFaces) {
  const std::int64_t id = addJpegPhoto(QStringLiteral("a.jpg"));
  addMarkedFace(id);
  giveStrokes(id);
  detectionFindsAFace(id);
  QStringList updates;
  const EventSubscription subscription =
      events.on(QStringLiteral("ogp_project_updated"), [&](const QVariant&) { updates << QStringLiteral("updated"); });
  open();
  await(controller->bakeImageForImage(id));
  await(controller->idle());

  EXPECT_TRUE(barShown(QStringLiteral("完成"), QStringLiteral("已烘焙为新的工作底图")));
  // The double appends " strokes:" and the stroke count to the file it is given, so one stroke on
  // the photo's own bytes gives "photo strokes:1"; a composition would have left "composed"
  // instead.
  EXPECT_EQ(read(baked(id)), kJpeg + " strokes:1") << "the work base with its strokes drawn in";
  EXPECT_EQ(detailEngine.strokeQualities, std::vector<std::uint32_t>{100});
  EXPECT_EQ(detailEngine.exifCopies, QStringList{QStringLiteral("a.jpg>baked_%1.jpg").arg(id)});
  EXPECT_FALSE(QFileInfo::exists(ogpRetouchStrokesPath(projectFolder, id)));
  EXPECT_FALSE(QFileInfo::exists(ogpBakedImageTempPath(projectFolder, id)));
  EXPECT_TRUE(controller->hasBakedImage(id));
  // The baked image counts as the new base and not as an edit, so with the stroke file gone the
  // photo is unedited although hasBakedImage() is true.
  EXPECT_FALSE(controller->imageIsEdited(id));
  EXPECT_FALSE(controller->isBaking());
  EXPECT_EQ(count(QStringLiteral("ogp_baked_images")), 1);
  EXPECT_EQ(count(QStringLiteral("ogp_baked_faces")), 1);
  EXPECT_EQ(detailEngine.layerCacheClears, 1);
  EXPECT_EQ(updates, QStringList{QStringLiteral("updated")});
  EXPECT_EQ(controller->workBasePathFor(controller->images()[0]), baked(id));
}

TEST_F(DetailBakeTest, ABakeDiscardsReplacementsAndRepaintsWithTheirPatchesAndARebakeOverwrites) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  const std::int64_t target = addMarkedFace(ids[0]);
  OgpReplacementRepository replacements(database(), clock());
  await(replacements.upsert(projectId, target, std::nullopt, addMarkedFace(ids[1]), OgpReplacementWeights{}, 1));
  const QString patch = projectFolder + QStringLiteral("/.ogp_preview/patch.png");
  writeFile(patch, "patch");
  addAiEdit(ids[0], 2, QStringLiteral(".ogp_preview/patch.png"));
  detectionFindsAFace(ids[0]);
  open();
  // Without loaded edits the bake would do nothing, so the test stops here if open() missed them.
  ASSERT_TRUE(controller->imageIsEdited(ids[0]));
  await(controller->bakeImageForImage(ids[0]));
  await(controller->idle());
  EXPECT_EQ(read(baked(ids[0])), QByteArray("\xFF\xD8\xFF", 3) + " composed");
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 0);
  EXPECT_EQ(count(QStringLiteral("ogp_ai_inpaint_edits")), 0);
  EXPECT_FALSE(QFileInfo::exists(patch));
  EXPECT_FALSE(QFileInfo::exists(ogpFusedPreviewPath(projectFolder, ids[0])));
  EXPECT_FALSE(controller->canUndo());

  // A second bake renders the baked image with its new strokes and replaces it.
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, ids[0]), {ogpDetailTestStroke(1)}));
  await(controller->initData());
  detectionFindsAFace(ids[0]);
  await(controller->bakeImageForImage(ids[0]));
  await(controller->idle());
  // The earlier result gains the stroke mark. Had the bake started again from p0.jpg, whose
  // content is "jpeg", the file would read "jpeg strokes:1".
  EXPECT_EQ(read(baked(ids[0])), QByteArray("\xFF\xD8\xFF", 3) + " composed strokes:1");
  EXPECT_EQ(count(QStringLiteral("ogp_baked_images")), 1);
  EXPECT_FALSE(QFileInfo::exists(baked(ids[0]) + QStringLiteral(".previous")));
}

TEST_F(DetailBakeTest, AFailedReDetectionPutsTheEarlierBakedImageBackAndKeepsEveryEdit) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  const std::int64_t bakedRow = addBakedImage(ids[0]);
  const std::int64_t original = addMarkedFace(ids[0]);
  addMarkedBakedFace(bakedRow, ids[0], original);
  writeFile(baked(ids[0]), "earlier baked");
  OgpReplacementRepository replacements(database(), clock());
  await(replacements.upsert(projectId, original, std::nullopt, addMarkedFace(ids[1]), OgpReplacementWeights{}, 1));
  giveStrokes(ids[0]);
  // Set before the bake so that its re-detection fails. The replacement and the strokes above are
  // needed too, or the bake would end early on an unedited photo.
  engine.importStreamError = "检测失败";
  open();
  await(controller->bakeImageForImage(ids[0]));
  await(controller->idle());

  // Has to be fatal, since back() on an empty container is undefined.
  ASSERT_FALSE(view.bars.empty());
  EXPECT_EQ(view.bars.back().title, QStringLiteral("烘焙失败"));
  EXPECT_EQ(read(baked(ids[0])), QByteArray("earlier baked"));
  EXPECT_FALSE(QFileInfo::exists(baked(ids[0]) + QStringLiteral(".previous")));
  EXPECT_FALSE(QFileInfo::exists(ogpBakedImageTempPath(projectFolder, ids[0])));
  EXPECT_EQ(count(QStringLiteral("ogp_face_replacements")), 1);
  EXPECT_EQ(count(QStringLiteral("ogp_baked_faces")), 1);
  EXPECT_TRUE(QFileInfo::exists(ogpRetouchStrokesPath(projectFolder, ids[0])));
  EXPECT_TRUE(controller->imageIsEdited(ids[0]));
  EXPECT_FALSE(controller->isBaking());
}

}  // namespace
}  // namespace ogp_import_test
