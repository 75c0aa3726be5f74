// AI repaint on the detail controller with a real database, the engine double and the local stand-in of an
// image service: the refusals, references, selections per photo, a run's success, undo, cancel and failure,
// the stored choices, which repaints a face edit clears, and the side panel driving a run.
#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTemporaryDir>
#include <QThreadPool>

#include "ai_image/ai_image_stand_in.h"
#include "ai_image/ai_image_test_bytes.h"
#include "data/app_storage.h"
#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel.h"
#include "optimal_group_photo/tools/ogp_ai_inpaint_panel_binding.h"
#include "optimal_group_photo/tools/ogp_prompt_history_chip.h"
#include "optimal_group_photo/tools/ogp_reference_tiles.h"
#include "page/component/common/ai_image_form_style.h"
#include "support/pump_until.h"
#include "utils/app_key_value_store.h"
#include "utils/app_platform_paths.h"
#include "utils/vexilo_http_overrides.h"

namespace ogp_import_test {
namespace {

using test_support::pumpUntil;

// The bridge structs hold byte vectors while the test images come as QByteArray.
std::vector<std::uint8_t> ogpWire(const QByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

// The settings store in a folder of the test's own.
class SupportFolderPaths final : public AppPlatformPaths {
 public:
  explicit SupportFolderPaths(QString folder) : _folder(std::move(folder)) {}
  std::expected<QString, QString> applicationSupportFolder() const override { return _folder; }

 private:
  QString _folder;
};

// Fixture with two 1000 × 800 photos, a settings store in a temporary folder and a local image
// service. SetUp() scripts the engine for a run that succeeds; a test then changes the one answer
// or flag it is about.
class DetailAiRepaintTest : public DetailFaceEditTest {
 protected:
  void SetUp() override {
    DetailFaceEditTest::SetUp();
    // The service is shared between tests, and some of them count its requests, so those of an
    // earlier test must be gone.
    standIn.reset();
    ASSERT_TRUE(QDir().mkpath(support.path()));
    // The store opens in the folder that installedPaths put in place. That member is built with
    // the fixture, so it is already active when SetUp() runs.
    await(initAppStorage());
    photos = addSizedPhotos(2);
    detailEngine.dimensions[QStringLiteral("p0.jpg")] = {1000, 800};
    detailEngine.dimensions[QStringLiteral("p1.jpg")] = {1000, 800};
    detailEngine.aiInpaintEngine.roi = {std::vector<std::uint8_t>(8, 0), 100, 50, 400, 300, false};
    bridge::OgpAiInpaintUploadResult& upload = detailEngine.aiInpaintEngine.upload;
    // The patch and the mask have the same 64 × 48 size, and the crop context below repeats those
    // two numbers.
    upload.patch_jpeg = ogpWire(ai_image_test::jpegHead(0xC0, 64, 48));
    upload.mask_png = ogpWire(ai_image_test::pngHead(64, 48));
    upload.crop_context = {10, 10, 200, 150, 20, 20, 100, 80, 1, 64, 48, 0, 0};
    withDeps = [this](OgpProjectDetailControllerDeps& deps) {
      // The flag is read at each call and not when the controller is built, so a test can switch
      // from unconfigured to configured while the page is open.
      deps.loadAiImageApiSettings = [this]() -> QCoro::Task<AiImageApiSettings> {
        AiImageApiSettings settings;
        if (configured) {
          const AiImageModelConnection connection{QStringLiteral("http://localhost:%1/v1").arg(standIn.port()),
                                                  QStringLiteral("sk-detail"), {}};
          // Both presets point at the same local service, so a run reaches it whichever one is
          // chosen. Without the flag the settings go back with no connection.
          settings.setConnection(AiImageModelPreset::image2, connection);
          settings.setConnection(AiImageModelPreset::nanoBanana, connection);
        }
        co_return settings;
      };
      deps.aiImageProviderContext = [this] {
        return AiImageProviderContext{clock(), AiImageKnownHosts::standard(), &aiConfig, QThreadPool::globalInstance(),
                                      [] { return VexiloHttpOverrides::createHttpClient(); }};
      };
      // The texts are collected instead of opening a dialog, which lets a test count them.
      deps.showAiImageSizeConstraint = [this](const QString& text) { sizeDialogs << text; };
    };
  }
  // The base is torn down first, while the settings store is still open; only then is the store
  // released.
  void TearDown() override {
    DetailFaceEditTest::TearDown();
    await(releaseAppStorageForReset());
  }
  // A region on the previewed photo.
  void select(OgpEdgeRect rect = {100, 100, 300, 200}) { controller->setAiInpaintSelection(rect); }
  std::int64_t edits() { return count(QStringLiteral("ogp_ai_inpaint_edits")); }
  // Gives the patch of the oldest edit. It dereferences the query result, so a row must exist: a
  // test that undoes an edit has to read the path beforehand.
  QString patchPath() {
    return projectFolder + u'/' +
           *queryText(QStringLiteral("SELECT patch_relpath FROM ogp_ai_inpaint_edits ORDER BY id LIMIT 1"));
  }
  // JPEG files the reference checks accept.
  QStringList referenceFiles(int number, const QString& prefix) {
    QStringList paths;
    // Names are the prefix and a running number, such as b0.jpg and b1.jpg. Two calls in one test
    // need different prefixes, or the later files replace the earlier ones under the same paths.
    for (int i = 0; i < number; ++i) {
      const QString path = references.filePath(QStringLiteral("%1%2.jpg").arg(prefix).arg(i));
      writeFile(path, ai_image_test::jpegHead(0xC0, 640, 480));
      paths << path;
    }
    return paths;
  }

  // The order of these members matters. The paths object takes its folder from the temporary
  // directory, and the installed override refers to the paths object, so each must be built before
  // the next and outlive it.
  QTemporaryDir support;
  SupportFolderPaths supportPaths{support.path()};
  ScopedAppPlatformPaths installedPaths{supportPaths};
  QTemporaryDir references;
  AiImageStandIn& standIn = AiImageStandIn::shared();
  std::vector<std::int64_t> photos;
  bool configured = true;
  QStringList sizeDialogs;
};

// Each case fails one check and passes the others. The region crop is the first engine step looked
// at, and it must not have been asked for; the service must have seen no request after all four
// cases.
TEST_F(DetailAiRepaintTest, RefusalsStopTheRunBeforeAnythingIsSent) {
  struct Case {
    const char* name;
    bool configured;
    bool selected;
    QString prompt;
    bool referenceGone;
    QString message;  // empty: the reference check's own
  };
  const std::vector<Case> cases = {
      {"no region", true, false, "去掉路人", false, QStringLiteral("请先在照片上框选区域")},
      {"not configured", false, true, "去掉路人", false, QStringLiteral("请先完成API的配置")},
      {"blank prompt", true, true, "  ", false, QStringLiteral("请输入提示词")},
      {"a chosen reference gone since", true, true, "去掉路人", true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    configured = c.configured;
    open();
    if (c.selected) select();
    QString message = c.message;
    if (c.referenceGone) {
      // A missing file would already be refused when it is added. It therefore has to exist at
      // first and be deleted after the controller has accepted it, which shows that the run checks
      // the references again.
      const QStringList chosen = referenceFiles(1, QStringLiteral("gone"));
      await(controller->addAiInpaintReferencePaths(chosen));
      ASSERT_EQ(controller->aiInpaintReferencePaths(), chosen);
      ASSERT_TRUE(QFile::remove(chosen.front()));
      // The expected text comes from the check itself, called with the same list, so this test
      // does not depend on its wording.
      message = *validateAiInpaintReferencePathList(chosen, AiImageModelPreset::image2);
    }
    await(controller->runAiInpaint(c.prompt));
    EXPECT_EQ(view.bars.back().content, message);
    EXPECT_FALSE(controller->isAiInpaintRunning());
    EXPECT_TRUE(detailEngine.aiInpaintEngine.roiRegions.empty());
  }
  EXPECT_TRUE(standIn.requests().isEmpty());
}

TEST_F(DetailAiRepaintTest, ReferencesStopAtFifteenWithOneWarningAndNoRepeats) {
  open();
  const QStringList first = referenceFiles(14, QStringLiteral("a"));
  // Fifteen paths go in, the first one twice. Fourteen are kept, and dropping the repeat raises no
  // message.
  await(controller->addAiInpaintReferencePaths(first + QStringList{first.front()}));
  ASSERT_EQ(controller->aiInpaintReferencePaths(), first) << "a repeated path is not added twice";
  EXPECT_TRUE(view.bars.empty());

  const QStringList more = referenceFiles(3, QStringLiteral("b"));
  await(controller->addAiInpaintReferencePaths(more));
  // Fourteen and one make fifteen, so only b0.jpg still fits. The other two share one message bar
  // instead of getting one each.
  EXPECT_EQ(controller->aiInpaintReferencePaths(), first + QStringList{more[0]});
  ASSERT_EQ(view.bars.size(), 1u);
  EXPECT_EQ(view.bars[0].content, QStringLiteral("2 张参考图未添加：\nb1.jpg：已达参考图上限 1 张\nb2.jpg：已达参考图上限 1 张"));
  EXPECT_EQ(view.bars[0].seconds, 6);

  // With fifteen entries the last index is 14. Index 15 is past the end and must be ignored
  // without removing anything.
  controller->removeAiInpaintReferencePathAt(15);
  EXPECT_EQ(controller->aiInpaintReferencePaths().size(), 15);
  controller->removeAiInpaintReferencePathAt(0);
  EXPECT_EQ(controller->aiInpaintReferencePaths().front(), first[1]);
}

TEST_F(DetailAiRepaintTest, ARegionBelongsToItsPhoto) {
  open();
  select();
  const std::optional<OgpEdgeRect> drawn = controller->aiInpaintSelectionForCurrentImage();
  ASSERT_TRUE(drawn.has_value());
  // The second photo has no region of its own, but looking at it must not discard the one drawn on
  // the first.
  tap(1);
  EXPECT_FALSE(controller->aiInpaintSelectionForCurrentImage().has_value());
  tap(0);
  EXPECT_EQ(controller->aiInpaintSelectionForCurrentImage(), drawn);
}

TEST_F(DetailAiRepaintTest, ARunStoresTheEditClearsTheFormAndUndoKeepsThePatch) {
  QStringList covers;
  const EventSubscription listening =
      events.on(QStringLiteral("ogp_project_cover_updated"), [&](const QVariant& v) { covers << v.toString(); });
  open();
  select();
  const QStringList chosen = referenceFiles(1, QStringLiteral("r"));
  await(controller->addAiInpaintReferencePaths(chosen));
  await(controller->runAiInpaint(QStringLiteral("去掉路人")));

  // If no edit was stored, the last message bar is printed, since it usually tells why the run
  // stopped.
  ASSERT_EQ(edits(), 1) << (view.bars.empty() ? QString() : view.bars.back().content).toStdString();
  EXPECT_EQ(view.bars.back().content, QStringLiteral("AI 重绘完成"));
  EXPECT_EQ(standIn.requests().size(), 1);
  EXPECT_EQ(detailEngine.aiInpaintEngine.references, 1);
  EXPECT_TRUE(QFileInfo::exists(patchPath()));
  EXPECT_EQ(queryText(QStringLiteral("SELECT prompt FROM ogp_ai_inpaint_edits")), QStringLiteral("去掉路人"));
  EXPECT_FALSE(controller->aiInpaintSelection().has_value());
  EXPECT_TRUE(controller->aiInpaintReferencePaths().isEmpty());
  EXPECT_EQ(controller->aiInpaintFormResetCount(), 1);
  EXPECT_FALSE(controller->isAiInpaintRunning());
  EXPECT_EQ(controller->aiInpaintPromptHistory().recent(), QStringList{QStringLiteral("去掉路人")});
  // Loading a new history object reads the settings store, so this proves more than the line
  // above, which only sees what the controller holds in memory.
  EXPECT_EQ(AiInpaintPromptHistory::load().recent(), QStringList{QStringLiteral("去掉路人")}) << "saved";
  EXPECT_EQ(covers, QStringList{QString::number(projectId)});
  EXPECT_TRUE(controller->imageIsEdited(photos[0]));

  // Undo removes the row that patchPath() reads, so the path is taken while the row is still
  // there. The file has to survive, because a redo needs it again.
  const QString patch = patchPath();
  ASSERT_TRUE(controller->canUndo());
  await(controller->undo());
  EXPECT_EQ(edits(), 0);
  EXPECT_TRUE(QFileInfo::exists(patch)) << "kept for redo";
}

TEST_F(DetailAiRepaintTest, ACancelledRequestStoresNothingAlsoWhenANewRunStartedMeanwhile) {
  open();
  select();
  const QStringList chosen = referenceFiles(1, QStringLiteral("r"));
  await(controller->addAiInpaintReferencePaths(chosen));
  QCoro::Task<> cancelled = controller->runAiInpaint(QStringLiteral("第一次"));
  // Waiting for the upload step makes sure the cancel hits a run already under way, not one that
  // has yet to begin its work.
  ASSERT_TRUE(pumpUntil([&] { return detailEngine.aiInpaintEngine.uploadRegions.size() == 1; }));
  controller->cancelAiInpaint();
  EXPECT_FALSE(controller->isAiInpaintRunning());
  EXPECT_TRUE(controller->aiInpaintSelection().has_value()) << "the form is kept";
  EXPECT_EQ(controller->aiInpaintReferencePaths(), chosen);

  // The second run starts while the task of the first is still unfinished. Only after it is the
  // first one awaited, so a late ending of the cancelled run would show up as a second edit or as
  // the wrong prompt.
  await(controller->runAiInpaint(QStringLiteral("第二次")));
  await(std::move(cancelled));
  EXPECT_EQ(edits(), 1);
  EXPECT_EQ(queryText(QStringLiteral("SELECT prompt FROM ogp_ai_inpaint_edits")), QStringLiteral("第二次"));
  EXPECT_FALSE(controller->isAiInpaintRunning());
}

TEST_F(DetailAiRepaintTest, FailuresRemoveWhatWasStoredOrOpenTheSizeDialog) {
  open();
  select();
  // Composing comes after the edit has been stored, so this failure has to take back both the row
  // and the patch file.
  detailEngine.composeError = "合成失败";
  await(controller->runAiInpaint(QStringLiteral("去掉路人")));
  EXPECT_EQ(edits(), 0) << "the stored edit went again";
  QStringList files;
  // The project folder holds no other files in this test, so any file found here, at any depth,
  // would be a patch left behind.
  for (QDirIterator it(projectFolder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) files << it.next();
  EXPECT_TRUE(files.isEmpty()) << files.join(u' ').toStdString() << ": the patch went with it";
  EXPECT_EQ(view.bars.back().title, QStringLiteral("AI 重绘失败"));
  EXPECT_FALSE(controller->canUndo());
  EXPECT_FALSE(controller->imageIsEdited(photos[0]));
  EXPECT_TRUE(controller->aiInpaintSelection().has_value()) << "a failed run keeps the form";

  detailEngine.composeError.reset();
  // An error with this prefix is shown in the size dialog and not in a message bar. The compose
  // error is cleared above, as the run must now fail at the upload.
  detailEngine.aiInpaintEngine.uploadError = "OGP_AI_SIZE:selection_too_small";
  const std::size_t bars = view.bars.size();
  await(controller->runAiInpaint(QStringLiteral("去掉路人")));
  ASSERT_EQ(sizeDialogs.size(), 1);
  EXPECT_FALSE(sizeDialogs[0].isEmpty());
  EXPECT_EQ(view.bars.size(), bars) << "the dialog in place of a bar";
  EXPECT_EQ(edits(), 0);
}

TEST_F(DetailAiRepaintTest, ChoicesAreSavedOnlyWhenTheyChangeAndAPresetChangeNormalisesAgain) {
  open();
  // These two values are already in force, so setting them is no change and must write nothing.
  // The next two differ and are stored under their names.
  controller->setAiInpaintOutputTier(AiInpaintOutputTier::k1);
  controller->setAiInpaintGptQuality(AiInpaintGptQuality::autoQuality);
  EXPECT_FALSE(appStorage().read(kAiInpaintOutputTierKey).has_value());
  EXPECT_FALSE(appStorage().read(kAiInpaintGptQualityKey).has_value());
  controller->setAiInpaintOutputTier(AiInpaintOutputTier::k4);
  controller->setAiInpaintGptQuality(AiInpaintGptQuality::high);
  EXPECT_EQ(appStorage().readString(kAiInpaintOutputTierKey), QStringLiteral("k4"));
  EXPECT_EQ(appStorage().readString(kAiInpaintGptQualityKey), QStringLiteral("high"));

  select({100.3, 100.3, 300.7, 200.7});
  // This is the region as the controller kept it, not the raw edges passed in. The expected result
  // below is worked out from it.
  const OgpEdgeRect before = *controller->aiInpaintSelection();
  // The work base turns out larger than the row says: the preview grid changes under the region.
  detailEngine.dimensions[QStringLiteral("p0.jpg")] = {3000, 2400};
  await(controller->ensureWorkBaseLogicalForId(photos[0]));
  controller->setAiInpaintModelPreset(AiImageModelPreset::nanoBanana);
  const OgpImageModel image = *controller->selectedImage();
  const QSizeF preview = controller->previewContentSizeFor(image);
  // The steps are the preview pixels per pixel of the work base, now 3000 × 2400. Mind the order
  // at the end of the call: height comes before width.
  const OgpEdgeRect expected = ogpNormalizePreviewSelectionRect(before, preview.width() / 3000, preview.height() / 2400,
                                                                preview.height(), preview.width());
  EXPECT_EQ(controller->aiInpaintModelPreset(), AiImageModelPreset::nanoBanana);
  EXPECT_EQ(*controller->aiInpaintSelection(), expected);
}

// Two repaints are set up, one over the face with sequence 1 and one far away with sequence 5. The
// first plan may hold only the overlapping one; a replacement between the two sequences then
// brings in the other.
TEST_F(DetailAiRepaintTest, AFaceChangeClearsTheRepaintsOverItsFullResolutionRegionAndThoseAfterIt) {
  exec(QStringLiteral("UPDATE ogp_images SET width = 4000, height = 3000"));
  detailEngine.dimensions[QStringLiteral("p0.jpg")] = {4000, 3000};
  const std::int64_t faceId = addFace(photos[0]);  // box (10, 20, 30, 40), no landmarks
  const std::int64_t near = addAiEdit(photos[0], 1);
  const std::int64_t far = addAiEdit(photos[0], 5);
  // Overlapping the face at full resolution; in preview pixels the face box would lie left of it.
  exec(QStringLiteral("UPDATE ogp_ai_inpaint_edits SET crop_left = 35, crop_top = 50, crop_width = 20, crop_height = 20, "
                      "selection_left = 35, selection_top = 50, selection_width = 20, selection_height = 20 WHERE id = %1")
           .arg(near));
  exec(QStringLiteral("UPDATE ogp_ai_inpaint_edits SET crop_left = 3000, crop_top = 2000, crop_width = 50, "
                      "crop_height = 50, selection_left = 3000, selection_top = 2000, selection_width = 50, "
                      "selection_height = 50 WHERE id = %1")
           .arg(far));
  open();
  const OgpFaceModel target = face(photos[0], faceId);
  const auto ids = [](const std::vector<OgpAiInpaintEdit>& list) {
    std::vector<std::int64_t> out;
    for (const OgpAiInpaintEdit& edit : list) out.push_back(edit.id);
    return out;
  };
  OgpAiInpaintClearPlan plan = await(controller->planAiInpaintClearForFaceChange(target));
  EXPECT_EQ(ids(plan.intersecting), std::vector<std::int64_t>{near});
  EXPECT_EQ(ids(plan.toRemove), ids(plan.intersecting)) << "no replacement: nothing later";

  // A replacement at sequence 3: the later repaint goes too, and the near one is not listed twice.
  exec(QStringLiteral("INSERT INTO ogp_face_replacements (project_id, target_face_id, source_face_id, blend_seq, "
                      "updated_at) VALUES (%1, %2, %2, 3, 0)")
           .arg(projectId)
           .arg(faceId));
  // The near repaint has sequence 1, before the replacement, and is listed for its overlap. The
  // far one is listed because 5 is later than 3, although it touches nothing.
  plan = await(controller->planAiInpaintClearForFaceChange(target, true));
  EXPECT_EQ(ids(plan.toRemove), (std::vector<std::int64_t>{near, far}));
}

// The side panel bound to the controller as the page binds it: unconfigured, configured through the settings
// button, then a run from its button that stores a patch and leaves the form empty.
TEST_F(DetailAiRepaintTest, ThePanelConfiguredFromItsBannerRunsARepaintAndEmptiesTheForm) {
  // Set before open(), so the page starts without a connection and the banner has to appear.
  configured = false;
  open();
  const QStringList chosen = referenceFiles(1, QStringLiteral("panel"));
  int dialogs = 0;
  OgpAiInpaintPanelServices services;
  // These lambdas are coroutines and reach their captures through the closure object. The services
  // must therefore stay alive while a call is running, which holds because they are declared
  // before the panel.
  services.showApiSettings = [&](AiImageModelPreset) -> QCoro::Task<bool> {
    ++dialogs;
    configured = true;  // the user filled in the stand-in's address and saved
    co_return true;
  };
  services.pickFiles = [&](FilePickerTypeGroup) -> QCoro::Task<QStringList> { co_return chosen; };
  OgpAiInpaintPanel panel;
  const auto refresh = [&] { panel.setInputs(ogpAiInpaintPanelInputsFor(*controller, services)); };
  // The panel is the context object, so the connection ends with it. The direct call after this
  // one is needed because no change has been signalled yet and the panel would have no inputs.
  QObject::connect(controller.get(), &OgpProjectDetailController::changed, &panel, refresh);
  refresh();
  panel.resize(OgpAiInpaintPanel::kWidth, 900);
  panel.show();
  EXPECT_TRUE(panel.banner()->isVisibleTo(&panel));
  EXPECT_EQ(panel.bannerHint()->text(), QStringLiteral("请选择服务商并填写令牌"));

  QTest::mouseClick(panel.settingsButton(), Qt::LeftButton);
  // The click only starts the settings task. The banner goes once the task has finished and the
  // controller has taken up the new settings, so the event loop has to turn.
  ASSERT_TRUE(pumpUntil([&] { return !panel.banner()->isVisibleTo(&panel); }));
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(panel.selectionHint()->isVisibleTo(&panel));

  select();
  EXPECT_FALSE(panel.selectionHint()->isVisibleTo(&panel));
  QTest::mouseClick(panel.addTile(), Qt::LeftButton);
  ASSERT_TRUE(pumpUntil([&] { return panel.referenceThumbs().size() == 1; }));
  // The spaces around the prompt must be gone in the stored row, which is compared further down
  // without them.
  panel.promptBox()->setPlainText(QStringLiteral("  去掉路人  "));
  QTest::mouseClick(panel.runButton(), Qt::LeftButton);
  // The row is written before the run is over, as composing still follows. Waiting for the row
  // alone could let the checks below look at a form that has not been emptied yet.
  ASSERT_TRUE(pumpUntil([&] { return edits() == 1 && !controller->isAiInpaintRunning(); }));
  EXPECT_TRUE(QFileInfo::exists(patchPath()));
  EXPECT_EQ(queryText(QStringLiteral("SELECT prompt FROM ogp_ai_inpaint_edits")), QStringLiteral("去掉路人"));
  EXPECT_TRUE(panel.promptText().isEmpty());
  EXPECT_EQ(panel.runButton()->text(), QStringLiteral("开始重绘"));
  ASSERT_TRUE(pumpUntil([&] { return panel.referenceThumbs().empty(); }));
  EXPECT_TRUE(panel.selectionHint()->isVisibleTo(&panel)) << "the selection went with the success";
  // The finished prompt comes back as the only recent chip, which shows that the history reached
  // the panel through the same refresh as the other inputs.
  ASSERT_EQ(panel.recentChips().size(), 1u);
  EXPECT_EQ(panel.recentChips()[0]->inputs().prompt, QStringLiteral("去掉路人"));
}

}  // namespace
}  // namespace ogp_import_test
