// The version check against a scripted cloud, the version dialog and its update action, and the installer
// download dialog over a scripted downloader.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include "data/app_storage.h"
#include "page/component/common/view_util_loading.h"
#include "page/shell/app_version_checker.h"
#include "page/shell/download_dialog.h"
#include "page/shell/version_dialog.h"
#include "run_until_done.h"
#include "shell_dialog_fixture.h"
#include "sign_in_doubles.h"
#include "utils/app_key_value_store.h"

namespace shell_test {
namespace {

using test_support::runUntilDone;

// Both paths serve twice: they script the transport's answers and later pick out the requests that
// were sent.
const QString kLast = QStringLiteral("/version/last");
const QString kDetail = QStringLiteral("/version/detail");

// The record's id (7) and its build number are different values, and the detail request is
// expected to carry the id. The default link names a web page, so a test that wants the download
// branch must pass a link whose path ends in .dmg. A null videoUrl gives a dialog without a video.
QJsonObject versionJson(int build, const QString& downUrl = QStringLiteral("https://d.test/page")) {
  return QJsonObject{{"id", 7},           {"platform", "linux"}, {"version", build},       {"versionName", "2.6.0"},
                     {"desc", ""},        {"downUrl", downUrl},  {"videoUrl", QJsonValue::Null}, {"reviewStatus", 1},
                     {"activeStatus", 1}, {"createTime", qint64(1700000000000)}};
}

TEST(DirectInstallerUrlTest, PathEndsInTheDiskImageExtension) {
  // The path alone decides, in either letter case. A .dmg in the query or after the # does not
  // count, nor does one followed by another extension. The address with the unclosed bracket
  // cannot be parsed and, like the empty one, yields false.
  const std::vector<std::pair<QString, bool>> cases = {
      {QStringLiteral("https://d.test/app-2.6.0.dmg"), true},
      {QStringLiteral("https://d.test/APP-2.6.0.DMG?sig=abc#top"), true},
      {QStringLiteral("https://d.test/download?file=app.dmg"), false},
      {QStringLiteral("https://d.test/page#app.dmg"), false},
      {QStringLiteral("https://d.test/app.dmg.html"), false},
      {QStringLiteral("http://[::1"), false},
      {QString(), false},
  };
  for (const auto& [url, direct] : cases) EXPECT_EQ(isDirectInstallerUrl(url), direct) << url.toStdString();
}

TEST(InstallerFileNameTest, LastSegmentWithoutQuery) {
  // The query holds a slash of its own, so cutting at the last slash of the whole text would give
  // "y"; the query has to go first. The last case has no slash at all, and the name is then the
  // whole text before the question mark.
  EXPECT_EQ(installerFileName(QStringLiteral("https://d.test/a/b/App-2.6.dmg?x=1/y")), QStringLiteral("App-2.6.dmg"));
  EXPECT_EQ(installerFileName(QStringLiteral("https://d.test/a/App.dmg")), QStringLiteral("App.dmg"));
  EXPECT_EQ(installerFileName(QStringLiteral("App.dmg?v=2")), QStringLiteral("App.dmg"));
}

class VersionCheckTest : public ShellDialogTest {
 protected:
  // The stored build, 25, is what the service's record is compared with: 24 and 25 count as up to
  // date, 26 as newer.
  VersionCheckTest() {
    appStorage().write(QString::fromLatin1(app_storage_keys::kVersion), QStringLiteral("25"));
    AppVersionCheckerDeps deps;
    deps.cloud = cloud();
    deps.view = &view;
    // The context is asked for through a callback, so a test can clear contextMounted while a
    // check is waiting and the check then gets null.
    deps.context = [this]() -> QWidget* { return contextMounted ? window.get() : nullptr; };
    // Stands in for the real dialog and records the build and the number of details, so no window
    // opens in these tests.
    deps.showVersionDialog = [this](QWidget*, const Version& version, const QList<VersionDetail>& details) {
      shownVersions.append(version.version);
      shownDetails = details.size();
    };
    checker = std::make_unique<AppVersionChecker>(std::move(deps));
  }
  // Bars of other severities are left out, so a test on this list says nothing about warnings or
  // errors.
  QStringList successBars() const {
    QStringList texts;
    for (const InfoBarOptions& bar : view.bars)
      if (bar.severity == InfoBarSeverity::Success) texts << bar.content;
    return texts;
  }

  SignInViewRecorder view;
  bool contextMounted = true;
  QList<qint64> shownVersions;
  // Starts at -1 so that a dialog that was not shown differs from one shown with no details.
  qsizetype shownDetails = -1;
  // Declared last, so it is destroyed before the view and the flags that its dependencies point
  // to.
  std::unique_ptr<AppVersionChecker> checker;
};

struct CheckCase {
  const char* name;
  std::optional<int> latest;  // none: the service has no record
  bool silent;
  bool dialog;
  bool upToDateBar;
};

TEST_F(VersionCheckTest, DialogOnlyWhenBehindBarOnlyWithFeedback) {
  // A newer build gives the dialog whether or not the check is silent. Otherwise the bar appears,
  // and just for a check that is not silent: build 24 from the menu gives the bar, build 25
  // checked silently gives nothing.
  const std::vector<CheckCase> cases = {
      {"same build, from the menu", 25, false, false, true},
      {"same build, silent", 25, true, false, false},
      {"older record", 24, false, false, true},
      {"newer, silent", 26, true, true, false},
      {"newer, from the menu", 26, false, true, false},
  };
  for (const CheckCase& item : cases) {
    shownVersions.clear();
    view.bars.clear();
    // Each case gets a new checker because a checker keeps the record it has loaded, and one from
    // an earlier case could decide a later one. The dependencies are given by position, so a
    // change to the order of the struct's fields has to be followed here.
    checker = std::make_unique<AppVersionChecker>(AppVersionCheckerDeps{
        cloud(), &view, [this]() -> QWidget* { return window.get(); },
        [this](QWidget*, const Version& version, const QList<VersionDetail>&) { shownVersions.append(version.version); }, {}});
    transport->answerSuccess(kLast, versionJson(*item.latest));
    transport->answerSuccess(kDetail, QJsonArray{QJsonObject{{"id", 1}, {"versionId", 7}, {"title", "新功能"}}});
    runUntilDone(checker->checkVersion(item.silent));
    EXPECT_EQ(!shownVersions.isEmpty(), item.dialog) << item.name;
    // The whole list is compared, so a case that expects the bar fails on a second success bar as
    // well as on a missing one.
    EXPECT_EQ(successBars() == QStringList{QStringLiteral("当前已经是最新版本")}, item.upToDateBar) << item.name;
    // The count is shared by the whole process, not held by the checker, so a reference left
    // behind would also show up in later cases and tests.
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << item.name;
  }
  // The details are asked for by the record's id, 7, and not by its build, 26.
  EXPECT_EQ(transport->requestsTo(kDetail).last().url.query(), QStringLiteral("versionId=7"));
}

// The first load keeps build 26 with two details. The second request fails, yet the check still
// compares the kept 26 with the stored 25 and shows the dialog with both details. A failed request
// must not be taken for "up to date", so no success bar may appear.
TEST_F(VersionCheckTest, KeptRecordStillCountsWhenTheServiceLaterHasNone) {
  transport->answerSuccess(kLast, versionJson(26));
  transport->answerSuccess(kDetail, QJsonArray{QJsonObject{{"id", 1}, {"versionId", 7}, {"title", "a"}},
                                               QJsonObject{{"id", 2}, {"versionId", 7}, {"title", "b"}}});
  runUntilDone(checker->loadVersion());
  ASSERT_TRUE(checker->latestVersion());
  EXPECT_EQ(checker->details().size(), 2);

  transport->answerFailure(kLast, QStringLiteral("9999"), QStringLiteral("网络连接失败"));
  runUntilDone(checker->checkVersion(false));
  EXPECT_EQ(shownVersions, QList<qint64>{26});
  EXPECT_EQ(shownDetails, 2);
  EXPECT_TRUE(successBars().isEmpty());
}

TEST_F(VersionCheckTest, NothingShownOnceTheContextIsGoneAndTheOverlayIsReleased) {
  // The closed gate holds the answer back, which leaves the check suspended in the middle of its
  // request. It must be closed before the check starts.
  transport->gate.close();
  transport->answerSuccess(kLast, versionJson(26));
  std::optional<bool> finished;
  // The lambda needs a name that lives to the end of the test: a coroutine lambda reads its
  // captures from the closure object, and a temporary one would be gone when the check resumes.
  auto check = [&]() -> QCoro::Task<> {
    co_await checker->checkVersion(false);
    finished = true;
  };
  // The task starts running at the call and goes on although its result is dropped; the overlay's
  // count of 1 below shows that it has reached the wait.
  check();
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 1);
  // The context has to go before the gate opens, so that the check finds it missing when the
  // answer arrives.
  contextMounted = false;
  transport->gate.open();
  settle();
  // The flag is set after the awaited call, so it also shows that the check came to its normal end
  // and did not hang or throw.
  EXPECT_EQ(finished, true);
  EXPECT_EQ(ViewUtilLoading::referenceCount(), 0);
  EXPECT_TRUE(shownVersions.isEmpty());
  EXPECT_TRUE(view.bars.isEmpty());
}

class VersionDialogTest : public ShellDialogTest {
 protected:
  // Opens the real dialog with the browser and the download replaced by recorders. The task is
  // kept in the fixture while the dialog is open, and a second call replaces the first task, so
  // close the earlier dialog before opening another.
  VersionDialog* open(Version version, QList<VersionDetail> details, bool installerDownloads) {
    VersionDialogDeps deps;
    deps.openUrl = [this](const QUrl& url) {
      opened.append(url.toString());
      return true;
    };
    deps.showDownload = [this](QWidget*, const QString& url, const QString& name) { downloads.append(url + " " + name); };
    deps.installerDownloads = installerDownloads;
    shown.emplace(showVersionDialog(window.get(), std::move(version), std::move(details), std::move(deps)));
    return topView<VersionDialog>();
  }
  // The video link is set after parsing because the JSON helper sends null for it.
  static Version version(const QString& downUrl, std::optional<QString> videoUrl = std::nullopt) {
    Version record = Version::fromJson(versionJson(26, downUrl));
    record.videoUrl = std::move(videoUrl);
    return record;
  }

  QStringList opened;
  QStringList downloads;
  std::optional<QCoro::Task<>> shown;
};

TEST_F(VersionDialogTest, HeadingDateAndOnlyTheBlocksThatExist) {
  VersionDialog* bare = open(version(QStringLiteral("https://d.test/page")), {}, false);
  ASSERT_NE(bare, nullptr);
  EXPECT_TRUE(hasLabel(bare, QStringLiteral("发现新版本 v2.6.0")));
  // The expected date is formatted from the same milliseconds in local time, so the test holds in
  // every time zone.
  EXPECT_TRUE(hasLabel(bare, QStringLiteral("更新于 ") +
                                 QDateTime::fromMSecsSinceEpoch(1700000000000).toString(QStringLiteral("yyyy-MM-dd"))));
  EXPECT_EQ(bare->videoView(), nullptr);
  EXPECT_TRUE(bare->entryBlocks().isEmpty());
  EXPECT_EQ(bare->updateButton()->text(), QStringLiteral(" 立即更新"));
  topDialog()->finish();

  VersionDetail withText{1, 7, QStringLiteral("新功能"), QStringLiteral("说明"), std::nullopt};
  // One text carries both image addresses, separated by a comma, and must give two image widgets.
  // They are counted right after opening, without waiting for a picture to load.
  VersionDetail withImages{2, 7, QStringLiteral("新界面"), std::nullopt, QStringLiteral("http://127.0.0.1:9/a.png,http://127.0.0.1:9/b.png")};
  VersionDialog* full = open(version(QStringLiteral("https://d.test/page"), QStringLiteral("https://v.test/intro.mp4")),
                             {withText, withImages}, false);
  ASSERT_NE(full->videoView(), nullptr);
  const QList<QWidget*> blocks = full->entryBlocks();
  ASSERT_EQ(blocks.size(), 2);
  EXPECT_TRUE(hasLabel(blocks[0], QStringLiteral("说明")));
  EXPECT_EQ(blocks[0]->findChildren<QWidget*>(QStringLiteral("versionImage")).size(), 0);
  EXPECT_EQ(blocks[1]->findChildren<QWidget*>(QStringLiteral("versionImage")).size(), 2);
}

struct UpdateCase {
  const char* name;
  QString downUrl;
  bool installerDownloads;
  bool download;
};

TEST_F(VersionDialogTest, UpdateClosesTheDialogThenDownloadsOrOpensTheBrowser) {
  // A download needs both a direct installer link and support for it; otherwise the link goes to
  // the browser. The third row uses the platform's constant as input and as expectation, so it
  // holds whether the platform supports downloads or not.
  const std::vector<UpdateCase> cases = {
      {"page link", QStringLiteral("https://d.test/page"), true, false},
      {"installer, downloads supported", QStringLiteral("https://d.test/App.DMG?x=1"), true, true},
      {"installer on this platform", QStringLiteral("https://d.test/App.dmg"), kInstallerDownloadsSupported,
       kInstallerDownloadsSupported},
      {"query only mentions it", QStringLiteral("https://d.test/get?f=App.dmg"), true, false},
  };
  for (const UpdateCase& item : cases) {
    opened.clear();
    downloads.clear();
    VersionDialog* dialog = open(version(item.downUrl), {}, item.installerDownloads);
    dialog->updateButton()->click();
    // Checked straight after the click, before the test lets further events run: the dialog must
    // already be closed by then.
    EXPECT_EQ(topDialog(), nullptr) << item.name;
    EXPECT_EQ(downloads.size(), item.download ? 1 : 0) << item.name;
    EXPECT_EQ(opened, item.download ? QStringList{} : QStringList{item.downUrl}) << item.name;
    if (item.download) {
      EXPECT_EQ(downloads.first(), item.downUrl + QStringLiteral(" 2.6.0")) << item.name;
    }
    // Lets pending work of this dialog finish before the next round replaces its task.
    settle();
  }
}

// Transfers nothing. It keeps the latest request, and the tests play the download by calling that
// request's onProgress and onStatus themselves.
class ScriptedDownloader final : public InstallerDownloader {
 public:
  QString start(InstallerDownloadRequest next) override {
    request = std::move(next);
    ++starts;
    // The ids count from 1, so the first download is "task-1", the id a cancel is expected to
    // name.
    return QStringLiteral("task-%1").arg(starts);
  }
  void cancel(const QString& taskId) override { cancelled.append(taskId); }

  InstallerDownloadRequest request;
  int starts = 0;
  QStringList cancelled;
};

class DownloadDialogTest : public ShellDialogTest {
 protected:
  // The downloader is shared with the dialog, so the test can still read its cancelled list after
  // the dialog has closed. Files go to the temporary folder, and opening the installer is recorded
  // instead of done.
  DownloadDialog* open() {
    DownloadDialogDeps deps{downloader, temp.path(), [this](const QUrl& file) {
                              openedFiles.append(file.toLocalFile());
                              return true;
                            }};
    shown.emplace(showDownloadDialog(window.get(), kUrl, QStringLiteral("2.6.0"), std::move(deps)));
    return topView<DownloadDialog>();
  }

  const QString kUrl = QStringLiteral("https://d.test/files/App-2.6.0.dmg?token=1");
  QTemporaryDir temp;
  std::shared_ptr<ScriptedDownloader> downloader = std::make_shared<ScriptedDownloader>();
  QStringList openedFiles;
  std::optional<QCoro::Task<>> shown;
};

TEST_F(DownloadDialogTest, ReplacesAnEarlierFileAndShowsWholePercentages) {
  const QString target = temp.filePath(QStringLiteral("App-2.6.0.dmg"));
  {
    // The inner scope closes the file, so the old content is on disk before the dialog opens.
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("old");
  }
  DownloadDialog* dialog = open();
  ASSERT_NE(dialog, nullptr);
  // The old file is gone as soon as the dialog is open, before any progress has been reported.
  EXPECT_FALSE(QFile::exists(target));
  EXPECT_EQ(downloader->request.url, kUrl);
  EXPECT_EQ(downloader->request.fileName, QStringLiteral("App-2.6.0.dmg"));
  EXPECT_EQ(downloader->request.baseFolder, temp.path());
  EXPECT_EQ(dialog->targetPath(), target);

  // Percentages are cut off, not rounded: 0.257 gives 25 and 0.999 gives 99, so 100 is not shown
  // early. Values outside the range are held to it, -1 to 0 and 1.5 to 100. The last step goes
  // back from 100 to 50, which is the figure the label is checked for below.
  const std::vector<std::pair<double, int>> steps = {{0.257, 25}, {0.999, 99}, {-1, 0}, {1.5, 100}, {0.5, 50}};
  for (const auto& [fraction, percent] : steps) {
    downloader->request.onProgress(fraction);
    EXPECT_EQ(dialog->percentage(), percent) << fraction;
    EXPECT_EQ(dialog->progressBar()->value(), percent);
  }
  EXPECT_TRUE(hasLabel(dialog, QStringLiteral("正在下载 50%，不要关闭该窗口哦")));
  downloader->request.onStatus(InstallerDownloadStatus::Failed);
  EXPECT_EQ(topView<DownloadDialog>(), dialog);  // a failure leaves it open at its percentage
  // Closing after a failure still cancels the task by its id.
  topDialog()->finish();
  settle();
  EXPECT_EQ(downloader->cancelled, QStringList{QStringLiteral("task-1")});
}

TEST_F(DownloadDialogTest, CompletionClosesAndAsksBeforeOpeningTheInstaller) {
  open();
  downloader->request.onStatus(InstallerDownloadStatus::Complete);
  settle();
  EXPECT_EQ(topView<DownloadDialog>(), nullptr);
  // A finished download closes the dialog by itself, and that close must not cancel the task as a
  // close by hand does.
  EXPECT_TRUE(downloader->cancelled.isEmpty());
  QWidget* question = topDialog()->content();
  EXPECT_TRUE(hasLabel(question, QStringLiteral("下载完成，是否立即安装")));
  // The installer's path is the base folder plus the file name without the query.
  click(button(question, QStringLiteral("确定")));
  EXPECT_EQ(openedFiles, QStringList{temp.filePath(QStringLiteral("App-2.6.0.dmg"))});

  // The second round declines, so the count must stay at the one file opened in the first round.
  open();
  downloader->request.onStatus(InstallerDownloadStatus::Complete);
  settle();
  click(button(topDialog()->content(), QStringLiteral("再想想")));
  EXPECT_EQ(openedFiles.size(), 1);
}

}  // namespace
}  // namespace shell_test
