// The export of the detail controller on a real database with an engine double: scopes, output names that
// never overwrite each other or a source, the unedited byte copy and re-encoding, the progress counter, the
// strokes of a material pack, the default folder and the failures that end a job.
#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/controller/ogp_export_failure_text.h"
#include "service/native/ai_engine_error.h"

namespace ogp_import_test {
namespace {

const QByteArray kJpegBytes = QByteArray("\xFF\xD8\xFF", 3) + " source";

class DetailExportTest : public DetailFaceEditTest {
 protected:
  QString out(const QString& name = QStringLiteral("out")) const { return projectsRoot() + u'/' + name; }
  std::optional<QString> exportAll(OgpExportFormat format, const QString& folder, QStringList* texts = nullptr) {
    OgpProgressCallback progress;
    if (texts) progress = [texts](double, const QString& text) { texts->append(text); };
    return await(controller->runExportJob(folder, PrExportScope::all, format, 95, 0, {}, progress));
  }
  static QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Four faces of photo 0 replaced by faces of photo 1.
  void replaceFourFaces(const std::vector<std::int64_t>& ids) {
    OgpReplacementRepository replacements(database(), clock());
    for (int i = 0; i < 4; ++i) {
      const std::int64_t target = addMarkedFace(ids[0]);
      const std::int64_t donor = addMarkedFace(ids[1]);
      await(replacements.upsert(projectId, target, std::nullopt, donor, OgpReplacementWeights{}, i + 1));
    }
  }
};

TEST_F(DetailExportTest, AnEmptyScopeReturnsNoneWithoutMakingTheFolder) {
  addPhotos(2, true);
  open();
  EXPECT_TRUE(controller->exportScopeIsEmpty(PrExportScope::edited, {}));
  EXPECT_FALSE(controller->exportScopeIsEmpty(PrExportScope::unedited, {}));
  EXPECT_EQ(await(controller->runExportJob(out(), PrExportScope::edited, OgpExportFormat::jpg, 95, 0, {}, {})),
            std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(out()));
}

TEST_F(DetailExportTest, ScopesTakePhotosInListOrderAndTheSelectionHoldsThePreviewedPhoto) {
  const std::vector<std::int64_t> ids = addPhotos(4, true);
  OgpReplacementRepository replacements(database(), clock());
  await(replacements.upsert(projectId, addFace(ids[2]), std::nullopt, addFace(ids[0]), OgpReplacementWeights{}, 1));
  open();
  tap(3);
  tap(1, Qt::ControlModifier);
  EXPECT_EQ(controller->exportSelectedImageIds(), (std::set<std::int64_t>{ids[1], ids[3]}));
  EXPECT_EQ(controller->indicesForExportScope(PrExportScope::all, {}), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(controller->indicesForExportScope(PrExportScope::selected, {ids[3], ids[0]}), (std::vector<int>{0, 3}));
  EXPECT_EQ(controller->indicesForExportScope(PrExportScope::edited, {}), (std::vector<int>{2}));
  EXPECT_EQ(controller->indicesForExportScope(PrExportScope::unedited, {}), (std::vector<int>{0, 1, 3}));
}

TEST_F(DetailExportTest, OutputsNeverOverwriteEachOtherNorASourceAndAnUneditedJpegIsAByteCopy) {
  const QString first = projectFolder + QStringLiteral("/a/a.jpg");
  const QString second = projectFolder + QStringLiteral("/b/a.jpg");
  writeFile(first, kJpegBytes + "1");
  writeFile(second, kJpegBytes + "2");
  addPhoto(projectId, first);
  addPhoto(projectId, second);
  open();

  EXPECT_EQ(exportAll(OgpExportFormat::jpg, out()), out() + QStringLiteral("/a.jpg"));
  EXPECT_EQ(read(out() + QStringLiteral("/a.jpg")), kJpegBytes + "1");
  EXPECT_EQ(read(out() + QStringLiteral("/a_2.jpg")), kJpegBytes + "2");

  // Into the first photo's own folder: its file is a source, so both outputs are numbered.
  const QString into = projectFolder + QStringLiteral("/a");
  EXPECT_EQ(exportAll(OgpExportFormat::jpg, into), into + QStringLiteral("/a_2.jpg"));
  EXPECT_EQ(read(first), kJpegBytes + "1");
  EXPECT_EQ(read(into + QStringLiteral("/a_3.jpg")), kJpegBytes + "2");
  EXPECT_TRUE(detailEngine.resizes.empty());
}

// A folder reached through a link to the photos' own folder is that folder: its photo is still a source.
TEST_F(DetailExportTest, AnExportFolderLinkedToThePhotosFolderStillSparesTheSource) {
  const QString source = projectFolder + QStringLiteral("/a/a.jpg");
  writeFile(source, kJpegBytes + "1");
  addPhoto(projectId, source);
  open();
  const QString link = out(QStringLiteral("link"));
  ASSERT_TRUE(QFile::link(projectFolder + QStringLiteral("/a"), link));

  EXPECT_EQ(exportAll(OgpExportFormat::jpg, link), link + QStringLiteral("/a_2.jpg"));
  EXPECT_EQ(read(source), kJpegBytes + "1");
  EXPECT_EQ(read(projectFolder + QStringLiteral("/a/a_2.jpg")), kJpegBytes + "1");
}

TEST_F(DetailExportTest, AnUneditedBaseThatIsNoJpegIsEncodedAtItsOwnLongSideWithItsExif) {
  const QString png = projectFolder + QStringLiteral("/p.png");
  writeFile(png, "\x89PNG not a jpeg");
  addPhoto(projectId, png);
  detailEngine.dimensions[QStringLiteral("p.png")] = {1200, 900};
  open();
  EXPECT_EQ(exportAll(OgpExportFormat::jpg, out()), out() + QStringLiteral("/p.jpg"));
  ASSERT_EQ(detailEngine.resizes.size(), 1u);
  EXPECT_EQ(detailEngine.resizes[0], (std::pair<QString, std::uint32_t>{QStringLiteral("p.png"), 1200}));
  EXPECT_EQ(read(out() + QStringLiteral("/p.jpg")), QByteArray("\xFF\xD8\xFF", 3) + " resized");
  EXPECT_EQ(detailEngine.exifCopies, QStringList{QStringLiteral("p.png>p.jpg")});
}

TEST_F(DetailExportTest, TheProgressCounterOfFourReplacementsReadsZeroOneAndFour) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  replaceFourFaces(ids);
  open();
  QStringList texts;
  ASSERT_TRUE(await(controller->runExportJob(out(), PrExportScope::selected, OgpExportFormat::jpg, 95, 0, {ids[0]},
                                             [&texts](double, const QString& text) { texts.append(text); })));
  const QString prefix = QStringLiteral("正在导出第1/1张：已替换");
  EXPECT_EQ(texts, (QStringList{prefix + "0/4个人脸", prefix + "0/4个人脸", prefix + "0/4个人脸", prefix + "1/4个人脸",
                                prefix + "3/4个人脸", prefix + "4/4个人脸", prefix + "4/4个人脸"}));
  EXPECT_EQ(detailEngine.lastOps.size(), 4u);
  for (const auto& [m, f, expected] : std::vector<std::tuple<int, double, int>>{
           {0, 0.5, 0}, {4, 0.02, 0}, {4, 0.021, 1}, {4, 0.929, 4}, {4, 0.93, 4}, {4, 1.5, 4}, {4, -1, 0}}) {
    EXPECT_EQ(ogpExportReplacedFaceCount(m, f), expected) << m << " at " << f;
  }
}

TEST_F(DetailExportTest, ACompositionThatWroteNoFileFailsTheJobAndLaterPhotosAreNotExported) {
  const std::vector<std::int64_t> ids = addPhotos(3, true);
  replaceFourFaces(ids);
  detailEngine.composedJpeg.reset();
  open();
  EXPECT_THROW(exportAll(OgpExportFormat::jpg, out()), std::runtime_error);
  EXPECT_EQ(detailEngine.composedOutputs, QStringList{out() + QStringLiteral("/p0.jpg")});
  EXPECT_FALSE(QFileInfo::exists(out() + QStringLiteral("/p1.jpg")));
}

// Among several photos, the one that stops the export is named with its reason, and so is what was written.
TEST_F(DetailExportTest, AStoppedExportNamesThePhotoItsReasonAndWhatWasWritten) {
  const std::vector<std::int64_t> ids = addPhotos(3, true);
  replaceFourFaces(ids);  // photo 0 is composed, the others are copied
  detailEngine.composedJpeg.reset();
  open();
  try {
    exportAll(OgpExportFormat::jpg, out());
    ADD_FAILURE() << "the composition wrote nothing: the job must fail";
  } catch (const std::exception& error) {
    const QString text = QString::fromUtf8(error.what());
    EXPECT_TRUE(text.startsWith(QStringLiteral("照片「p0.jpg」未能导出（"))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("）。已导出 0 张，共 3 张"))) << text.toStdString();
  }
  EXPECT_EQ(ogpExportStoppedText(QStringLiteral("说明.jpg"), QStringLiteral("照片无法读取"), 3, 4),
            QStringLiteral("照片「说明.jpg」未能导出（照片无法读取）。已导出 3 张，共 4 张"));
}

TEST_F(DetailExportTest, StrokesAreDrawnIntoTheJpegAndIntoTheMaterialPacksBaseImageOnly) {
  const QString path = projectFolder + QStringLiteral("/s.jpg");
  writeFile(path, kJpegBytes);
  const std::int64_t id = addPhoto(projectId, path);
  ASSERT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, id), {ogpDetailTestStroke(1)}));
  open();
  ASSERT_TRUE(controller->imageIsEdited(id));
  exportAll(OgpExportFormat::jpg, out());
  EXPECT_EQ(read(out() + QStringLiteral("/s.jpg")), kJpegBytes + " strokes:1");
  EXPECT_EQ(read(path), kJpegBytes) << "the source is never drawn on";

  detailEngine.strokedFiles.clear();
  EXPECT_EQ(exportAll(OgpExportFormat::materialPack, out()), out() + QStringLiteral("/s"));
  EXPECT_EQ(detailEngine.strokedFiles, QStringList{QStringLiteral("底图.jpg")});
  EXPECT_EQ(read(out() + QStringLiteral("/s/底图.jpg")), QByteArray("base strokes:1"));
  EXPECT_EQ(read(out() + QStringLiteral("/s/face_1.png")), QByteArray("face"));
}

TEST_F(DetailExportTest, PsdLayersAreNamedAfterTheirPersonsAndTheErrorMarkersTextReachesTheCaller) {
  const std::vector<std::int64_t> ids = addPhotos(2, true);
  const std::int64_t named = addCluster(projectId, false, QStringLiteral("  小王 "));
  const std::int64_t blank = addCluster(projectId, false, QStringLiteral(" "));
  OgpReplacementRepository replacements(database(), clock());
  await(replacements.upsert(projectId, addMarkedFace(ids[0], named), std::nullopt, addMarkedFace(ids[1]), {}, 1));
  await(replacements.upsert(projectId, addMarkedFace(ids[0], blank), std::nullopt, addMarkedFace(ids[1]), {}, 2));
  open();
  ASSERT_EQ(await(controller->runExportJob(out(), PrExportScope::selected, OgpExportFormat::psd, 95, 0, {ids[0]}, {})),
            out() + QStringLiteral("/p0.psd"));
  ASSERT_EQ(detailEngine.psdLayerNames.size(), 1u);
  EXPECT_EQ(detailEngine.psdLayerNames[0], (std::vector<std::string>{"小王", "人物2"}));

  detailEngine.psdResult = "__vx_ogp_export_error__\n图层写入失败";
  try {
    await(controller->runExportJob(out(), PrExportScope::selected, OgpExportFormat::psd, 95, 0, {ids[0]}, {}));
    ADD_FAILURE() << "the marked result must fail the job";
  } catch (const std::exception& e) {
    EXPECT_EQ(aiEngineErrorText(e), QStringLiteral("图层写入失败")) << "the text after the marker is what the user reads";
  }
}

TEST_F(DetailExportTest, TheDefaultFolderHoldsMostPhotosTheFirstOnATieAndNoneOnceItIsGone) {
  QStringList paths;
  for (const char* relative : {"x/1.jpg", "y/2.jpg", "y/3.jpg", "x/4.jpg"}) {
    paths << projectFolder + u'/' + QString::fromLatin1(relative);
    writeFile(paths.back(), kJpegBytes);
  }
  std::set<std::int64_t> ids;
  for (const QString& path : paths) ids.insert(addPhoto(projectId, path));
  open();
  EXPECT_EQ(controller->defaultExportDirectoryForImageIds(ids), projectFolder + QStringLiteral("/x"));
  EXPECT_EQ(controller->defaultExportDirectoryForImageIds({}), std::nullopt);
  ASSERT_TRUE(QDir(projectFolder + QStringLiteral("/x")).removeRecursively());
  EXPECT_EQ(controller->defaultExportDirectoryForImageIds(ids), std::nullopt);
}

}  // namespace
}  // namespace ogp_import_test
