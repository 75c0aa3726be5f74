// The per-user temporary folder in a folder standing in for the system's: made private, narrowed when it
// is the user's own, refused when it is a link, a file or another user's; and its file names unguessable.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "utils/user_temp_folder.h"

namespace user_temp_folder_test {
namespace {

// Uses lstat so that a link would be reported as itself and not as its target. The mask keeps just
// the permission bits, leaving out the file type.
mode_t modeOf(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  return info.st_mode & 0777;
}

TEST(AppUserTempFolder, IsPrivateToTheUserAndRefusesWhatOthersCouldHavePlanted) {
  // What stands at the expected path before the call. A new temporary folder for each case keeps
  // one case's leftovers from the next.
  enum class Before { missing, ownOpenFolder, link, file, otherUsersFolder };
  struct Case {
    const char* name;
    Before before;
    bool usable;
  };
  const Case cases[] = {
      {"missing", Before::missing, true},
      {"the user's own, open to others", Before::ownOpenFolder, true},
      {"a link to another folder", Before::link, false},
      {"a file", Before::file, false},
      {"another user's", Before::otherUsersFolder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir system;
    // The name carries the effective user id, so users sharing one system folder get separate
    // folders.
    const QString expected = QDir(system.path()).filePath(QStringLiteral("vexilo_ai-%1").arg(geteuid()));
    const QByteArray native = QFile::encodeName(expected);
    switch (c.before) {
      case Before::missing: break;
      case Before::ownOpenFolder:
        ASSERT_EQ(::mkdir(native.constData(), 0777), 0);
        // mkdir's mode is reduced by the umask, for example to 0755 under 022. chmod sets the full
        // 0777, so the narrowing to 0700 has something to remove.
        ASSERT_EQ(::chmod(native.constData(), 0777), 0);
        break;
      case Before::link: {
        const QString elsewhere = QDir(system.path()).filePath(QStringLiteral("elsewhere"));
        ASSERT_TRUE(QDir().mkpath(elsewhere));
        ASSERT_TRUE(QFile::link(elsewhere, expected));
        break;
      }
      case Before::file: {
        QFile file(expected);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        break;
      }
      case Before::otherUsersFolder:
        // The skip leaves the whole test, not just this case, so this case has to stay last in the
        // table for the others to run first.
        if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
        ASSERT_EQ(::mkdir(native.constData(), 0700), 0);
        ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0);
        break;
    }

    const std::expected<QString, QString> folder = appUserTempFolder(system.path());

    // An assertion, because the lines below read either the value or the error, and reading the
    // wrong one is not allowed.
    ASSERT_EQ(folder.has_value(), c.usable) << (folder ? folder->toStdString() : folder.error().toStdString());
    if (c.usable) {
      EXPECT_EQ(*folder, expected);
      EXPECT_EQ(modeOf(expected), 0700u);
    } else {
      EXPECT_TRUE(folder.error().contains(expected));
    }
  }
}

TEST(AppUserTempFolder, FileNamesCarryTheirPrefixAndTimeAndNeverRepeat) {
  std::set<QString> names;
  for (int i = 0; i < 50; ++i) {
    // Prefix, time and suffix are the same in all 50 rounds, so only the part after the last
    // underscore can tell the names apart.
    const QString name = appUniqueTempFileName(QStringLiteral("gpr_add_face_3_"), 1700000000000, QStringLiteral(".jpg"));
    EXPECT_TRUE(name.startsWith(QStringLiteral("gpr_add_face_3_1700000000000_"))) << name.toStdString();
    EXPECT_TRUE(name.endsWith(QStringLiteral(".jpg")));
    names.insert(name);
  }
  // The set drops duplicates, so a single repeated name would leave fewer than 50.
  EXPECT_EQ(names.size(), 50u);
}

}  // namespace
}  // namespace user_temp_folder_test
