// Imports that end without new persons: refused before they start, cancelled at each point the import
// looks at its cancel flag, and every other ending. Each import that started ends with exactly one report
// whose running flag is clear, and the page no longer counts the target persons it deleted.
#include <QDir>
#include <gtest/gtest.h>

#include "face_cluster_target_import/target_import_fixture.h"
#include "support/database_hold.h"

namespace fc_target_import_test {
namespace {

// Serves as the expected report of a cancelled import and, further down, as the error text of a
// job that was stopped without a cancel here.
const QString kTargetImportCancelled = QStringLiteral("已取消");

// With no error the message stays unset, which is a different case from an engine that sends a
// text.
bridge::ClusterResult failedResult(std::optional<std::string> error) {
  bridge::ClusterResult result;
  result.success = false;
  result.error_message = std::move(error);
  return result;
}

// A successful job with no clusters in its result stands for photos in which no face was found.
bridge::ClusterResult resultWithoutFaces() {
  bridge::ClusterResult result;
  result.success = true;
  return result;
}

TEST_F(TargetImportTest, NothingStartsWithoutPhotosOrWithoutModels) {
  struct Case {
    const char* name;
    bool withPhotos;
    bool modelsReady;
    std::vector<QString> bars;
  };
  // An empty choice of photos is ignored without a message, while missing models are explained by
  // one info bar. Neither case reaches the dialog, a report or the engine.
  const Case cases[] = {{"no photos", false, true, {}},
                        {"models not loaded", true, false, {QStringLiteral("模型尚未初始化，请稍后再试")}}};
  // Added once for both cases. Clearing the earlier target persons belongs to an import that runs,
  // so a refused one must leave this row in place.
  addEarlierTargetPerson(QStringLiteral("目标人物1"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.bars.clear();
    modelsReady = c.modelsReady;
    auto importer = makeImporter();
    const QStringList paths = c.withPhotos ? QStringList{photo(QStringLiteral("a.jpg"))} : QStringList{};
    QCoro::Task<> importing = start(*importer, paths, true);
    // Ready without running the event loop: the refusal does not wait for anything.
    EXPECT_TRUE(importing.isReady());
    EXPECT_FALSE(importer->targetImport().isRunning());
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(reported.empty());
    std::vector<QString> bars;
    for (const InfoBarOptions& bar : view.bars) bars.push_back(bar.content);
    EXPECT_EQ(bars, c.bars);
    EXPECT_EQ(count(QStringLiteral("fc_target_persons")), 1) << "the earlier persons stay";
    EXPECT_TRUE(fake.dispatched.empty());
  }
}

// An import asked for while the basic models still load waits for the load, busy and without dialog, report
// or engine call: it runs once the models are there, and is refused when the load fails.
TEST_F(TargetImportTest, AnImportDuringTheModelLoadWaitsForItsOutcome) {
  const QString a = photo(QStringLiteral("a.jpg"));
  for (const bool loads : {true, false}) {
    SCOPED_TRACE(loads ? "the models load" : "the load fails");
    nextCase();
    modelsReady = false;
    // Closing the gate holds the basic model load, so the import stays between being asked for and
    // being decided until endBasicLoad.
    basicLoad.close();
    auto importer = makeImporter();
    QCoro::Task<> importing = importer->targetImport().start(flowPage(window.get(), *importer), {a}, true, [] {});
    EXPECT_EQ(basicLoad.heldCount(), 1U);
    EXPECT_TRUE(importer->targetImport().isRunning()) << "neither a second import nor a clustering run starts";
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(view.bars.empty());
    EXPECT_TRUE(fake.dispatched.empty());
    endBasicLoad(loads);
    if (loads) {
      // With the models there the import goes on as usual: it waits out the dialog delay, runs the
      // engine job and fetches the result.
      clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
      endJob(engineJob({a}, true, 0.9));
      answerResult(resultWithoutFaces());
    }
    await(std::move(importing));
    EXPECT_FALSE(importer->targetImport().isRunning());
    // Photos are measured only by an import that runs, so the list of asked paths stays empty when
    // the load fails.
    EXPECT_EQ(sizes->asked, loads ? QStringList{a} : QStringList{});
    std::vector<QString> bars;
    for (const InfoBarOptions& bar : view.bars) bars.push_back(bar.content);
    if (!loads) {
      // A failed load ends in the same refusal as models that were not ready from the start.
      EXPECT_EQ(bars, std::vector<QString>{QStringLiteral("模型尚未初始化，请稍后再试")});
    }
  }
}

// The refusal is tried at two moments: during the dialog delay, before any engine call, and while
// the engine job runs. Both times the later call must be ready at once.
TEST_F(TargetImportTest, AnImportAskedForWhileOneRunsDoesNothing) {
  const QString a = photo(QStringLiteral("a.jpg"));
  const QString b = photo(QStringLiteral("b.jpg"));
  auto importer = makeImporter();
  QCoro::Task<> first = importer->targetImport().start(flowPage(window.get(), *importer), {a}, true, [] {});
  // Still settling its dialog: already busy.
  QCoro::Task<> second = importer->targetImport().start(flowPage(window.get(), *importer), {b}, false, [] {});
  EXPECT_TRUE(second.isReady());
  clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
  const std::int64_t port = engineJob({a}, true, 0.9);
  QCoro::Task<> third = importer->targetImport().start(flowPage(window.get(), *importer), {b}, false, [] {});
  EXPECT_TRUE(third.isReady());
  EXPECT_EQ(window->findChildren<TargetPersonImportProgressDialog*>().size(), 1);

  endJob(port);
  answerResult(resultWithoutFaces());
  await(std::move(first));
  EXPECT_EQ(endings(), 1);
  // Only the first import's photo was ever measured, so neither refused call got as far as reading
  // b.jpg.
  EXPECT_EQ(sizes->asked, QStringList{a});
}

// The cancel is placed at seven moments. What differs is how far the import got, seen in the
// stored reference photos and in the engine calls; the ending is the same for all of them: one
// cancelled report, no info bar, no completion and no target persons left.
TEST_F(TargetImportTest, ACancelEndsTheImportAsCancelledAndLeavesTheProjectWithoutTargetPersons) {
  enum class When { DialogSettles, BeforeDeletion, WhilePhotosAreRead, DuringJob, AfterStreamClosed, EngineFailsAfterCancel, PageCloses };
  struct Case {
    const char* name;
    When when;
    // 0 while the cancel comes before the photos are stored, and 2, one for each path, from the
    // reading of the photos onwards.
    std::int64_t referencePhotos;  // stored before the cancel was seen
  };
  const Case cases[] = {
      {"while the dialog settles", When::DialogSettles, 0},
      {"while the old persons are deleted", When::BeforeDeletion, 0},
      {"while the photos are read", When::WhilePhotosAreRead, 2},
      {"during the engine job", When::DuringJob, 2},
      {"once the engine job has closed its stream", When::AfterStreamClosed, 2},
      {"and the stopped job fails", When::EngineFailsAfterCancel, 2},
      {"by closing the page", When::PageCloses, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextCase();
    addEarlierTargetPerson(QStringLiteral("目标人物1"));
    const QStringList paths{photo(QStringLiteral("a.jpg")), photo(QStringLiteral("b.jpg"))};
    auto importer = makeImporter();
    loadPage(*importer);
    // Without a count of 1 at the start, the 0 expected at the end would prove nothing.
    ASSERT_EQ(importer->targetPersonCount(), 1);

    std::optional<QCoro::Task<>> closing;
    if (c.when == When::DialogSettles) {
      QCoro::Task<> importing = importer->targetImport().start(flowPage(window.get(), *importer), paths, true, [this] { ++completions; });
      // Pressed before the clock moves, so the import finds the cancel when it wakes from the
      // dialog delay.
      pressCancel();
      clock()->advanceBy(FcTargetImportFlow::kDialogDelayMs);
      await(std::move(importing));
      EXPECT_FALSE(callOf(bridge::FunctionId::batch_process_with_progress)) << "the engine job never started";
    } else if (c.when == When::BeforeDeletion) {
      // The held database keeps the deletion of the earlier persons waiting while the button is
      // pressed. After the release the deletion still takes effect, as the count of 0 at the end
      // shows.
      test_support::DatabaseHold hold(database());
      QCoro::Task<> importing = start(*importer, paths, true);
      pressCancel();
      hold.release();
      await(std::move(importing));
      EXPECT_FALSE(callOf(bridge::FunctionId::batch_process_with_progress)) << "the engine job never started";
    } else if (c.when == When::WhilePhotosAreRead) {
      // The cancel comes from inside the measuring of a photo, so it lands in the middle of the
      // reading without depending on timing. It is set on the importer directly and not through
      // the dialog's button.
      importer->measureWith([this, cancelling = importer.get()](QString path) {
        cancelling->cancelImportTargetPerson();
        return measure(sizes, std::move(path));
      });
      QCoro::Task<> importing = start(*importer, paths, true);
      // Also stops when an engine job appears. A cancel that was missed then shows as a failure,
      // where waiting for the import alone would hang on a job that nobody answers.
      runUntil([&] { return importing.isReady() || callOf(bridge::FunctionId::batch_process_with_progress).has_value(); });
      if (callOf(bridge::FunctionId::batch_process_with_progress)) {
        ADD_FAILURE() << "the engine job started after the cancel";
        // Lets the unexpected job end so that the await below can return.
        endJob(engineJob(paths, true, 0.9));
      }
      await(std::move(importing));
      // Cancelled from its button, the dialog would have closed itself.
      if (TargetPersonImportProgressDialog* dialog = shownDialog()) DialogRoute::of(dialog)->finish();
    } else {
      QCoro::Task<> importing = start(*importer, paths, true);
      const std::int64_t port = engineJob(paths, true, 0.9);
      sendProgress(port, 0.4, "正在检测人脸");
      if (c.when == When::PageCloses) {
        // Closing the page waits for more than the import, so its task is kept and awaited at the
        // end of the case.
        closing = importer->onClose();
      } else {
        pressCancel();
      }
      // The first stop is sent by the cancel itself, before the import has seen another item from
      // the job.
      EXPECT_EQ(stopCalls().size(), 1U) << "the engine is asked to stop its face tasks";
      switch (c.when) {
        case When::DuringJob:
        case When::PageCloses:
          // This item reaches the import after the cancel. The import then sends the second stop
          // and leaves the stream, so posting to the port fails afterwards.
          sendProgress(port, 0.6, "仍在检测");
          EXPECT_EQ(stopCalls().size(), 2U) << "a cancel seen at the job's item stops the engine's job too";
          EXPECT_FALSE(fake.post(port, closeMessage())) << "the import let go of the job's stream";
          // The call that started the job has its own answer, separate from the items on the
          // stream, and it is still open here.
          answer(jobCall, successMessage());
          break;
        // The job runs to its regular end although the cancel is already set. The import must
        // still end as cancelled and not fetch the result.
        case When::AfterStreamClosed: endJob(port); break;
        case When::EngineFailsAfterCancel:
          // An error from a job that was stopped on purpose counts as part of the cancel, so no
          // failure bar may follow.
          ASSERT_TRUE(fake.post(port, test_support::errorMessage("任务已取消")));
          answer(jobCall, successMessage());
          break;
        // These moments are handled in the branches above and do not get here; naming them keeps
        // the switch complete for the enum.
        case When::DialogSettles:
        case When::BeforeDeletion:
        case When::WhilePhotosAreRead: break;
      }
      await(std::move(importing));
      EXPECT_FALSE(callOf(bridge::FunctionId::get_last_cluster_result)) << "a cancelled job's result is not fetched";
    }

    EXPECT_EQ(last().message, kTargetImportCancelled);
    EXPECT_EQ(endings(), 1);
    EXPECT_FALSE(importer->targetImport().isRunning());
    EXPECT_FALSE(importer->importCancelled()) << "the next import starts without the old cancel";
    EXPECT_TRUE(view.bars.empty()) << "a cancel is not reported as a failure";
    // The completion callback belongs to imports that ended without a cancel, so it must not run
    // here.
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(count(QStringLiteral("fc_target_persons")), 0);
    EXPECT_EQ(count(QStringLiteral("fc_target_person_images")), c.referencePhotos);
    if (closing) {
      // The page takes its dialog with it.
      if (TargetPersonImportProgressDialog* dialog = shownDialog()) DialogRoute::of(dialog)->finish();
      // Closing the page first waits for its settle time on the test's clock and then for the
      // engine calls still open. Both have to be served before its task can end.
      clock()->advanceBy(FcProjectDetailController::kCloseSettleMs);
      answerPendingCalls(WireBytes().success().u64(1));
      await(std::move(*closing));
    } else {
      EXPECT_EQ(shownDialog(), nullptr) << "the cancel button closed the dialog";
      EXPECT_EQ(importer->targetPersonCount(), 0) << "the page still counted the deleted persons";
    }
  }
}

// Each case ends the import at another stage, but the aftermath is shared: one final report, one
// info bar, a closed dialog, one completion and no earlier target persons left. Unlike a refused
// import, one that finds no usable photo has already deleted them.
TEST_F(TargetImportTest, EveryOtherEndingReportsOnceClosesTheDialogAndTellsTheUser) {
  enum class Ending {
    NoPhotoOnDisk,
    PhotoCannotBeMeasured,
    JobFailedWithText,
    JobFailedWithoutText,
    JobStoppedElsewhere,
    NoFace,
    StreamFails
  };
  struct Case {
    const char* name;
    Ending ending;
    QString message;
    InfoBarSeverity severity;
    QString title;
    QString bar;
  };
  // The report keeps this text unchanged, while the info bar shows only the part after the
  // bracketed tag, "内存不足".
  const QString tagged = QStringLiteral("[AI_ENGINE_INFERENCE_FAILED:cause=oom:model=face] 内存不足");
  const Case cases[] = {
      {"no photo on disk", Ending::NoPhotoOnDisk, "没有有效的照片文件", InfoBarSeverity::Warning, "提示",
       "没有有效的照片文件"},
      {"a photo that cannot be measured", Ending::PhotoCannotBeMeasured, "正在保存照片信息...", InfoBarSeverity::Error,
       "错误", "导入失败: 无法读取图片尺寸"},
      {"a failed job with an engine text", Ending::JobFailedWithText, tagged, InfoBarSeverity::Error, "错误", "内存不足"},
      {"a failed job without a text", Ending::JobFailedWithoutText, "分片失败", InfoBarSeverity::Error, "错误", "分片失败"},
      // Not cancelled here, so the import fails and the dialog closes (a cancelled ending keeps it open).
      {"a job stopped by someone else", Ending::JobStoppedElsewhere, "导入失败: 已取消", InfoBarSeverity::Error, "错误",
       "已取消"},
      {"no face in any photo", Ending::NoFace, "未检测到人脸", InfoBarSeverity::Warning, "提示", "未检测到人脸"},
      {"an engine error on the job's stream", Ending::StreamFails, "正在检测人脸", InfoBarSeverity::Error, "错误",
       "导入失败: 检测失败"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    nextCase();
    addEarlierTargetPerson(QStringLiteral("目标人物1"));
    auto importer = makeImporter();
    loadPage(*importer);
    // A photo gone from disk, and a folder where a photo was expected.
    QStringList paths{missingPhoto(QStringLiteral("gone.jpg"))};
    if (c.ending == Ending::NoPhotoOnDisk) {
      // A folder with a photo's name exists on disk but is not a file, so it must be sorted out
      // like the missing photo.
      ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("album.jpg")));
      paths.append(folder.filePath(QStringLiteral("album.jpg")));
    }
    // The missing photo stays in front of a real one, so these cases also show that a path that is
    // gone is skipped and does not end the import.
    if (c.ending != Ending::NoPhotoOnDisk) paths.append(photo(QStringLiteral("a.jpg")));
    // The last path is a.jpg, the only photo left. Removing its entry makes the measuring fail,
    // which ends the import before the engine job.
    if (c.ending == Ending::PhotoCannotBeMeasured) sizes->byPath.erase(paths.back());
    QCoro::Task<> importing = start(*importer, paths, false);

    // Dropping the first path leaves what the engine should receive: {gone.jpg, a.jpg} becomes
    // {a.jpg}.
    const QStringList kept = c.ending == Ending::NoPhotoOnDisk ? QStringList{} : paths.mid(1);
    switch (c.ending) {
      case Ending::NoPhotoOnDisk:
      case Ending::PhotoCannotBeMeasured: break;
      case Ending::StreamFails: {
        const std::int64_t port = engineJob(kept, false, 0.55);
        sendProgress(port, 0.3, "正在检测人脸");
        // The error comes on the job's stream after a progress item, so the import fails without
        // fetching a result.
        ASSERT_TRUE(fake.post(port, test_support::errorMessage("检测失败")));
        answer(jobCall, successMessage());
        break;
      }
      default:
        // These four endings share a job whose stream closes normally; they differ only in the
        // result fetched afterwards.
        endJob(engineJob(kept, false, 0.55));
        answerResult(c.ending == Ending::NoFace                ? resultWithoutFaces()
                     : c.ending == Ending::JobFailedWithText   ? failedResult(tagged.toStdString())
                     : c.ending == Ending::JobStoppedElsewhere ? failedResult(kTargetImportCancelled.toStdString())
                                                               : failedResult(std::nullopt));
    }
    await(std::move(importing));

    EXPECT_EQ(endings(), 1);
    EXPECT_FALSE(last().isRunning);
    // When measuring or the stream fails, the final report keeps the text of the last step, such
    // as "正在检测人脸", and the reason appears only in the info bar.
    EXPECT_EQ(last().message, c.message);
    // Fatal, because the next lines index the first bar.
    ASSERT_EQ(view.bars.size(), 1U);
    EXPECT_EQ(view.bars[0].severity, c.severity);
    EXPECT_EQ(view.bars[0].title, c.title);
    EXPECT_EQ(view.bars[0].content, c.bar);
    EXPECT_EQ(shownDialog(), nullptr);
    EXPECT_EQ(completions, 1) << "the dialog hands over to the page also after a failure";
    EXPECT_FALSE(importer->targetImport().isRunning());
    EXPECT_EQ(count(QStringLiteral("fc_target_persons")), 0);
    EXPECT_EQ(importer->targetPersonCount(), 0) << "the page still counted the deleted persons";
    // Both cases stop before photo rows are stored and before the engine is called. In the others
    // the one usable photo has its row, and it stays although the import failed.
    if (c.ending == Ending::NoPhotoOnDisk || c.ending == Ending::PhotoCannotBeMeasured) {
      EXPECT_FALSE(callOf(bridge::FunctionId::batch_process_with_progress));
      EXPECT_EQ(count(QStringLiteral("fc_target_person_images")), 0);
    } else {
      EXPECT_EQ(count(QStringLiteral("fc_target_person_images")), 1) << "the reference photo rows stay";
    }
  }
}

}  // namespace
}  // namespace fc_target_import_test
