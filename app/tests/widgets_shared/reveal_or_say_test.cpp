// Showing written files in the file manager: the desktop's opener judged by its exit status (a stand-in
// xdg-open on PATH that notes its argument and ends as told), and the warning that names the folder when
// nothing showed it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "page/component/common/reveal_or_say.h"
#include "page/component/common/view_util_system.h"
#include "recording_view_util.h"
#include "run_until_done.h"

namespace {

using test_support::runUntilDone;

// PATH led first to a folder whose xdg-open writes its argument to a file and exits with `status`.
class StandInOpener {
 public:
  // Saves the old PATH before changing it, then writes the script, makes it executable and puts
  // its folder in front.
  explicit StandInOpener(int status) : _path(qgetenv("PATH")) {
    const QString script = _bin.filePath(QStringLiteral("xdg-open"));
    QFile file(script);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // `printf '%s'` adds no newline, so the file holds exactly the argument. The two-argument
    // `arg` fills %1 and %2 in one pass, so a path that contains such a marker is not filled in
    // again.
    file.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1'\nexit %2\n")
                   .arg(asked(), QString::number(status))
                   .toUtf8());
    // Flushes the script and lets go of it before it is run; a file still open for writing can be
    // refused execution.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("PATH", _bin.path().toLocal8Bit() + ':' + _path);
  }
  ~StandInOpener() { qputenv("PATH", _path); }
  QString asked() const { return _bin.filePath(QStringLiteral("asked")); }
  // Empty when the opener was never run, as the file then does not exist.
  QString askedFor() const {
    QFile file(asked());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
  }

 private:
  QTemporaryDir _bin;
  QByteArray _path;
};

TEST(ViewUtilSystemShowFolder, TheOpenersExitStatusSaysWhetherTheFolderWasShown) {
  QTemporaryDir results;
  const QString folder = QDir(results.path()).filePath(QStringLiteral("修复结果"));
  ASSERT_TRUE(QDir().mkpath(folder));
  struct Case {
    int status;
    bool shown;
  };
  for (const Case entry : {Case{0, true}, Case{3, false}, Case{4, false}}) {
    SCOPED_TRACE(entry.status);
    // Has to live through both checks: its destructor restores PATH, and the noted argument lies
    // in its temporary folder.
    const StandInOpener opener(entry.status);
    EXPECT_EQ(runUntilDone(ViewUtilSystem::showFolder(folder)), entry.shown);
    EXPECT_EQ(opener.askedFor(), QUrl::fromLocalFile(folder).toString()) << "the folder, as a file URL";
  }
}

TEST(RevealOrSay, AFolderOrFileNotShownIsNamedAndAShownOneNeedsNoWord) {
  auto view = std::make_shared<RecordingViewUtil>();
  auto page = std::make_unique<QWidget>();
  QStringList asked;
  bool answer = true;
  // Reads `answer` by reference at each call, so changing the variable below changes what later
  // attempts report.
  const RevealAttempt attempt = [&](QString path) -> QCoro::Task<bool> {
    asked << path;
    co_return answer;
  };
  runUntilDone(openFolderOrSay(page.get(), revealSayOn(view), QStringLiteral("/out/修复结果"), attempt));
  EXPECT_TRUE(view->bars.empty());
  answer = false;
  runUntilDone(openFolderOrSay(page.get(), revealSayOn(view), QStringLiteral("/out/修复结果/"), attempt));
  runUntilDone(revealFileOrSay(page.get(), revealSayOn(view), QStringLiteral("/out/修复结果/a.jpg"), attempt));
  // The attempt gets each path as given, trailing slash included; the messages below name the
  // folder without it.
  EXPECT_EQ(asked, (QStringList{"/out/修复结果", "/out/修复结果/", "/out/修复结果/a.jpg"}));
  ASSERT_EQ(view->bars.size(), 2U);
  EXPECT_EQ(view->bars[0].content, QStringLiteral("无法打开文件管理器，文件位于：/out/修复结果")) << "the folder itself";
  EXPECT_EQ(view->bars[1].content, QStringLiteral("无法打开文件管理器，文件位于：/out/修复结果")) << "the file's folder";
  EXPECT_EQ(view->bars[0].severity, InfoBarSeverity::Warning);
  // Made before the page is destroyed, so it turns null by itself when `reset` deletes the widget.
  const QPointer<QWidget> gone(page.get());
  page.reset();
  runUntilDone(openFolderOrSay(gone, revealSayOn(view), QStringLiteral("/out/修复结果"), attempt));
  // The attempt still answers false here, so the missing page is what keeps the count at 2.
  EXPECT_EQ(view->bars.size(), 2U) << "nothing said once the page has gone";
}

}  // namespace
