// Naming persons by the text recognised on their own photos: what is read, what is stored, how the
// progress counts, and how a run ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <algorithm>

#include "face_cluster_naming/fc_naming_fixture.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"

namespace fc_naming_test {
namespace {

using Event = FcOcrAutoNameProgressEvent;

// Copy of the four event fields these tests compare, so that a whole run can be checked against
// one literal list. A change in any message, count or running flag then shows up as a single
// mismatch.
struct Step {
  std::int64_t current;
  std::int64_t total;
  QString message;
  bool isRunning;
};

// Keeps the events in the order they were emitted, so comparing the result also checks the order
// of the progress steps.
std::vector<Step> stepsOf(const std::vector<Event>& events) {
  std::vector<Step> steps;
  for (const Event& event : events) steps.push_back({event.current, event.total, event.message, event.isRunning});
  return steps;
}

// The comparison of two Step vectors in EXPECT_EQ needs this operator. It has to stay in the same
// namespace as Step so that argument-dependent lookup finds it from inside the library headers.
bool operator==(const Step& a, const Step& b) {
  return a.current == b.current && a.total == b.total && a.message == b.message && a.isRunning == b.isRunning;
}

// GoogleTest finds this overload through the namespace of Step and uses it to print a failed
// comparison. Without it the elements would be shown as raw bytes.
void PrintTo(const Step& step, std::ostream* out) {
  *out << "(" << step.current << ", " << step.total << ", " << step.message.toStdString() << ", " << step.isRunning
       << ")";
}

class OcrNamingTest : public NamingTest {
 protected:
  // Builds a new controller per call, so a test that calls this twice carries nothing over from
  // the first controller. There is no page widget here. Tests that must reach the controller
  // during a run, for instance to cancel it, build their own instead.
  void run(bool fastOcr = false) {
    auto controller = makeNamingController();
    drive(controller->ocrNaming().start(flowPage(nullptr, *controller), fastOcr));
    EXPECT_FALSE(controller->ocrNaming().isRunning());
  }
  // The text by which progress messages refer to a person without a name, for example 人物7 for id
  // 7. A person who already has a name is referred to by that name.
  QString label(std::int64_t person) { return QStringLiteral("人物") + QString::number(person); }
};

// The flag, the cover path and the covers folder are set up beforehand so that the checks at the
// end can see the run clear them.
TEST_F(OcrNamingTest, NameCardOnTheFirstPhotoNamesThePersonAfterOneReadAndCountsAllItsPhotos) {
  exec(QStringLiteral("UPDATE fc_projects SET is_file_name_auto_named = 1 WHERE id = %1").arg(projectId));
  const std::int64_t person = addPerson();
  exec(QStringLiteral("UPDATE fc_clusters SET named_cover_image_path = '/old.jpg' WHERE id = %1").arg(person));
  ASSERT_TRUE(QDir().mkpath(namedCoversFolder()));
  for (const char* path : {"/p/a1.jpg", "/p/a2.jpg", "/p/a3.jpg"}) addPhoto(path, {person});
  // The first line holds no name, the second carries one behind a 姓名： mark, so the name has to be
  // found beyond the first line. Photos a2 and a3 get no text because they must not be read at
  // all.
  recognisedText["/p/a1.jpg"] = {QStringLiteral("合影留念"), QStringLiteral("姓名：张三")};

  run(true);

  EXPECT_EQ(nameOf(person), QStringLiteral("张三"));
  // One read out of three photos: the marked name ends the scan of this person.
  EXPECT_EQ(ocrCalls, (std::vector<std::string>{"/p/a1.jpg"}));
  const QString who = label(person);
  // The count goes 0, 1, 3. Reading the first photo gives 1 of 3, and once the name is found the
  // two unread photos are counted as done, so the bar still reaches its total.
  EXPECT_EQ(stepsOf(progress), (std::vector<Step>{{0, 0, "正在初始化 OCR...", true},
                                                  {0, 3, "开始扫描...", true},
                                                  {1, 3, "正在扫描 " + who + " 的第 1 张照片", true},
                                                  {3, 3, who + " 已识别为 张三", true},
                                                  {3, 3, "完成", false}}));
  // Looks at the last two entries alone, since other events may come before them. The clusters
  // event has to come before the project event.
  EXPECT_EQ(eventLog.mid(eventLog.size() - 2), (QStringList{"fc_clusters_updated", "fc_project_updated"}));
  ASSERT_EQ(view.bars.size(), 1U);
  EXPECT_EQ(view.bars[0].title, QStringLiteral("完成"));
  EXPECT_EQ(view.bars[0].content, QStringLiteral("OCR 命名完成"));
  EXPECT_EQ(view.bars[0].severity, InfoBarSeverity::Success);
  // The text pack must be released once for the one time it was ensured, or it would stay held
  // after the run.
  EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));
  // The naming marks of naming from file names are gone.
  EXPECT_EQ(fileNameFlag(), 0);
  EXPECT_EQ(coverOf(person), std::nullopt);
  EXPECT_FALSE(QDir(namedCoversFolder()).exists());
}

// Plain texts that are just a name count as votes, one per photo, and are weighed after the scan.
// A text marked as a name, such as 识别:李雷, decides at once and overrules the votes gathered so far.
TEST_F(OcrNamingTest, WordListVotesDecideOnlyWhenNoSurerNameTurnsUp) {
  struct Case {
    const char* label;
    QStringList photoTexts;  // one line per photo
    QString stored;
    QString lastRunningMessage;  // after the person's label
  };
  // In the first case 王芳 has photos 1 and 4 and 王芳芳 photos 2 and 3, so two stand against two and
  // length decides. In the second the shorter name wins by three to two, so the number of votes
  // goes before length. In the third 王芳 already has two votes when the marked name turns up.
  const std::vector<Case> cases{
      {"two votes each: the longer name", {"王芳", "王芳芳", "王芳芳", "王芳"}, "王芳芳", " 候选命名为 王芳芳"},
      {"three votes against two", {"王芳", "王芳芳", "王芳", "王芳芳", "王芳"}, "王芳", " 候选命名为 王芳"},
      {"a recognised name on the third photo beats two votes", {"王芳", "王芳", "识别:李雷", "王芳"}, "李雷",
       " 已识别为 李雷"},
  };
  int caseNumber = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new project per case keeps the persons and photos of earlier cases out of the scan and out
    // of the totals. It must be set before run() builds its controller.
    projectId = addProject(QStringLiteral("投票"), projectFolder);
    progress.clear();
    const std::int64_t person = addPerson();
    ++caseNumber;
    for (int k = 0; k < c.photoTexts.size(); ++k) {
      // The recognised texts are keyed by path and are not cleared between cases, so the case
      // number keeps the paths apart, for example /p/v2_0.jpg.
      const std::string path = "/p/v" + std::to_string(caseNumber) + "_" + std::to_string(k) + ".jpg";
      addPhoto(QString::fromStdString(path), {person});
      recognisedText[path] = {c.photoTexts[k]};
    }
    run();
    EXPECT_EQ(nameOf(person), c.stored);
    // Stops the test before the unsigned size() - 2 below could wrap around on a shorter list.
    ASSERT_GE(progress.size(), 2U);
    EXPECT_EQ(progress[progress.size() - 2].message, label(person) + c.lastRunningMessage);
    EXPECT_EQ(progress.back().message, QStringLiteral("完成"));
    // In the third case the name is found on photo 3 of 4, yet the count still ends at 4.
    EXPECT_EQ(progress.back().current, c.photoTexts.size());
  }
}

// The total is counted per person and photo: two for the first person and one for the second make
// 3, although there are just two files to read.
TEST_F(OcrNamingTest, AGroupPhotoIsReadOnceButCountsForEachOfItsPersons) {
  const std::int64_t first = addCluster(projectId, 2);  // more photos: scanned first
  const std::int64_t second = addCluster(projectId, 1);
  addPhoto(QStringLiteral("/p/group.jpg"), {first, second});
  addPhoto(QStringLiteral("/p/alone.jpg"), {first});
  // A text that yields no name, so the scan of the first person goes on to the group photo.
  recognisedText["/p/alone.jpg"] = {QStringLiteral("风景")};
  recognisedText["/p/group.jpg"] = {QStringLiteral("王芳")};

  run();

  // The photo where the person is alone is read first.
  EXPECT_EQ(ocrCalls, (std::vector<std::string>{"/p/alone.jpg", "/p/group.jpg"}));
  EXPECT_EQ(nameOf(first), QStringLiteral("王芳"));
  // The text of the group photo was used up by the first person. The second does not inherit it,
  // or two persons would get the same name from one text.
  EXPECT_EQ(nameOf(second), std::nullopt);
  // The group photo still advances the count while the second person is scanned.
  EXPECT_TRUE(std::any_of(progress.begin(), progress.end(), [&](const Event& e) {
    // Counts 1 and 2 belong to the first person's two photos, so the second person's step is
    // number 3 even though nothing is read for it.
    return e.current == 3 && e.message == "正在扫描 " + label(second) + " 的第 1 张照片";
  }));
  const Event last = lastEventOnly();
  EXPECT_EQ(last.current, 3);
  EXPECT_EQ(last.total, 3);
}

// The suspected person's photo carries a clearly marked name, so it would certainly be named if it
// were scanned.
TEST_F(OcrNamingTest, SuspectedClustersAreNeitherCountedNorScanned) {
  const std::int64_t isolated = addPerson(std::nullopt, true);
  addPhoto(QStringLiteral("/p/isolated.jpg"), {isolated});
  recognisedText["/p/isolated.jpg"] = {QStringLiteral("姓名：路人")};

  run();
  EXPECT_TRUE(ocrCalls.empty());
  EXPECT_EQ(nameOf(isolated), std::nullopt);
  const Event last = lastEventOnly();
  EXPECT_EQ(last.message, QStringLiteral("没有可扫描的照片"));
  EXPECT_EQ(last.total, 0);
  // A run that finds nothing to scan changes no names, so it sends no refresh and shows no bar. It
  // still ensures and releases the text pack, as checked below.
  EXPECT_FALSE(eventLog.contains(QStringLiteral("fc_clusters_updated")));
  EXPECT_TRUE(view.bars.empty());
  EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));

  // The second half keeps the suspected person in the project and adds a normal one. A total of 1
  // rather than 2 shows that the suspected photo is left out of the count.
  progress.clear();
  const std::int64_t person = addPerson();
  addPhoto(QStringLiteral("/p/person.jpg"), {person});
  recognisedText["/p/person.jpg"] = {QStringLiteral("姓名：张三")};
  run();
  EXPECT_EQ(ocrCalls, (std::vector<std::string>{"/p/person.jpg"}));
  EXPECT_EQ(lastEventOnly().total, 1);
  EXPECT_EQ(nameOf(person), QStringLiteral("张三"));
}

// The monitor's photo has no entry in recognisedText, which makes its recognition fail. The
// failure must neither end the run nor wipe the name already there.
TEST_F(OcrNamingTest, AHandGivenNameIsReplacedWhenANameIsFoundAndKeptOtherwise) {
  const std::int64_t teacher = addCluster(projectId, 2, false, std::nullopt, QStringLiteral("老师"));
  const std::int64_t monitor = addCluster(projectId, 1, false, std::nullopt, QStringLiteral("班长"));
  addPhoto(QStringLiteral("/p/t.jpg"), {teacher});
  addPhoto(QStringLiteral("/p/m.jpg"), {monitor});
  recognisedText["/p/t.jpg"] = {QStringLiteral("识别:王老师")};
  // m.jpg: recognition fails, which counts as a photo without text.

  run();
  EXPECT_EQ(nameOf(teacher), QStringLiteral("王老师"));
  EXPECT_EQ(nameOf(monitor), QStringLiteral("班长"));
  EXPECT_TRUE(messages().contains(QStringLiteral("正在扫描 老师 的第 1 张照片")));
  // The label stays the old name even in the message that announces the new one.
  EXPECT_TRUE(messages().contains(QStringLiteral("老师 已识别为 王老师")));
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("完成"));
}

// The first person has the larger count and is finished before the cancel; the second is cancelled
// on its first of two photos. The text of s2.jpg would name the second person, so a run that
// carried on would be noticed.
TEST_F(OcrNamingTest, CancellingDuringTheScanKeepsTheNamesStoredAndEndsCancelled) {
  const std::int64_t first = addCluster(projectId, 2);
  const std::int64_t second = addCluster(projectId, 1);
  addPhoto(QStringLiteral("/p/f.jpg"), {first});
  addPhoto(QStringLiteral("/p/s1.jpg"), {second});
  addPhoto(QStringLiteral("/p/s2.jpg"), {second});
  recognisedText["/p/f.jpg"] = {QStringLiteral("姓名：张三")};
  recognisedText["/p/s1.jpg"] = {QStringLiteral("风景")};
  recognisedText["/p/s2.jpg"] = {QStringLiteral("姓名：王五")};
  auto controller = makeNamingController();
  // Cancels from inside the recognition call for s1.jpg, so the request arrives while a read is
  // under way. The hook refers to the local controller, which is why run() cannot be used here.
  onCall = [&](FunctionId function, const std::string& path) {
    if (function == FunctionId::ocr_detect && path == "/p/s1.jpg") controller->cancelOcrAutoNaming();
  };

  drive(controller->ocrNaming().start(flowPage(nullptr, *controller), false));

  EXPECT_EQ(nameOf(first), QStringLiteral("张三"));
  // The read under way when the cancel came ends; nothing after it is read or stored.
  EXPECT_EQ(nameOf(second), std::nullopt);
  EXPECT_EQ(ocrCalls, (std::vector<std::string>{"/p/f.jpg", "/p/s1.jpg"}));
  const Event last = lastEventOnly();
  EXPECT_EQ(last.message, QStringLiteral("已取消"));
  // f.jpg and s1.jpg are counted, s2.jpg is not, which leaves 2 of 3.
  EXPECT_EQ(last.current, 2);
  EXPECT_EQ(last.total, 3);
  // There is no refresh after a cancel here, even though the first person's name was stored.
  // Reference naming differs and does refresh after a cancel.
  EXPECT_FALSE(eventLog.contains(QStringLiteral("fc_clusters_updated")));
  EXPECT_TRUE(view.bars.empty());
  EXPECT_FALSE(messages().contains(QStringLiteral("完成")));
  EXPECT_EQ(packCalls, (std::vector<QString>{"ensure:ocr", "release:ocr"}));
  EXPECT_EQ(callsOf(FunctionId::cancel_all_face_tasks), 1);
  EXPECT_FALSE(controller->ocrNaming().isRunning());
}

// Goes through the real button instead of calling the controller, so it covers the link from the
// dialog to the run. The dialog is looked up as a child of the page, which therefore has to be a
// live widget.
TEST_F(OcrNamingTest, TheProgressDialogsCancelButtonReachesTheRun) {
  const std::int64_t person = addCluster(projectId, 2);
  addPhoto(QStringLiteral("/p/a.jpg"), {person});
  addPhoto(QStringLiteral("/p/b.jpg"), {person});
  recognisedText["/p/a.jpg"] = {QStringLiteral("风景")};
  recognisedText["/p/b.jpg"] = {QStringLiteral("姓名：张三")};
  auto controller = makeNamingController();
  QWidget page;
  page.show();
  bool pressed = false;
  onCall = [&](FunctionId function, const std::string& path) {
    if (function != FunctionId::ocr_detect || path != "/p/a.jpg") return;
    auto* dialog = page.findChild<OcrAutoNameProgressDialog*>();
    // A failed ASSERT leaves this lambda and not the test. The flag then stays false, and the
    // check after the run stops the test.
    ASSERT_NE(dialog, nullptr) << "the dialog is open while the photos are read";
    for (QPushButton* button : dialog->body()->actionArea()->findChildren<QPushButton*>()) {
      // Skips other buttons and a cancel button that is hidden in the dialog's current state.
      if (button->text() != QStringLiteral("取消") || !button->isVisibleTo(dialog)) continue;
      // The click is delivered synchronously, so the cancel is registered before the read of a.jpg
      // returns.
      QTest::mouseClick(button, Qt::LeftButton);
      pressed = true;
    }
  };

  drive(controller->ocrNaming().start(flowPage(&page, *controller), false));

  ASSERT_TRUE(pressed) << "the dialog offers no cancel button";
  EXPECT_EQ(ocrCalls, (std::vector<std::string>{"/p/a.jpg"})) << "nothing is read after the cancel";
  EXPECT_EQ(nameOf(person), std::nullopt);
  EXPECT_EQ(lastEventOnly().message, QStringLiteral("已取消"));
  EXPECT_EQ(callsOf(FunctionId::cancel_all_face_tasks), 1);
}

}  // namespace
}  // namespace fc_naming_test
