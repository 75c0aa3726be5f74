// The build installed into a temporary prefix as a user would (`cmake --install`): the layout the README
// promises, a desktop entry the desktop's validator accepts, and the installed program started offscreen
// on an empty data folder, running from the prefix's own libraries to its first painted frame.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "user_folders.h"
#include "vexilo_test_paths.h"

namespace {

// 5 * 60000 ms is five minutes, for the whole `cmake --install`.
constexpr int kInstallWaitMs = 5 * 60000;
// One minute; also the limit for the validator, for the program's start and for its end after the
// kill.
constexpr int kFirstFrameWaitMs = 60000;
// The trailing space is part of what is searched for in the output.
constexpr char kFirstFrameMark[] = "[STARTUP-MARK] first_frame ";

struct Finished {
  int exitCode = -1;
  QByteArray output;  // standard output and error together
};

// Empty when the program could not start, ran past `waitMs` or crashed. A non-zero exit code still
// gives a result, so callers check `exitCode` themselves. After a timeout the QProcess destructor
// kills the program.
std::optional<Finished> runToEnd(const QString& program, const QStringList& arguments, int waitMs) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);  // test-programs: from callers of runToEnd (program)
  if (!process.waitForFinished(waitMs) || process.exitStatus() != QProcess::NormalExit) return std::nullopt;
  return Finished{process.exitCode(), process.readAll()};
}

// Reads the program's standard output until the first-frame mark; whether it came before the program ended.
bool waitForFirstFrame(QProcess& program) {
  // Output arrives in arbitrary pieces, so the mark may be split between two reads; searching the
  // collected bytes finds it anyway.
  QByteArray seen;
  // The limit applies to each wait, not to the sum: a program that keeps printing without the mark
  // renews its minute with each piece of output.
  while (program.waitForReadyRead(kFirstFrameWaitMs)) {
    seen += program.readAllStandardOutput();
    if (seen.contains(kFirstFrameMark)) return true;
  }
  return false;
}

// The memory map of a running process, which names the file behind each mapped library. Empty if
// it can't be opened, for instance once the process is gone.
QByteArray mappedFiles(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Installs the build once for the whole suite; the tests share that prefix and only read from it.
class InstalledProgram : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(prefix_->isValid());
    const auto install = runToEnd(QStringLiteral(VEXILO_CMAKE_COMMAND),
                                  {QStringLiteral("--install"), QString::fromStdString(vexilo::test_path("VEXILO_BUILD_DIR")),
                                   QStringLiteral("--prefix"), prefix_->path()},
                                  kInstallWaitMs);
    // Checked before the exit code, since reading `install` while empty would be undefined.
    ASSERT_TRUE(install.has_value()) << "cmake --install did not finish";
    ASSERT_EQ(install->exitCode, 0) << install->output.toStdString();
  }

  // Test programs end without running exit handlers, so the prefix is removed here, not by a destructor.
  static void TearDownTestSuite() { prefix_.reset(); }

  static QString installed(const QString& relative) { return QDir(prefix_->path()).filePath(relative); }

  // An optional, so that TearDownTestSuite can destroy the folder, and with it the installed
  // files, at a chosen moment. `installed` may be called only while it holds a value.
  static inline std::optional<QTemporaryDir> prefix_{std::in_place};
};

TEST_F(InstalledProgram, HoldsTheProgramItsLibrariesResourcesDesktopEntryAndIcons) {
  const char* const files[] = {
      "bin/vexilo_ai",
      "lib/libApp.so",
      "lib/libvexilo_ai_native.so",
      "lib/libonnxruntime.so.1",
      "share/vexilo_ai/assets/icons/logo.png",
      "share/vexilo_ai/assets/images/login_bg.jpg",
      "share/applications/vexilo_ai.desktop",
      "share/icons/hicolor/16x16/apps/vexilo_ai.png",
      "share/icons/hicolor/32x32/apps/vexilo_ai.png",
      "share/icons/hicolor/48x48/apps/vexilo_ai.png",
      "share/icons/hicolor/128x128/apps/vexilo_ai.png",
      "share/icons/hicolor/256x256/apps/vexilo_ai.png",
  };
  // EXPECT rather than ASSERT, so one run names every missing file. isFile() follows symbolic
  // links: a library name that links to a real file passes, a dangling link does not.
  for (const char* file : files) EXPECT_TRUE(QFileInfo(installed(QString::fromLatin1(file))).isFile()) << file;
  EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/vexilo_ai"))).isExecutable());
}

TEST_F(InstalledProgram, DesktopEntryPassesTheDesktopValidator) {
  const QString entry = installed(QStringLiteral("share/applications/vexilo_ai.desktop"));
  const auto validation = runToEnd(QStringLiteral("desktop-file-validate"), {entry}, kFirstFrameWaitMs);
  ASSERT_TRUE(validation.has_value()) << "desktop-file-validate did not run";
  EXPECT_EQ(validation->exitCode, 0) << validation->output.toStdString();
  // Any output fails the test even with exit code 0, so warnings count as well as errors.
  EXPECT_TRUE(validation->output.trimmed().isEmpty()) << validation->output.toStdString();

  QFile file(entry);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(file.readAll());
  // The leading newline ties the key to the start of a line, so "GenericName=" would not match.
  // There is no closing newline here, so the name may go on; the three keys below must match their
  // whole line.
  EXPECT_TRUE(text.contains(QStringLiteral("\nName=墨岚册"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("\nExec=vexilo_ai\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=vexilo_ai\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\nCategories=Graphics;Photography;\n")));
}

TEST_F(InstalledProgram, StartsFromThePrefixToItsFirstFrameOnAnEmptyDataFolder) {
  // Declared before `program`, so it is destroyed after it and the folder outlasts the process
  // using it.
  QTemporaryDir userFolders;
  ASSERT_TRUE(userFolders.isValid());
  const auto isolated = isolateUserFolders(userFolders.path());
  ASSERT_TRUE(isolated.has_value()) << isolated.error().toStdString();

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("VEXILO_STARTUP_MARKS"), QStringLiteral("1"));
  // Lets the program paint without a display server.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  // waitForFirstFrame reads standard output only, so the error stream is discarded instead of
  // piling up unread.
  program.setStandardErrorFile(QProcess::nullDevice());
  program.start(installed(QStringLiteral("bin/vexilo_ai")), {});  // test-programs: own build
  ASSERT_TRUE(program.waitForStarted(kFirstFrameWaitMs)) << program.errorString().toStdString();

  const bool painted = waitForFirstFrame(program);
  // Has to be read before the kill, while the process still has its mappings. If the program has
  // already ended, processId() is 0, the map comes back empty and the check for libApp.so below
  // fails.
  const QByteArray maps = mappedFiles(program.processId());
  program.kill();
  // Waits until the process is really gone before its folders are removed.
  program.waitForFinished(kFirstFrameWaitMs);

  EXPECT_TRUE(painted) << "the installed program printed no first-frame mark";
  // The map holds paths as raw bytes, so the path is encoded as file names are before the
  // comparison.
  const QByteArray installedApp = QFile::encodeName(installed(QStringLiteral("lib/libApp.so")));
  EXPECT_TRUE(maps.contains(installedApp)) << "libApp.so was not loaded from the prefix";
  // The prefix may hold the right libraries while the loader still takes one from the build tree,
  // for example through a leftover run path; the closing slash limits the match to files inside
  // that lib folder.
  EXPECT_FALSE(maps.contains(QFile::encodeName(QString::fromStdString(vexilo::test_path("VEXILO_BUILD_DIR") + "/lib/"))))
      << "the installed program loaded a library from the build tree";
}

}  // namespace
