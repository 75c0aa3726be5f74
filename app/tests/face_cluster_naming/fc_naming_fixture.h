// A project detail controller whose naming runs meet a scripted engine: text recognition answers by photo
// path, the single-photo face job by the embeddings given for the photo, and the test can step in when a
// call arrives (to cancel, to break the database). The model pack calls and the name extractor are
// recorded test doubles; progress and change events are kept in order.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <bridge/bridge_reader.h>
#include <bridge/codec.h>
#include <bridge/function_ids.h>
#include <bridge/records/cluster.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/face/face_feature.h"
#include "face_cluster_controllers/fc_detail_fixture.h"
#include "service/native/person_name_extractor.h"

namespace fc_naming_test {

using bridge::FunctionId;
using fc_detail_test::DetailTest;
using test_support::Bytes;

// What the batch face job of one reference photo was asked.
struct FaceJobCall {
  // The job fields are filled in answerCall in the order the arguments lie on the wire; the
  // progress port, which comes after singlePersonPhotos, is used there and not kept.
  std::vector<std::string> paths;
  double threshold = 0;
  bool singlePersonPhotos = false;
  // From here on an empty optional means the call passed no value, so a test can tell a setting
  // left out from one sent as false or zero.
  std::optional<bool> saliency;
  std::optional<float> saliencyThreshold;
  std::optional<bool> wholeImage;
  std::optional<float> quality;
  std::optional<float> scoreThreshold;
  std::optional<bool> skipClustering;
};

// One face on a reference photo: its detection score, box area (as width, height 1) and embedding.
struct ScriptedFace {
  float score = 0.9F;
  // Becomes the box {0, 0, area, 1}: an area of 100 is a box 100 wide and 1 high.
  float area = 100;
  // Left empty, it still takes its place in the result, so faces and embeddings keep the same
  // indexes.
  std::vector<float> embedding;
};

// A test scripts the maps and hooks, makes a controller and hands a naming task to drive, which
// answers each engine call through answerNewCalls and answerCall. Afterwards it checks the rows,
// the recorded calls and the events. The records grow over the whole test, so a test with several
// runs clears what it checks per run.
class NamingTest : public DetailTest {
 protected:
  void SetUp() override {
    DetailTest::SetUp();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without a
    // folder for its reference photos.
    ASSERT_TRUE(photoDir.isValid());
    projectFolder = projectsRoot() + QStringLiteral("/fc_naming");
    projectId = addProject(QStringLiteral("毕业照"), projectFolder);
    // Each event is kept whole in progress and as a bare word in eventLog, where its order
    // relative to the change events can be checked.
    progressSubscription = events.on(QStringLiteral("fc_ocr_auto_name_progress"), [this](const QVariant& value) {
      progress.push_back(value.value<FcOcrAutoNameProgressEvent>());
      eventLog.push_back(QStringLiteral("progress"));
    });
    for (const char* name : {"fc_clusters_updated", "fc_project_updated"}) {
      // The name is captured as a pointer, which stays valid after the loop because it points to a
      // string literal.
      changeSubscriptions.push_back(events.on(QString::fromLatin1(name), [this, name](const QVariant& value) {
        EXPECT_EQ(value.toLongLong(), projectId);
        eventLog.push_back(QString::fromLatin1(name));
      }));
    }
  }

  std::unique_ptr<FcProjectDetailController> makeNamingController() {
    Project project;
    project.id = projectId;
    project.path = projectFolder;
    // The lambda reads modelsReady at the time of the question, so a test may change it after the
    // controller is made.
    FcProjectDetailContext context{database(), FaceClusterService(lib.client()), [this] { return modelsReady; }, view,
                                   events, clock()};
    context.enginesLoaded = heldBasicLoad();
    context.naming.modelPacks = recordingPacks();
    // The controller gets the address of a fixture member, so it must be destroyed before the
    // fixture; a local in the test body is.
    context.naming.nameExtractor = &extractor;
    return std::make_unique<FcProjectDetailController>(project, std::move(context));
  }

  // Pack calls land in packCalls as "ensure:<name>" and "release:<name>".
  FcModelPacks recordingPacks() {
    FcModelPacks packs;
    // The name is taken by value so that it lives in the coroutine frame across the await. The
    // captured this lives in the closure instead, so the closure must outlast a suspended call.
    packs.ensurePack = [this](QString name) -> QCoro::Task<> {
      // Recorded before the hook and the failure, so an ensure that throws is still seen in
      // packCalls.
      packCalls.push_back(QStringLiteral("ensure:") + name);
      if (onEnsurePack) {
        auto hook = onEnsurePack();
        co_await hook;
      }
      // Looked at after the hook, which can therefore set the failure while the pack is still
      // loading.
      if (packFailure) throw std::runtime_error(packFailure->toStdString());
    };
    packs.releasePack = [this](QString name) -> QCoro::Task<> {
      packCalls.push_back(QStringLiteral("release:") + name);
      // Makes the lambda a coroutine although it awaits nothing.
      co_return;
    };
    return packs;
  }

  // Runs the naming task to its end, answering the engine as scripted and moving the clock past the
  // dialog's wait; rethrows what the run threw.
  void drive(QCoro::Task<> task) {
    auto outcome = std::make_shared<test_support::TaskOutcome<void>>();
    test_support::watchTask(std::move(task), outcome);
    // The timer does two jobs: once it has fired it is no longer active, which ends the loop, and
    // its firing is an event, so the blocking wait at the bottom of the loop cannot last forever.
    QTimer safety;
    safety.setSingleShot(true);
    safety.start(test_support::kSafetyTimeout);
    while (!outcome->done()) {
      // A fatal assertion returns from drive only; the test body goes on after it.
      ASSERT_TRUE(safety.isActive()) << "the naming run did not end within the safety timeout";
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      // Goes round again after an answer, because the answer may bring a new call or the end of
      // the run. The clock is moved only when no call is waiting, so dialog timers do not overtake
      // scripted answers.
      if (answerNewCalls() || outcome->done()) continue;
      if (clock()->pendingTimers() > 0) {
        clock()->advanceBy(FcNamingFlow::kDialogDelayMs);
        continue;
      }
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // the database thread answers
    }
    // Reached only when the run is done, so a test can wrap drive in EXPECT_THROW.
    if (outcome->error) std::rethrow_exception(outcome->error);
  }

  // Rows -------------------------------------------------------------------------------------------------

  std::int64_t addPerson(std::optional<QString> name = std::nullopt, bool isolated = false) {
    return addCluster(projectId, 0, isolated, std::nullopt, std::move(name));
  }
  // A photo of the project with one face of each given person.
  std::int64_t addPhoto(const QString& path, const std::vector<std::int64_t>& persons) {
    const std::int64_t imageId = addImage(projectId, path);
    // A person listed twice gets two faces on the same photo.
    for (std::int64_t person : persons) addFace(imageId, person);
    return imageId;
  }
  // A face of the person with this embedding, made its cover when asked.
  std::int64_t addPersonFace(std::int64_t person, const std::vector<float>& embedding,
                             std::optional<double> confidence = 0.9, bool cover = true) {
    // The counter is raised first, giving /p/face_1.jpg, /p/face_2.jpg and so on, so each face has
    // a photo of its own.
    const std::int64_t imageId = addImage(projectId, QStringLiteral("/p/face_%1.jpg").arg(++_facePhotos));
    const std::int64_t faceId = addFace(imageId, person, confidence);
    setFeature(faceId, embedding);
    // With the default, every further face takes over as cover; pass false to keep the earlier
    // one.
    if (cover) setRepresentativeFace(person, faceId);
    return faceId;
  }
  void setFeature(std::int64_t faceId, const std::vector<float>& embedding) {
    // The id and the embedding are captured as copies, so the statement does not depend on the
    // caller's variables.
    write([faceId, embedding](SqliteConnection& db) {
      db.prepare("UPDATE fc_faces SET feature = ? WHERE id = ?").bindBlob(1, encodeFaceFeature(embedding)).bind(2, faceId).run();
      return std::int64_t{0};
    });
  }
  std::optional<QString> nameOf(std::int64_t person) {
    return queryText(QStringLiteral("SELECT name FROM fc_clusters WHERE id = %1").arg(person));
  }
  std::optional<QString> coverOf(std::int64_t person) {
    return queryText(QStringLiteral("SELECT named_cover_image_path FROM fc_clusters WHERE id = %1").arg(person));
  }
  std::int64_t fileNameFlag() {
    return queryInt(QStringLiteral("SELECT is_file_name_auto_named FROM fc_projects WHERE id = %1").arg(projectId));
  }
  // A reference photo file that exists.
  QString referencePhoto(const QString& fileName) {
    const QString path = photoDir.filePath(fileName);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // The content is no real image. Faces for the photo come from facesOnPhoto under the returned
    // path, and the file is closed when the QFile goes out of scope.
    file.write("jpeg");
    return path;
  }
  QString namedCoversFolder() const { return projectFolder + QStringLiteral("/named_covers"); }

  // Checks -------------------------------------------------------------------------------------------------

  // Exactly one event with a clear running flag, and it is the last; gives it.
  FcOcrAutoNameProgressEvent lastEventOnly() {
    EXPECT_FALSE(progress.empty());
    // EXPECT_FALSE does not stop the function, and back() on an empty vector is undefined, hence
    // the early return.
    if (progress.empty()) return {};
    int ended = 0;
    // Events that run, run and stop add 0, 0 and 1. Events of an earlier run count too unless
    // progress was cleared.
    for (const FcOcrAutoNameProgressEvent& event : progress) ended += event.isRunning ? 0 : 1;
    EXPECT_EQ(ended, 1) << "one closing event per run";
    EXPECT_FALSE(progress.back().isRunning);
    return progress.back();
  }
  QStringList messages() const {
    QStringList texts;
    for (const FcOcrAutoNameProgressEvent& event : progress) texts << event.message;
    return texts;
  }
  int callsOf(FunctionId function) const {
    int count = 0;
    // Counts calls as they were dispatched, whether or not they have been answered yet.
    for (const auto& call : fake.dispatched) count += call.functionId == bridge::to_int(function) ? 1 : 0;
    return count;
  }

  // The engine script ----------------------------------------------------------------------------------

  std::map<std::string, QStringList> recognisedText;  // by photo path; absent: the call fails
  // Unlike recognisedText, a missing path is no failure here: the photo gets a successful result
  // without faces.
  std::map<std::string, std::vector<ScriptedFace>> facesOnPhoto;  // by photo path
  // When set, fetching the result fails with this text although the face job before it succeeded.
  std::optional<std::string> lastClusterResultError;
  std::vector<std::string> ocrCalls;
  std::vector<FaceJobCall> faceJobs;
  // Runs when a call arrives, before it is answered.
  std::function<void(FunctionId, const std::string& path)> onCall;

  // Extractor: surnames 王, 张, 李; the recogniser finds what follows "识别:" in a text.
  PersonNameExtractor extractor{[](const QString& asset) -> std::expected<QString, QString> {
                                  return asset.contains(QStringLiteral("surnames")) ? QStringLiteral("王\n张\n李")
                                                                                     : QStringLiteral("john");
                                },
                                [](QStringList texts) -> QCoro::Task<QList<std::optional<QString>>> {
                                  QList<std::optional<QString>> names;
                                  for (const QString& text : texts) {
                                    // The prefix is three characters long, so "识别:王五" gives "王五".
                                    // Texts without it add an empty entry, which keeps one answer
                                    // per text in the same order.
                                    if (text.startsWith(QStringLiteral("识别:"))) names.append(text.mid(3));
                                    else names.append(std::nullopt);
                                  }
                                  co_return names;
                                }};

  QTemporaryDir photoDir;
  QString projectFolder;
  std::int64_t projectId = 0;
  std::vector<QString> packCalls;
  std::optional<QString> packFailure;
  std::function<QCoro::Task<>()> onEnsurePack;
  std::vector<FcOcrAutoNameProgressEvent> progress;
  QStringList eventLog;
  // Members are destroyed in reverse order, so the subscriptions go before progress and eventLog,
  // which their handlers write to.
  EventSubscription progressSubscription;
  std::vector<EventSubscription> changeSubscriptions;

 private:
  bool answerNewCalls() {
    bool answeredAny = false;
    // Works by index and reads the size anew each time, since answering or a hook may add calls to
    // the list; those are then handled in the same pass.
    for (std::size_t i = 0; i < fake.dispatched.size(); ++i) {
      if (answered.contains(i)) continue;
      answeredAny = true;
      answerCall(i);
    }
    return answeredAny;
  }

  void answerCall(std::size_t index) {
    // A copy, because the list may grow while the hook or the answer runs, which would leave a
    // reference dangling.
    const test_support::DispatchedCall call = fake.dispatched[index];
    bridge::BridgeReader reader(call.arguments, bridge::Direction::app_to_engine);
    const auto function = static_cast<FunctionId>(call.functionId);
    switch (function) {
      case FunctionId::ocr_detect: {
        const auto path = bridge::read<std::string>(reader);
        ocrCalls.push_back(path);
        // Runs before the lookup, so the hook can still change what is recognised on this photo.
        if (onCall) onCall(function, path);
        const auto found = recognisedText.find(path);
        if (found == recognisedText.end()) {
          answer(index, test_support::errorMessage("识别失败"));
          return;
        }
        // A path with an empty list is answered as a success with no lines, which differs from a
        // path that is absent.
        std::vector<std::string> lines;
        for (const QString& line : found->second) lines.push_back(line.toStdString());
        answer(index, test_support::successMessage(lines));
        return;
      }
      case FunctionId::batch_process_with_progress: {
        FaceJobCall job;
        // The reader moves forward with every read, so these lines must keep the order and types
        // of the call's arguments.
        job.paths = bridge::read<std::vector<std::string>>(reader);
        job.threshold = bridge::read<double>(reader);
        job.singlePersonPhotos = bridge::read<bool>(reader);
        // The port number travels as text.
        const auto port = std::stoll(bridge::read<std::string>(reader));
        job.saliency = bridge::read<std::optional<bool>>(reader);
        job.saliencyThreshold = bridge::read<std::optional<float>>(reader);
        job.wholeImage = bridge::read<std::optional<bool>>(reader);
        job.quality = bridge::read<std::optional<float>>(reader);
        job.scoreThreshold = bridge::read<std::optional<float>>(reader);
        job.skipClustering = bridge::read<std::optional<bool>>(reader);
        // Stored before the hook runs, so the hook finds this job last in faceJobs;
        // resultForLastJob uses it later as well.
        faceJobs.push_back(job);
        if (onCall) onCall(function, job.paths.empty() ? std::string() : job.paths.front());
        (void)fake.post(port, test_support::successMessage(bridge::ClusterProgress{"detect", 1, 1, 1.0, "检测"}));
        (void)fake.post(port, test_support::closeMessage());
        // The answer comes after the progress message and the close message, so the progress
        // stream has ended by the time the call returns.
        answer(index, test_support::successMessage());
        return;
      }
      case FunctionId::get_last_cluster_result: {
        if (onCall) onCall(function, {});
        if (lastClusterResultError) {
          answer(index, test_support::errorMessage(*lastClusterResultError));
          return;
        }
        answer(index, test_support::successMessage(resultForLastJob()));
        return;
      }
      // Any other function succeeds with a zero, so a call the script does not cover cannot hold
      // up the run.
      default: answer(index, test_support::WireBytes().success().u64(0)); return;
    }
  }

  bridge::ClusterResult resultForLastJob() const {
    bridge::ClusterResult result;
    result.success = true;
    // With no job or no path the result is a success without any image.
    if (faceJobs.empty() || faceJobs.back().paths.empty()) return result;
    // Only the first path of the latest job is answered for.
    const std::string& path = faceJobs.back().paths.front();
    bridge::ImageFaceResult image;
    image.image_path = path;
    const auto found = facesOnPhoto.find(path);
    if (found != facesOnPhoto.end()) {
      for (const ScriptedFace& face : found->second) {
        bridge::FaceDetection detection;
        detection.box = {0, 0, face.area, 1};
        detection.score = face.score;
        image.faces.push_back(detection);
        image.embeddings.push_back(face.embedding);
      }
    }
    result.image_results.push_back(image);
    return result;
  }

  int _facePhotos = 0;
};

}  // namespace fc_naming_test
