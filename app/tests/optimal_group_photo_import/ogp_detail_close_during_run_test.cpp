// Closing the detail page while one of its long runs waits: the controller leaves the registry as the page
// does, the run resumes against it and ends, the controller goes, and the database holds what it held before
// or the finished run's whole result. Nothing reaches the closed page on the way.
#include <QPointer>

#include <future>
#include <optional>

#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/page/detail/ogp_detail_controller_tags.h"
#include "page/component/common/view_util_loading.h"
#include "routes/service_registry.h"
#include "support/pump_until.h"

namespace ogp_import_test {
namespace {

using test_support::pumpUntil;

// Closes the detail page in the middle of its long runs and compares the stored state before and
// after. One parameterized test walks a table of cases, whose callables prepare the data, start
// the run and read back what it may change. Closing means removing the controller from the
// registry, either while the database thread is held and the run waits behind it, or from a hook
// inside an engine double. Held work is then let go, and the test waits for the run to end and the
// controller to be destroyed before it checks messages, notifications and storage.
class DetailCloseDuringRunTest;
using Fixture = DetailCloseDuringRunTest;

// The cases fill this struct by position, so a new field belongs at the end, and an empty {} skips
// an optional one. The test calls prepare, start and stored unchecked, and the three defaulted
// callables only when they are set.
struct RunCase {
  const char* name;  // a test name
  // Stores what the run needs, before the page opens.
  std::function<void(Fixture&)> prepare;
  // Starts the run on the open page's controller.
  std::function<QCoro::Task<>(Fixture&, OgpProjectDetailController&)> start;
  // What the run may change, read before and after it: equal to before, or to `whole` when set.
  std::function<QString(Fixture&)> stored;
  // The stored state a finished run leaves, for runs that complete once their writes began.
  std::function<QString(Fixture&)> whole{};
  // Where the page closes: by default while the run waits for its first answer; else from inside the engine.
  std::function<void(Fixture&, std::function<void()> closePage)> closeWithin{};
  // Lets a held engine answer go on after the close.
  std::function<void(Fixture&)> release{};
};

void PrintTo(const RunCase& run, std::ostream* os) { *os << run.name; }

class DetailCloseDuringRunTest : public DetailFaceEditTest, public ::testing::WithParamInterface<RunCase> {
 public:
  // Needs no fixture object, so the cases receive the fixture as an argument instead of capturing
  // it. Being a member lets their lambdas reach the protected helpers.
  static std::vector<RunCase> longRuns();

 protected:
  void TearDown() override {
    ViewUtilLoading::releaseAll();
    DetailFaceEditTest::TearDown();
  }

  // Photo 0 with a closed-eyed face of person 1, photo 1 with the same person's open face.
  void closedEyeOnFirstOpenOnSecond() {
    exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1 WHERE id = %1").arg(projectId));
    photos = addSizedPhotos(2);
    const std::int64_t person = addCluster(projectId);
    target = addMarkedFace(photos[0], person);
    donor = addMarkedFace(photos[1], person);
    // Order matters: this update gives both faces 0.9, then the next lowers the target alone to
    // 0.1. The other way round the target would end at 0.9 too.
    exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = 0.9"));
    exec(QStringLiteral("UPDATE ogp_faces SET has_closed_eye = 1, min_eye_open_prob = 0.1 WHERE id = %1").arg(target));
  }
  void replaceTargetEarlier() {
    OgpReplacementRepository replacements(database(), clock());
    await(replacements.upsert(projectId, target, std::nullopt, donor, mode(0), 1));
  }
  std::int64_t addJpegPhotoWithStrokes() {
    const QString path = projectFolder + QStringLiteral("/a.jpg");
    writeFile(path, QByteArray("\xFF\xD8\xFF", 3) + " photo");
    const std::int64_t id = addPhoto(projectId, path);
    photos = {id};
    addMarkedFace(id);
    // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that returns a
    // value. The strokes matter: a photo without edits isn't baked at all.
    EXPECT_TRUE(ogpSaveCloneStampStrokes(ogpRetouchStrokesPath(projectFolder, id), {ogpDetailTestStroke(1)}));
    engineAnswers({ogpBakedImagePath(projectFolder, id)}, 1);
    return id;
  }
  static OgpAutoBestGroupOptions oneClickOn(std::int64_t base) {
    OgpAutoBestGroupOptions options;
    options.manualBaseImageId = base;
    options.replaceRange = 2.0;
    return options;
  }
  // The rows of a table, each as its columns joined, in id order.
  QString rows(const QString& table, const QString& columns) {
    // queryText() yields one value, so each row takes its own query with a growing offset. Two
    // rows might read "3<4;5<6"; an empty table gives an empty string.
    QStringList lines;
    const std::int64_t n = count(table);
    for (std::int64_t i = 0; i < n; ++i) {
      lines << queryText(QStringLiteral("SELECT %1 FROM %2 ORDER BY id LIMIT 1 OFFSET %3").arg(columns, table).arg(i))
                   .value_or(QStringLiteral("null"));
    }
    return lines.join(u';');
  }
  QString filesIn(const QString& folder) const { return QDir(folder).entryList(QDir::Files).join(u','); }

  std::vector<std::int64_t> photos;
  std::int64_t target = 0;
  std::int64_t donor = 0;
  // Owns the controller here in place of the inherited pointer, which stays null. The base
  // teardown therefore has no controller to wait for, and the test itself has to see it gone.
  ServiceRegistry registry;
};

QCoro::Task<> ended(QCoro::Task<bool> run) { co_await run; }

std::vector<RunCase> DetailCloseDuringRunTest::longRuns() {
  const auto replacementRows = [](Fixture& f) {
    return f.rows(QStringLiteral("ogp_face_replacements"), QStringLiteral("target_face_id || '<' || source_face_id"));
  };
  // In SQL, joining with NULL gives NULL, which would hide the id as well; ifnull keeps it, as in
  // "1:0.1;2:none".
  const auto eyeStates = [](Fixture& f) {
    return f.rows(QStringLiteral("ogp_faces"), QStringLiteral("id || ':' || ifnull(min_eye_open_prob, 'none')"));
  };
  return {
      {"OneClick",
       [](Fixture& f) { f.closedEyeOnFirstOpenOnSecond(); },
       [](Fixture& f, OgpProjectDetailController& c) { return c.runAutoBestGroup(Fixture::oneClickOn(f.photos[0])); },
       [=](Fixture& f) { return replacementRows(f) + u'|' + f.filesIn(f.projectFolder + QStringLiteral("/.ogp_preview")); }},
      {"OneClickEyeBatch",
       [](Fixture& f) {
         f.closedEyeOnFirstOpenOnSecond();
         f.exec(QStringLiteral("UPDATE ogp_faces SET min_eye_open_prob = NULL WHERE id = %1").arg(f.donor));
         // The double calls its hook before each item, so at least one is needed for the page to
         // close. A second call changes nothing: closePage returns at once.
         f.detailEngine.eyeBatchItems = {bridge::ClusterProgress{}, bridge::ClusterProgress{}};
       },
       [](Fixture& f, OgpProjectDetailController& c) { return c.runAutoBestGroup(Fixture::oneClickOn(f.photos[0])); },
       [=](Fixture& f) { return replacementRows(f) + u'|' + eyeStates(f); }, {},
       [](Fixture& f, std::function<void()> closePage) { f.detailEngine.beforeEyeItem = closePage; }},
      {"Export",
       [](Fixture& f) {
         f.photos = f.addPhotos(2, true);
         f.detailEngine.dimensions[QStringLiteral("p0.jpg")] = {1000, 800};
       },
       [](Fixture& f, OgpProjectDetailController& c) -> QCoro::Task<> {
         // The wrapper drops the job's result. It touches neither reference after the await, by
         // when the controller may be gone.
         co_await c.runExportJob(f.projectsRoot() + QStringLiteral("/out"), PrExportScope::all, OgpExportFormat::jpg,
                                 95, 0, {}, {});
       },
       [](Fixture& f) { return f.filesIn(f.projectsRoot() + QStringLiteral("/out")); }},
      {"Bake",
       [](Fixture& f) { f.addJpegPhotoWithStrokes(); },
       [](Fixture& f, OgpProjectDetailController& c) { return c.bakeImageForImage(f.photos[0]); },
       [](Fixture& f) {
         // Three parts in one string: "||0" before the bake, and for photo 1 "1|1|1" after a
         // complete one. A baked file left without its rows would read "||1" and fail the
         // comparison.
         return f.rows(QStringLiteral("ogp_baked_images"), QStringLiteral("image_id")) + u'|' +
                f.rows(QStringLiteral("ogp_baked_faces"), QStringLiteral("image_id")) + u'|' +
                QString::number(QFileInfo::exists(ogpBakedImagePath(f.projectFolder, f.photos[0])));
       }},
      {"AiRepaint",
       [](Fixture& f) {
         f.photos = f.addSizedPhotos(1);
         f.detailEngine.dimensions[QStringLiteral("p0.jpg")] = {1000, 800};
         f.detailEngine.aiInpaintEngine.roi = {std::vector<std::uint8_t>(8, 0), 100, 50, 400, 300, false};
         f.withDeps = [](OgpProjectDetailControllerDeps& deps) {
           deps.loadAiImageApiSettings = []() -> QCoro::Task<AiImageApiSettings> {
             AiImageApiSettings settings;
             settings.setConnection(AiImageModelPreset::image2,
                                    AiImageModelConnection{QStringLiteral("http://127.0.0.1:9/v1"), QStringLiteral("sk"), {}});
             co_return settings;
           };
         };
       },
       [](Fixture&, OgpProjectDetailController& c) {
         c.setAiInpaintSelection(OgpEdgeRect{100, 100, 300, 200});
         return c.runAiInpaint(QStringLiteral("去掉路人"));
       },
       [](Fixture& f) { return f.rows(QStringLiteral("ogp_ai_inpaint_edits"), QStringLiteral("image_id")); }},
      {"ReplaceAFace",
       [](Fixture& f) { f.closedEyeOnFirstOpenOnSecond(); },
       [](Fixture& f, OgpProjectDetailController& c) {
         // These lookups run while the database thread is held, so they only finish if the
         // controller already has the faces loaded.
         return ended(c.applyFaceReplace(f.faceOn(c, f.photos[0], f.target), f.faceOn(c, f.photos[1], f.donor), {}, Fixture::mode(0)));
       },
       replacementRows},
      {"RestoreAFace",
       [](Fixture& f) {
         f.closedEyeOnFirstOpenOnSecond();
         f.replaceTargetEarlier();
       },
       [](Fixture& f, OgpProjectDetailController& c) { return c.restoreFaceReplacement({}, f.photos[0], f.target); },
       replacementRows},
      {"ExpressionEdit",
       [](Fixture& f) { f.closedEyeOnFirstOpenOnSecond(); },
       [](Fixture& f, OgpProjectDetailController& c) {
         OgpExpressionControls controls;
         controls.values[0] = 0.5;
         return ended(c.applyFaceExpressionEdit(f.faceOn(c, f.photos[0], f.target), controls, {}, 0));
       },
       replacementRows},
      {"DeletePhotos",
       [](Fixture& f) {
         f.closedEyeOnFirstOpenOnSecond();
         f.addAiEdit(f.photos[0], 2, QStringLiteral(".ogp_preview/patch.png"));
       },
       [](Fixture& f, OgpProjectDetailController& c) { return c.deleteImageIds({f.photos[0]}); },
       [](Fixture& f) {
         // With photos 1 and 2 this starts as "1:0;2:0|1", and a finished run leaves "1:1;2:0|".
         // Marking the photo deleted but keeping its edit row would give "1:1;2:0|1", which
         // matches neither.
         return f.rows(QStringLiteral("ogp_images"), QStringLiteral("id || ':' || is_deleted")) + u'|' +
                f.rows(QStringLiteral("ogp_ai_inpaint_edits"), QStringLiteral("image_id"));
       },
       [](Fixture& f) { return QStringLiteral("%1:1;%2:0|").arg(f.photos[0]).arg(f.photos[1]); }},
      {"AddFacesInARegion",
       [](Fixture& f) {
         f.exec(QStringLiteral("UPDATE ogp_projects SET is_clustered = 1"));
         f.photos = f.addSizedPhotos(1);
         f.detailEngine.dimensions[QStringLiteral("p0.jpg")] = {1000, 800};
         bridge::ImageFaceResult found;
         found.image_path = "crop";
         bridge::FaceDetection face;
         face.box = {400, 400, 80, 80};
         face.score = 0.5f;
         found.faces = {face};
         found.embeddings = {{0.0f, 1.0f}};
         f.engine.importOutput.image_results = {found};
         f.engine.importItems = {{"crop", "running", "", 0.5, 1, 0}};
       },
       [](Fixture& f, OgpProjectDetailController& c) {
         return c.addFacesInSelectedRegion(nullptr, f.photos[0], OgpEdgeRect{300, 300, 600, 600});
       },
       [](Fixture& f) { return f.rows(QStringLiteral("ogp_faces"), QStringLiteral("image_id")); }, {},
       [](Fixture& f, std::function<void()> closePage) {
         f.engine.beforeImportItem = [closePage](std::size_t) { closePage(); };
       }},
      {"ClosedEyeCheckOfOnePhoto",
       [](Fixture& f) {
         f.photos = f.addSizedPhotos(1);
         f.addFace(f.photos[0]);
         // Shut before the run, so an eye answer the run asks for stays out until release, after
         // the page has closed. The face must then still read "none" and not the double's 0.95.
         f.detailEngine.eyeGate.close();
       },
       [](Fixture& f, OgpProjectDetailController& c) { return ended(c.detectClosedEyeForImage(f.photos[0])); },
       eyeStates, {}, {}, [](Fixture& f) { f.detailEngine.eyeGate.open(); }},
  };
}

TEST_P(DetailCloseDuringRunTest, ClosingThePageMidRunEndsItWithoutTheGoneControllerOrHalfAResult) {
  const RunCase& run = GetParam();
  run.prepare(*this);
  // Read before the controller exists, so a write made by merely opening the page would count as a
  // difference too.
  const QString before = run.stored(*this);

  std::unique_ptr<OgpProjectDetailController> made = makeController();
  ASSERT_NE(made, nullptr);
  const QString tag = ogpDetailControllerTag(projectId);
  OgpProjectDetailController* opened = registry.put(std::move(made), tag);
  ASSERT_NE(opened, nullptr);
  await(opened->initData());
  await(opened->idle());
  const QPointer<OgpProjectDetailController> live(opened);

  std::size_t barsAtClose = 0;
  int notificationsAtClose = 0;
  bool closed = false;
  // Later calls do nothing, since a hook may fire more than once. The counts are taken before the
  // removal, so a message sent by the removal itself is caught as well.
  const std::function<void()> closePage = [&] {
    if (closed) return;
    closed = true;
    barsAtClose = view.bars.size();
    notificationsAtClose = notifications;
    registry.remove<OgpProjectDetailController>(tag);
  };
  // Without a close from inside the engine, the database thread is held until the page has closed, so the
  // run waits on its first database step however fast that thread would have answered.
  std::promise<void> holdDatabase;
  std::optional<QCoro::Task<int>> databaseHeld;
  if (!run.closeWithin) {
    databaseHeld = database().run([held = holdDatabase.get_future().share()](SqliteConnection&) {
      held.wait();
      return 0;
    });
  }
  // The promise is fulfilled before the await, which would otherwise never finish. Resetting the
  // task makes a further call do nothing; a second set_value() would throw.
  const auto releaseDatabase = [&] {
    if (!databaseHeld) return;
    holdDatabase.set_value();
    await(std::move(*databaseHeld));
    databaseHeld.reset();
  };
  if (run.closeWithin) run.closeWithin(*this, closePage);
  QCoro::Task<> running = run.start(*this, *opened);
  if (run.closeWithin) {
    ASSERT_TRUE(pumpUntil([&] { return closed; })) << "the run never reached the engine step that closes the page";
  } else {
    // Read before the close, as ending the hold lets the run finish. It is asserted only after the
    // release, so a failure doesn't leave the test with the database thread still held.
    const bool waiting = !running.isReady();
    closePage();
    releaseDatabase();
    ASSERT_TRUE(waiting) << "the run is waiting, not refused";
  }
  if (run.release) run.release(*this);

  // Both have to be true before storage is compared: an unfinished run could still write, and a
  // controller that stays alive has outlived its page.
  EXPECT_TRUE(pumpUntil([&] { return running.isReady() && live.isNull(); }))
      << "the run ended: " << running.isReady() << ", the controller went: " << live.isNull();
  EXPECT_EQ(view.bars.size(), barsAtClose) << "no message for the closed page";
  EXPECT_EQ(notifications, notificationsAtClose) << "no change reached the closed page";
  const QString after = run.stored(*this);
  // Where a whole state is given, both it and no change at all pass; anything between fails.
  if (run.whole && after != before) {
    EXPECT_EQ(after, run.whole(*this)) << "a run that began writing completes";
  } else {
    EXPECT_EQ(after, before) << "a stopped run stores nothing";
  }
}

// The case name becomes the last part of the test's name, so it has to be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(LongRuns, DetailCloseDuringRunTest, ::testing::ValuesIn(DetailCloseDuringRunTest::longRuns()),
                         [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ogp_import_test
