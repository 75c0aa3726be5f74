// Importing single photos with the engine scripted: copies named by time and place in the project's
// single-photo folder, names from file names or from recognised texts, rows with placeholder embeddings,
// then the binding to the unbound faces; a group photo without faces searched first; every way out.
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>

#include "group_photo_roster/data/gpr_blobs.h"
#include "group_photo_roster/data/gpr_id_photo_file.h"
#include "group_photo_roster_controller/gpr_detail_fixture.h"

namespace gpr_id_photo_import_test {
namespace {

using Embedding = std::vector<float>;

// The box is a square whose y is fixed at 20; tests that need another height change it afterwards.
// The face carries no embedding, since a scripted answer keeps those in a list of its own.
bridge::FaceDetection photoFace(float x, float side, float score) {
  bridge::FaceDetection face;
  face.box = {x, 20, side, side};
  face.score = score;
  return face;
}

// The place of a copy in its import: the number after the first "_" of its file name.
int importIndexOf(const QString& copyPath) {
  // completeBaseName drops the last extension, so "1700_2.jpg" gives "1700_2" and then 2. Without
  // a "_", indexOf returns -1, mid(0) keeps the whole name, and toInt turns text that is not a
  // number into 0.
  const QString name = QFileInfo(copyPath).completeBaseName();
  return name.mid(name.indexOf(u'_') + 1).toInt();
}

// The scripted engine answers from photoFaces at the moment it is asked, so a test may change that
// map after SetUp and the next import sees the change. The helpers start an import, interrupt it
// at a chosen progress line, and read back the copies, events and bindings it left.
class GprIdPhotoImportTest : public gpr_test::GprDetailControllerFixture {
 protected:
  // The two lists run in parallel: embeddings[i] belongs to faces[i], so both must have the same
  // length and order.
  struct ScriptedPhoto {
    std::vector<bridge::FaceDetection> faces;
    std::vector<Embedding> embeddings;
  };

  // The folders, the group photo and the seated faces are stored before initData, so the
  // controller finds them when it first loads the project.
  void SetUp() override {
    GprDetailControllerFixture::SetUp();
    makeFolder(folder(QStringLiteral("gpr_1")));
    makeFolder(picked());
    groupPhoto = folder(QStringLiteral("gpr_1/group_photo.jpg"));
    touch(groupPhoto);
    await(store->setGroupImage(projectId, groupPhoto, 4000, 3000));
    // Three seated faces, each with an embedding of its own.
    std::vector<GprGroupFaceInsertRow> rows;
    // Face i has a 1 at place i of its embedding and sits in column i + 1: face 0 is (1, 0, 0) at
    // x 500, face 1 is (0, 1, 0) at x 620, face 2 is (0, 0, 1) at x 740. The axes are at right
    // angles, so a photo's number at place i is its similarity to face i.
    for (int i = 0; i < 3; ++i) {
      Embedding axis(3, 0);
      axis[i] = 1;
      rows.push_back(seatedFrontRowFace(500 + 120 * i, 2000, 60, i + 1, gprEncodeEmbedding(axis)));
    }
    await(store->appendGroupFaces(projectId, rows));
    // The imported rows are later expected to carry this size as their width and height.
    engine.size = bridge::ImageDimensions{800, 1000};
    engine.items = {bridge::ClusterProgress{"processing", 1, 3, 0.5, ""}};
    photoFaces = scriptedPhotoFaces();
    engine.answerFor = [this](const GprFacePipelineRequest& request) { return photoAnswer(request); };
    // The order sets the place of each photo in the import. The GIF comes last and is not taken,
    // so the other three keep the places 0, 1 and 2. The mixed extensions show whether copies get
    // a lower-case one.
    sources = {source(QStringLiteral("张三.jpg")), source(QStringLiteral("李四.PNG")), source(QStringLiteral("王五.jpeg")),
               source(QStringLiteral("动图.gif"))};
    await(controller->initData());
  }

  // Every case of a table starts from the seated faces, no single photo and the scripted engine.
  void resetScript() {
    // Rows and bindings are cleared in the database first, then the files, then the script, and
    // the controller is refreshed last so that its lists agree with the emptied tables. The
    // recognition script and packFailure are not touched here; tests that use them set them.
    exec(QStringLiteral("DELETE FROM gpr_id_image"));
    exec(QStringLiteral("UPDATE gpr_group_face SET id_image_id = NULL, matched_name = NULL, match_score = NULL"));
    QDir(idPhotoFolder()).removeRecursively();
    // One case deletes a source file, so the files are made again here.
    for (const QString& path : sources) touch(path);
    photoFaces = scriptedPhotoFaces();
    engine.answerFor = [this](const GprFacePipelineRequest& request) { return photoAnswer(request); };
    engine.afterItem = {};
    engine.requests.clear();
    // The old handler has to go before the next import publishes its lines, or it would cancel
    // that import too or reach for a page that no longer exists.
    cancelCb.reset();
    progress.clear();
    view.bars.clear();
    telemetry.events.clear();
    await(controller->refreshAll());
  }
  // 张三 is face 1, 李四 face 0; 王五 leans towards face 1 (0.6) but is face 2 (0.8). 王五's photo also
  // shows a lower-scoring stranger who looks like face 0.
  std::map<int, ScriptedPhoto> scriptedPhotoFaces() const {
    // The key is the place in the import, not the file, so whichever photo is imported first gets
    // entry 0. The vector (0, 0.6, 0.8) has length 1, because 0.36 + 0.64 = 1, so its numbers are
    // its similarities as they stand.
    return {{0, {{photoFace(10, 100, 0.9F)}, {{0, 1, 0}}}},
            {1, {{photoFace(10, 100, 0.9F)}, {{1, 0, 0}}}},
            {2, {{photoFace(300, 200, 0.5F), photoFace(10, 100, 0.95F)}, {{1, 0, 0}, {0, 0.6F, 0.8F}}}}};
  }

  QString picked() const { return folder(QStringLiteral("picked")); }
  QString idPhotoFolder() const { return folder(QStringLiteral("gpr_1/id_photos")); }
  QString source(const QString& name) const {
    const QString path = picked() + u'/' + name;
    // Asking for a path also creates its file, so the result can be imported at once.
    touch(path);
    return path;
  }

  // One image result per photo asked, by its place in the import.
  bridge::ClusterResult photoAnswer(const GprFacePipelineRequest& request) const {
    bridge::ClusterResult answer;
    // The answer is a success even when photos have no faces; a failure has to be scripted through
    // answerFor.
    answer.success = true;
    for (const QString& path : request.paths) {
      bridge::ImageFaceResult image;
      image.image_path = path.toStdString();
      // A place missing from the map still gets an image result, with both lists empty. That is
      // how a photo without a face is scripted: erase its entry.
      const auto found = photoFaces.find(importIndexOf(path));
      if (found != photoFaces.end()) {
        image.faces = found->second.faces;
        image.embeddings = found->second.embeddings;
      }
      answer.image_results.push_back(image);
    }
    return answer;
  }

  // The page is passed as a plain pointer and stays owned by the test, which lets dropPageAt
  // destroy it while the task is running.
  void importPhotos(QStringList paths, QWidget* page, GprIdImportNamingMode naming = GprIdImportNamingMode::fileName,
                    bool fast = false) {
    // The task is started but not yet awaited, because it waits on the test clock for the progress
    // dialog to settle. The clock moves only when advanced, so awaiting first would leave the task
    // waiting for a time that never comes.
    QCoro::Task<> task = controller->importIdPhotoPaths(GprPageHandle(page), std::move(paths), naming, fast);
    clock()->advanceBy(GprProjectDetailController::kProgressDialogSettleMs);
    await(std::move(task));
  }

  // Presses the dialog's cancel when the task publishes a line starting with the prefix.
  void cancelAt(const QString& prefix) {
    // The prefix should end with the slash when it holds a number: "复制 1/" matches "复制 1/3", while
    // "复制 1" would match "复制 10/120" as well. The cancel is pressed from inside the publishing of
    // the line, so the task meets it at its next check.
    cancelCb = events.on(QString::fromLatin1(kGprProgressEventName), [this, prefix](const QVariant& value) {
      if (value.value<GprProgressEvent>().message.startsWith(prefix) && pressCancel) pressCancel();
    });
  }
  // Drops the page when the task publishes a line starting with the prefix.
  void dropPageAt(const QString& prefix, std::unique_ptr<QWidget>& page) {
    // The handler refers to the test's own pointer, so that pointer must outlive the import. A
    // second matching line resets an already empty pointer, which does nothing.
    cancelCb = events.on(QString::fromLatin1(kGprProgressEventName), [&page, prefix](const QVariant& value) {
      if (value.value<GprProgressEvent>().message.startsWith(prefix)) page.reset();
    });
  }

  // The message must match in full, and the first match wins. An empty result means that the line
  // was never published.
  std::optional<GprProgressEvent> eventNamed(const QString& message) const {
    for (const GprProgressEvent& event : progress) {
      if (event.message == message) return event;
    }
    return std::nullopt;
  }
  // The list is sorted by name and leaves out hidden files. A folder that does not exist gives an
  // empty list, so no copies and no folder look the same.
  QStringList copiesOnDisk() const { return QDir(idPhotoFolder()).entryList(QDir::Files, QDir::Name); }
  // The key is the photo's id, so two faces bound to one photo would count once. The values are
  // pointers, not copies; read them before the controller loads its faces again.
  std::map<std::int64_t, const GprGroupFace*> facesByPhoto() const {
    std::map<std::int64_t, const GprGroupFace*> bound;
    for (const GprGroupFace& face : controller->groupFaces()) {
      if (face.idImageId) bound[*face.idImageId] = &face;
    }
    return bound;
  }

  // Keyed by the place in the import and read when the engine is asked, not when the script is
  // installed.
  std::map<int, ScriptedPhoto> photoFaces;
  QString groupPhoto;
  QStringList sources;
  // One slot shared by cancelAt and dropPageAt: a second call replaces the first handler.
  std::optional<EventSubscription> cancelCb;
};

// This is the plain successful run, checked from the files on disk through the rows, the bindings,
// the engine's request and the progress lines to the telemetry.
TEST_F(GprIdPhotoImportTest, PhotosNamedByFileNameAreCopiedStoredAndBoundToTheirOwnFaces) {
  auto page = std::make_unique<QWidget>();
  importPhotos(sources, page.get());

  // Copies named by the microsecond of the copy and the place in the import, extension in lower case.
  const QString micros = QString::number(nowMs() * 1000);
  // The test clock stands still while the photos are copied, so the three names share one time and
  // differ by their place. The GIF leaves no copy and no gap in the numbers.
  EXPECT_EQ(copiesOnDisk(), (QStringList{micros + "_0.jpg", micros + "_1.png", micros + "_2.jpeg"}));
  const std::vector<GprIdImage> photos = controller->idImages();
  ASSERT_EQ(photos.size(), 3u);
  const QString names[] = {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")};
  for (std::size_t i = 0; i < photos.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(photos[i].displayName, names[i]);
    EXPECT_EQ(QFileInfo(photos[i].storedPath).absolutePath(), idPhotoFolder());
    EXPECT_EQ(photos[i].width, 800);
    EXPECT_EQ(photos[i].height, 1000);
    // back() is the chosen face in each script: photos 0 and 1 have a single face, and in photo 2
    // the second face scores 0.95 against 0.5.
    EXPECT_EQ(photos[i].feature, gprEncodeEmbedding(photoFaces[static_cast<int>(i)].embeddings.back()))
        << "the placeholder was not replaced by the chosen face's embedding";
  }
  // 王五's photo is represented by its highest-scoring face, not its larger stranger.
  EXPECT_EQ(photos[2].avatarX, 10);
  EXPECT_EQ(photos[2].avatarW, 100);

  const std::map<std::int64_t, const GprGroupFace*> bound = facesByPhoto();
  ASSERT_EQ(bound.size(), 3u);
  // 张三's embedding is (0, 1, 0), which is face 1, and face 1 sits in column 2. In the same way 李四
  // lands in column 1 and 王五 in column 3.
  EXPECT_EQ(bound.at(photos[0].id)->gridCol, 2);
  EXPECT_EQ(bound.at(photos[1].id)->gridCol, 1);
  EXPECT_EQ(bound.at(photos[2].id)->gridCol, 3);
  // The score is the similarity of (0, 0.6, 0.8) to face 2. Its 0.6 towards face 1 loses, and 张三
  // fits that face with 1.
  EXPECT_NEAR(*bound.at(photos[2].id)->matchScore, 0.8, 1e-6);
  EXPECT_EQ(bound.at(photos[0].id)->matchedName, QStringLiteral("张三"));
  EXPECT_EQ(controller->project().idPhotoCount, 3);

  ASSERT_EQ(engine.requests.size(), 1u);
  const GprFacePipelineRequest& request = engine.requests[0];
  ASSERT_EQ(request.paths.size(), 3);
  EXPECT_EQ(request.paths[1], photos[1].storedPath);
  // This threshold belongs to the engine's request and is not the limit for binding: 王五 was bound
  // above with 0.8.
  EXPECT_DOUBLE_EQ(request.similarityThreshold, 0.9);
  EXPECT_TRUE(request.singlePersonPhotos);
  EXPECT_EQ(request.options.useWholeImageIfNoFace, true);
  EXPECT_EQ(request.options.enableSaliencyDetection, false);
  EXPECT_EQ(request.options.faceQualityThreshold, 0.4F);
  // These two options must stay unset, which is different from being sent as zero or false.
  EXPECT_FALSE(request.options.faceDetectScoreThreshold.has_value());
  EXPECT_FALSE(request.options.skipClustering.has_value());

  // The lines of the task at their places in it.
  const std::pair<QString, double> lines[] = {
      {QStringLiteral("准备导入 3 张…"), 0},       {QStringLiteral("复制 1/3"), 0.05},
      {QStringLiteral("导入人物 3/3"), 0.88},      {QStringLiteral("与合影未绑定人脸补匹配…"), 0.975},
      {QStringLiteral("正在保存人物…"), 0.992},
  };
  // The fractions are shares of the whole task. Saving the rows ends at 0.88, the same point where
  // the saving phase with recognised names ends.
  for (const auto& [message, fraction] : lines) {
    SCOPED_TRACE(message.toStdString());
    const std::optional<GprProgressEvent> event = eventNamed(message);
    ASSERT_TRUE(event.has_value());
    EXPECT_NEAR(event->progress, fraction, 1e-9);
    EXPECT_TRUE(event->running);
  }
  // A task has to end with exactly one final event, whatever number of phases it went through.
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("匹配完成"));
  EXPECT_EQ(dialogs.size(), 1u);
  ASSERT_EQ(telemetry.events.size(), 2);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("group_photo_roster_task_start"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("group_photo_roster"));
  EXPECT_EQ(telemetry.events[1].eventName, QStringLiteral("group_photo_roster_task_finish"));
  // 1 stands for a finished run; the failing engine case further down expects 0 with an error
  // text.
  EXPECT_EQ(telemetry.events[1].fields.result, 1);
  EXPECT_TRUE(telemetry.events[1].fields.durationMs.has_value());
  EXPECT_FALSE(controller->busy());
  EXPECT_TRUE(packCalls.empty()) << "file names need no recognition models";
}

// The names follow the recognised texts when recognition runs, stay blank when it runs but yields
// nothing usable, and fall back to the file names when the models cannot be taken at all.
TEST_F(GprIdPhotoImportTest, RecognisedNamesComeFromLabelsAndNameListsAndBlankWhenNoneIsFound) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::vector<QString> names;
    std::vector<QString> packCalls;
    std::optional<QString> warning;
  };
  // Photo 0 has a class line before its labelled name, and the label must win. Photo 1 has no name
  // in it. Photo 2 has a bare name without a label. The lookup with at() throws for another place,
  // so a photo beyond the three would not go unnoticed.
  const std::map<int, QStringList> texts = {{0, {QStringLiteral("三年二班"), QStringLiteral("姓名：李雷")}},
                                            {1, {QStringLiteral("hello world")}},
                                            {2, {QStringLiteral("王小明")}}};
  // The models must be given back even when the recognition fails. If taking them fails, there is
  // nothing to give back, so that case lists the take alone.
  const std::vector<QString> both = {QStringLiteral("take ocr"), QStringLiteral("give ocr")};
  // The order matters: packFailure is set by the last case and not cleared between cases, so a
  // case after it would fail to take the models as well.
  const Case cases[] = {
      {"recognised", [&] { engine.textsFor = [&](const QString& path) { return texts.at(importIndexOf(path)); }; },
       {QStringLiteral("李雷"), QString(), QStringLiteral("王小明")}, both, std::nullopt},
      {"recognition batch fails", [this] { engine.textsFor = {}; }, {QString(), QString(), QString()}, both,
       std::nullopt},
      {"models cannot be taken", [this] { packFailure = std::make_exception_ptr(std::runtime_error("模型包缺失")); },
       {QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("王五")}, {QStringLiteral("take ocr")},
       QStringLiteral("OCR 初始化失败，已改为按文件名命名：模型包缺失")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec(QStringLiteral("DELETE FROM gpr_id_image"));
    exec(QStringLiteral("UPDATE gpr_group_face SET id_image_id = NULL, matched_name = NULL, match_score = NULL"));
    view.bars.clear();
    progress.clear();
    packCalls.clear();
    // The requests are counted for each case, so those of the case before must be gone.
    engine.textRequests.clear();
    c.arrange();
    auto page = std::make_unique<QWidget>();

    importPhotos(sources, page.get(), GprIdImportNamingMode::ocr, true);

    std::vector<QString> stored;
    for (const GprIdImage& photo : controller->idImages()) stored.push_back(photo.displayName);
    EXPECT_EQ(stored, c.names);
    EXPECT_EQ(packCalls, c.packCalls);
    ASSERT_FALSE(progress.empty());
    // Loading the models is the first thing published, before a photo is copied, and also when the
    // loading then fails.
    EXPECT_EQ(progress.front().message, QStringLiteral("加载 OCR 模型…"));
    if (c.warning) {
      // After the fallback the engine gets no recognition request. The warning is the first bar,
      // and later bars may follow it. The saving line is the one used for file names, "导入人物", not
      // "提取姓名并保存".
      EXPECT_TRUE(engine.textRequests.empty());
      ASSERT_FALSE(view.bars.empty());
      EXPECT_EQ(view.bars[0].content, *c.warning);
      EXPECT_TRUE(eventNamed(QStringLiteral("导入人物 3/3")).has_value());
    } else {
      ASSERT_EQ(engine.textRequests.size(), 1u);
      EXPECT_TRUE(engine.textRequests[0].fast);
      EXPECT_EQ(engine.textRequests[0].paths.size(), 3);
      const std::optional<GprProgressEvent> saved = eventNamed(QStringLiteral("提取姓名并保存 1/3"));
      ASSERT_TRUE(saved.has_value());
      // Saving covers 0.78 to 0.88, so one photo of three stands at about 0.813.
      EXPECT_NEAR(saved->progress, 0.78 + 0.1 / 3, 1e-9);
    }
    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  }
}

TEST_F(GprIdPhotoImportTest, AnEngineRefusalOfTheRecognitionModelsIsShownInTheFormattersWords) {
  for (const std::exception_ptr& refusal : gpr_test::engineRefusals()) {
    SCOPED_TRACE(gpr_test::userTextOf(refusal).toStdString());
    resetScript();
    // Set after resetScript, and it makes taking the models throw this refusal. The import must go
    // on without them.
    packFailure = refusal;
    auto page = std::make_unique<QWidget>();

    importPhotos(sources, page.get(), GprIdImportNamingMode::ocr, true);

    ASSERT_FALSE(view.bars.empty());
    EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Warning);
    // The expected text is the formatter's own output with the fallback sentence in front, so the
    // test follows the formatter if its wording changes.
    EXPECT_EQ(view.bars[0].content.toStdString(),
              gpr_test::userTextOf(refusal, QStringLiteral("OCR 初始化失败，已改为按文件名命名：")).toStdString());
    gpr_test::expectNoClassNameShown(view.bars);
    EXPECT_EQ(controller->idImages().size(), 3u) << "named by their file names";
  }
}

TEST_F(GprIdPhotoImportTest, TheRecognitionProgressFollowsTheEngineUntilACancel) {
  engine.textsFor = [](const QString&) { return QStringList{QStringLiteral("王小明")}; };
  // The second item counts 5 of 3 on purpose, to show that the fraction is held while the line
  // still shows the engine's own numbers.
  engine.textItems = {bridge::OcrBatchProgress{1, 3}, bridge::OcrBatchProgress{5, 3}};
  auto page = std::make_unique<QWidget>();
  importPhotos(sources, page.get(), GprIdImportNamingMode::ocr, false);

  const std::optional<GprProgressEvent> first = eventNamed(QStringLiteral("OCR 识别 1/3"));
  ASSERT_TRUE(first.has_value());
  // Recognition covers 0.05 to 0.78, a span of 0.73, so one photo of three stands at about 0.293.
  EXPECT_NEAR(first->progress, 0.05 + 0.73 / 3, 1e-9);
  const std::optional<GprProgressEvent> beyond = eventNamed(QStringLiteral("OCR 识别 5/3"));
  ASSERT_TRUE(beyond.has_value());
  EXPECT_NEAR(beyond->progress, 0.78, 1e-9) << "a count past the total is held at the end";
  ASSERT_EQ(engine.textRequests.size(), 1u);
  EXPECT_FALSE(engine.textRequests[0].fast);

  progress.clear();
  // The cancel comes with the first item, so the second one must not be published. The first
  // import's rows are kept on purpose: the count of 3 below shows that the cancelled import added
  // none.
  cancelAt(QStringLiteral("OCR 识别 1/"));
  importPhotos(sources, page.get(), GprIdImportNamingMode::ocr, false);
  EXPECT_FALSE(eventNamed(QStringLiteral("OCR 识别 5/3")).has_value()) << "progress went on after the cancel";
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("已取消"));
  EXPECT_EQ(controller->idImages().size(), 3u) << "only the first import's photos";
}

TEST_F(GprIdPhotoImportTest, EveryWayOutEndsWithOneLastEventAndKeepsWhatItHadStored) {
  struct Case {
    const char* name;
    // Takes the page by reference to its owner, because one case destroys it in the middle of the
    // import.
    std::function<void(std::unique_ptr<QWidget>& page)> arrange;
    QString lastMessage;
    // A part of the one bar's text, or empty when no bar may be shown. A cancel and a closed page
    // end without a bar.
    std::optional<QString> bar;
    // Copies are not taken back when a later step stops. A cancel at "复制 1/3" leaves 1, and a
    // missing second source also leaves 1. Closing the page at "复制 2/3" lets the copying finish,
    // so 3 remain.
    int copies;
    // A cancel at "导入人物 2/3" keeps the 2 rows stored so far, although 3 copies are on disk. Later
    // phases start with all 3 rows stored.
    int rows;
    // Binding is all or nothing here. A cancel at the binding line comes too late to stop it, so 3
    // faces are bound and the task still ends as cancelled. One photo without a face leaves the
    // other two unbound as well.
    int bound;
  };
  const Case cases[] = {
      {"cancel while copying", [this](auto&) { cancelAt(QStringLiteral("复制 1/")); }, QStringLiteral("已取消"),
       std::nullopt, 1, 0, 0},
      {"cancel while saving", [this](auto&) { cancelAt(QStringLiteral("导入人物 2/")); }, QStringLiteral("已取消"),
       std::nullopt, 3, 2, 0},
      {"cancel while embedding", [this](auto&) { engine.afterItem = [this](std::size_t) { pressCancel(); }; },
       QStringLiteral("已取消"), std::nullopt, 3, 3, 0},
      {"cancel while binding", [this](auto&) { cancelAt(QStringLiteral("与合影未绑定人脸补匹配")); },
       QStringLiteral("已取消"), std::nullopt, 3, 3, 3},
      {"page closed while copying", [this](auto& page) { dropPageAt(QStringLiteral("复制 2/"), page); },
       QStringLiteral("完成"), std::nullopt, 3, 0, 0},
      {"a photo without a face",
       [this](auto&) { photoFaces.erase(1); },
       QStringLiteral("完成"), QStringLiteral("人物照未检测到人脸：李四"), 3, 3, 0},
      {"engine reports a failure",
       [this](auto&) {
         // A failure the engine reports in its answer is shown as a bar, but the task still ends
         // as "完成". An empty answerFor makes the engine throw instead, and that ends the task as
         // "失败".
         engine.answerFor = [](const GprFacePipelineRequest&) {
           bridge::ClusterResult failed;
           failed.error_message = "识别模型异常";
           return failed;
         };
       },
       QStringLiteral("完成"), QStringLiteral("识别模型异常"), 3, 3, 0},
      {"engine fails", [this](auto&) { engine.answerFor = {}; }, QStringLiteral("失败"),
       QStringLiteral("engine crashed"), 3, 3, 0},
      {"a source is gone", [this](auto&) { QFile::remove(sources[1]); }, QStringLiteral("失败"),
       QStringLiteral("复制人物照失败"), 1, 0, 0},
          // Last: the table stays dropped.
      {"database fails", [this](auto&) { exec(QStringLiteral("DROP TABLE gpr_id_image")); }, QStringLiteral("失败"),
       QStringLiteral("gpr_id_image"), 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetScript();
    auto page = std::make_unique<QWidget>();
    // The arrangement comes after resetScript, which would undo it, and after the page is made,
    // because a handler may refer to it.
    c.arrange(page);

    importPhotos(sources, page.get());

    const std::vector<GprProgressEvent> finals = finalEvents();
    ASSERT_EQ(finals.size(), 1u);
    EXPECT_EQ(finals[0].message, c.lastMessage);
    // The final event must also be the last one published; a late progress line after it would
    // show a finished task as running.
    EXPECT_EQ(progress.back(), finals[0]);
    EXPECT_FALSE(controller->busy());
    EXPECT_EQ(copiesOnDisk().size(), c.copies);
    // With 0 expected rows the tables are not read, which also keeps the dropped table from being
    // queried.
    if (c.rows > 0) {
      const std::vector<GprIdImage> rows = await(store->listIdImages(projectId));
      EXPECT_EQ(rows.size(), static_cast<std::size_t>(c.rows));
      for (const GprIdImage& row : rows) {
        // Unbound rows must still hold the placeholder written at their insert: the real
        // embeddings may appear only together with the bindings.
        if (c.bound == 0) {
          EXPECT_EQ(row.feature, QByteArray(2048, '\0')) << "an embedding of a stopped run was stored";
        }
      }
      const std::vector<GprGroupFace> faces = await(store->listGroupFaces(projectId));
      EXPECT_EQ(std::ranges::count_if(faces, [](const GprGroupFace& face) { return face.idImageId.has_value(); }),
                c.bound);
    }
    if (c.bar) {
      ASSERT_EQ(view.bars.size(), 1u);
      EXPECT_TRUE(view.bars[0].content.contains(*c.bar)) << view.bars[0].content.toStdString();
    } else {
      // The text after << is built only when the expectation fails, that is when there is a bar,
      // so bars[0] is not read from an empty list.
      EXPECT_TRUE(view.bars.empty()) << view.bars[0].content.toStdString();
    }
    if (QString(c.name) == u"engine fails") {
      const QList<RecordedTrackEvent> finished = telemetry.named(QStringLiteral("group_photo_roster_task_finish"));
      ASSERT_EQ(finished.size(), 1);
      EXPECT_EQ(finished[0].fields.result, 0);
      EXPECT_EQ(finished[0].fields.errorMsg, QStringLiteral("engine crashed"));
    }
  }
}

TEST_F(GprIdPhotoImportTest, NothingStartsWithoutAGroupPhotoOrAnImagePath) {
  auto page = std::make_unique<QWidget>();
  // The GIF alone still starts a task, which finds nothing to copy and ends normally.
  importPhotos({sources[3]}, page.get());
  ASSERT_EQ(finalEvents().size(), 1u) << "a task of other files ends at once";
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
  EXPECT_TRUE(copiesOnDisk().isEmpty());
  EXPECT_TRUE(controller->idImages().empty());

  progress.clear();
  dialogs.clear();
  // Deleted in the store behind the controller's back, so the refresh is needed before the
  // controller knows that the group photo is gone.
  await(store->deleteGroupImageAndFaces(projectId));
  await(controller->refreshAll());
  importPhotos(sources, page.get());
  // The bars were not cleared after the first import, so a total of one also shows that the import
  // of the GIF raised none.
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("请先导入合影"));
  // The refusal comes before the task begins: no dialog opens and no progress line is published.
  EXPECT_TRUE(dialogs.empty());
  EXPECT_TRUE(progress.empty());
}

TEST_F(GprIdPhotoImportTest, AGroupPhotoWithoutFacesIsSearchedFirstAndEveryUnboundPhotoIsMatched) {
  // The faces went to the recycle bin; one photo waits from before, one was cut from the group photo.
  for (const GprGroupFace& face : controller->groupFaces()) await(store->moveGroupFaceToRecycle(face));
  const QString earlier = idPhotoFolder() + QStringLiteral("/earlier_9.jpg");
  makeFolder(idPhotoFolder());
  touch(earlier);
  const std::int64_t earlierId = addIdImage(projectId, QStringLiteral("赵六"), earlier);
  // This photo must stay out of both the engine's request and the binding, although it is as
  // unbound as the earlier one.
  const std::int64_t cutId = addIdImage(projectId, QStringLiteral("钱七"), idPhotoFolder() + "/from_group_face_3.jpg");
  await(controller->refreshAll());
  // Two new faces in a row, only one of them in a recycled area's place.
  bridge::ImageFaceResult group;
  group.image_path = groupPhoto.toStdString();
  // Four faces, 60 wide and 105 apart, from x 2000 to x 2315. Their y is moved from photoFace's 20
  // to 2000, well inside the photo. With i % 3 the axes run 0, 1, 2, 0, so the fourth face looks
  // like the first.
  for (int i = 0; i < 4; ++i) {
    group.faces.push_back(photoFace(2000 + 105 * i, 60, 0.9F));
    group.faces.back().box.y = 2000;
    Embedding axis(3, 0);
    axis[i % 3] = 1;
    group.embeddings.push_back(axis);
  }
  // The 9 comes from the file name "earlier_9.jpg". Its embedding is that of the third new face,
  // while the imported photo, at place 0, fits the second, so the two do not compete.
  photoFaces[9] = {{photoFace(10, 100, 0.9F)}, {{0, 0, 1}}};
  // The group photo is recognised by being the single path asked for; other requests get the usual
  // photo script. The prepared result is captured by value, so the script has its own copy.
  engine.answerFor = [this, group](const GprFacePipelineRequest& request) {
    if (request.paths == QStringList{groupPhoto}) {
      bridge::ClusterResult answer;
      answer.success = true;
      answer.image_results = {group};
      return answer;
    }
    return photoAnswer(request);
  };
  auto page = std::make_unique<QWidget>();

  importPhotos({sources[0]}, page.get());

  ASSERT_EQ(engine.requests.size(), 2u);
  EXPECT_EQ(engine.requests[0].paths, QStringList{groupPhoto});
  EXPECT_FALSE(controller->groupFaces().empty());
  // Both lists are sorted because the order in which waiting photos are sent is not part of what
  // is tested.
  QStringList matched = engine.requests[1].paths;
  matched.sort();
  QStringList expected{earlier, controller->idImages().back().storedPath};
  expected.sort();
  EXPECT_EQ(matched, expected) << "the photo cut from the group photo took part";
  const std::map<std::int64_t, const GprGroupFace*> bound = facesByPhoto();
  // The earlier photo is bound although this import did not bring it: once the group photo has
  // been searched anew, unbound photos from before take part too.
  EXPECT_TRUE(bound.contains(earlierId));
  EXPECT_FALSE(bound.contains(cutId));
  EXPECT_TRUE(eventNamed(QStringLiteral("开始识别合影中的人脸…")).has_value());
  ASSERT_EQ(finalEvents().size(), 1u);
  EXPECT_EQ(finalEvents()[0].message, QStringLiteral("完成"));
}

// The counterpart of the test before: the group photo already has faces, so no search runs and
// photos waiting from before are left alone.
TEST_F(GprIdPhotoImportTest, ALaterImportBindsOnlyItsOwnPhotos) {
  auto page = std::make_unique<QWidget>();
  importPhotos({sources[0]}, page.get());
  // Another photo that waits unbound since before: it is not this import's.
  const std::int64_t waiting = addIdImage(projectId, QStringLiteral("孙八"), sources[1]);
  await(controller->refreshAll());
  engine.requests.clear();
  // Places start at 0 again in each import, so this entry now answers for sources[2] and no longer
  // for 张三.
  photoFaces[0] = {{photoFace(10, 100, 0.9F)}, {{0, 0, 1}}};  // the next import's first photo is face 2

  importPhotos({sources[2]}, page.get());

  ASSERT_EQ(engine.requests.size(), 1u);
  EXPECT_EQ(engine.requests[0].paths.size(), 1);
  const std::map<std::int64_t, const GprGroupFace*> bound = facesByPhoto();
  // One is 张三's binding from the first import, which must survive, and the other is the new photo
  // on face 2.
  EXPECT_EQ(bound.size(), 2u);
  EXPECT_FALSE(bound.contains(waiting));
}

TEST_F(GprIdPhotoImportTest, ALargeImportKeepsEveryPhotoInOrderAndACancelLeavesAConsistentRoster) {
  QStringList many;
  // The numbers are padded to three digits, from "人物_000" to "人物_119", so a mixed-up order or a
  // gap shows in the names.
  for (int i = 0; i < 120; ++i) many.append(source(QStringLiteral("人物_%1.jpg").arg(i, 3, 10, QLatin1Char('0'))));
  // Reads the store and not the controller, so the check does not depend on what the controller
  // has loaded.
  const auto storedNames = [this] {
    QStringList names;
    for (const GprIdImage& photo : await(store->listIdImages(projectId))) names.append(photo.displayName);
    return names;
  };
  const auto expectedNames = [&many](qsizetype count) {
    QStringList names;
    for (qsizetype i = 0; i < count; ++i) names.append(QFileInfo(many[i]).completeBaseName());
    return names;
  };
  // Counts hidden and system files that copiesOnDisk leaves out, so a temporary file from an
  // interrupted copy gives a number above 0.
  const auto leftovers = [this] {
    return QDir(idPhotoFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System).size() - copiesOnDisk().size();
  };
  struct Case {
    const char* name;
    // Empty means no cancel. It must not be passed on as a prefix, because each line starts with
    // the empty text and the import would be cancelled at its first one.
    QString cancelAt;
    QString lastMessage;
    qsizetype copies;
    qsizetype rows;
  };
  // A cancel at row 70 keeps exactly 70 rows, not a rounded batch, while all 120 copies stay. A
  // cancel at copy 60 keeps 60 copies and stores no row.
  const Case cases[] = {
      {"whole import", QString(), QStringLiteral("完成"), 120, 120},
      {"cancel in the second batch of rows", QStringLiteral("导入人物 70/"), QStringLiteral("已取消"), 120, 70},
      {"cancel while copying", QStringLiteral("复制 60/"), QStringLiteral("已取消"), 60, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetScript();
    // Only the first three photos show a face, so the whole import ends at the embedding's warning.
    if (!c.cancelAt.isEmpty()) cancelAt(c.cancelAt);
    auto page = std::make_unique<QWidget>();

    importPhotos(many, page.get());

    ASSERT_EQ(finalEvents().size(), 1u);
    EXPECT_EQ(finalEvents()[0].message, c.lastMessage);
    EXPECT_EQ(copiesOnDisk().size(), c.copies);
    EXPECT_EQ(leftovers(), 0) << "a half-made or unkept copy stayed in the folder";
    // The stored rows must be the first ones of the import in their order, without a gap or a
    // double.
    EXPECT_EQ(storedNames(), expectedNames(c.rows));
    const std::vector<GprIdImage> rows = await(store->listIdImages(projectId));
    for (const GprIdImage& row : rows) {
      EXPECT_TRUE(QFileInfo::exists(row.storedPath)) << row.storedPath.toStdString();
    }
    // The controller shows what is stored, and the project's count agrees with it.
    EXPECT_EQ(controller->idImages().size(), static_cast<std::size_t>(c.rows));
    EXPECT_EQ(controller->project().idPhotoCount, c.rows);
    EXPECT_FALSE(controller->busy());
    for (const GprGroupFace& face : await(store->listGroupFaces(projectId))) {
      EXPECT_FALSE(face.idImageId.has_value()) << "a face was bound although the matching never finished";
    }
  }
}

TEST_F(GprIdPhotoImportTest, ACopyNeverReplacesAnEarlierOne) {
  const QString target = folder(QStringLiteral("copies"));
  makeFolder(target);
  const QString photo = source(QStringLiteral("人.JPG"));

  // The last two arguments are the time in microseconds and the place. The same pair is asked
  // twice, so the second call finds its name taken and moves the time on by one, from 1000 to
  // 1001.
  const std::expected<QString, QString> first = gprCopyIdPhoto(photo, target, 1000, 0);
  const std::expected<QString, QString> second = gprCopyIdPhoto(photo, target, 1000, 0);
  ASSERT_TRUE(first.has_value() && second.has_value());
  EXPECT_EQ(QFileInfo(*first).fileName(), QStringLiteral("1000_0.jpg"));
  EXPECT_EQ(QFileInfo(*second).fileName(), QStringLiteral("1001_0.jpg"));
  const std::expected<QString, QString> missing = gprCopyIdPhoto(picked() + QStringLiteral("/gone.png"), target, 5, 1);
  ASSERT_FALSE(missing.has_value());
  EXPECT_TRUE(missing.error().contains(QStringLiteral("gone.png"))) << missing.error().toStdString();
  // A failed copy must not leave an empty file under the target name.
  EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral("/5_1.png")));

  // The copy holds the source's bytes, and neither a copy nor a failure leaves a file of its own making.
  QFile written(photo);
  ASSERT_TRUE(written.open(QIODevice::WriteOnly));
  // The length is given because the text holds a zero byte, where a QByteArray made without one
  // would stop. The 18 bytes are 2 + 13 + 2 and the zero that closes the literal.
  written.write(QByteArray("\xff\xd8 photo bytes \x00\x01", 18));
  written.close();
  const std::expected<QString, QString> third = gprCopyIdPhoto(photo, target, 2000, 4);
  ASSERT_TRUE(third.has_value());
  QFile copied(*third);
  ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
  EXPECT_EQ(copied.readAll(), QByteArray("\xff\xd8 photo bytes \x00\x01", 18));
  // Hidden files are listed too, so a temporary file left by a copy would show up here.
  EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden, QDir::Name),
            (QStringList{QStringLiteral("1000_0.jpg"), QStringLiteral("1001_0.jpg"), QStringLiteral("2000_4.jpg")}));

  // Flushing names the first file it could not reach.
  EXPECT_TRUE(gprFlushFilesToDisk({*first, *third}).has_value());
  // The first path exists and the second does not, so the error must name the second.
  const std::expected<void, QString> unflushed = gprFlushFilesToDisk({*first, target + QStringLiteral("/gone.jpg")});
  ASSERT_FALSE(unflushed.has_value());
  EXPECT_TRUE(unflushed.error().contains(QStringLiteral("gone.jpg"))) << unflushed.error().toStdString();

  // The letter case is ignored and the last extension decides: "f.jpg.txt" is refused, and so is a
  // name without an extension.
  const std::pair<const char*, bool> paths[] = {{"a.JPG", true}, {"b.jpeg", true}, {"c.Png", true},
                                                {"d.gif", false}, {"e", false},     {"f.jpg.txt", false}};
  for (const auto& [path, taken] : paths) EXPECT_EQ(gprIsRosterImagePath(QString::fromUtf8(path)), taken) << path;
}

}  // namespace
}  // namespace gpr_id_photo_import_test
