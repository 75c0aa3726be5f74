/*
 * Checks which paths a folder import leaves out and how the asynchronous directory walk applies
 * that to real folders. Each walk test builds a tree in the sandbox, collects the entries through
 * walkAll() and compares paths relative to the walk's root. Sibling order is not relied on:
 * contents are compared sorted, and order is checked just where depth-first walking fixes it.
 */
#include <QFile>

#include <algorithm>

#include "persistence_fixture.h"
#include "run_until_done.h"
#include "utils/import_path_filter.h"
#include "utils/safe_directory_walk.h"

namespace persistence_test {
namespace {

using test_support::runUntilDone;

// Takes the folder by value, since the coroutine may resume after the caller's argument is gone.
// The default of -1 never equals a count, so the walk then runs to its end.
QCoro::Task<std::vector<AppDirEntry>> walkAll(QString folder, int stopAfter = -1) {
  std::vector<AppDirEntry> seen;
  auto walk = safeDirectoryEntities(folder);
  for (auto it = co_await walk.begin(), end = walk.end(); it != end; co_await ++it) {
    seen.push_back(*it);
    // Leaves the generator unfinished; it is destroyed with the coroutine's locals.
    if (static_cast<int>(seen.size()) == stopAfter) break;
  }
  co_return seen;
}

std::vector<QString> relativePaths(const std::vector<AppDirEntry>& entries, const QString& root) {
  std::vector<QString> paths;
  // Cuts the root and the slash after it: with root "/s/walk", 7 characters long,
  // "/s/walk/a/x.jpg" becomes "a/x.jpg". The root must therefore be given without a trailing
  // slash.
  for (const AppDirEntry& entry : entries) paths.push_back(entry.path.mid(root.size() + 1));
  return paths;
}

// Names are compared as whole path components and without regard to case: "DESKTOP.INI" is
// skipped, "thumbs.db.jpg" is not. The components "." and ".." don't count as hidden, and an empty
// path is skipped.
TEST(ImportPathFilter, SkipsHiddenAndSystemComponentsAnywhere) {
  struct Case {
    QString path;
    bool skipped;
  };
  const std::vector<Case> cases{
      {QString(), true},
      {QStringLiteral("/photos/a.jpg"), false},
      {QStringLiteral("/photos/.cache/a.jpg"), true},
      {QStringLiteral("/photos/._a.jpg"), true},
      {QStringLiteral("/photos/__MACOSX/a.jpg"), true},
      {QStringLiteral("/photos/Thumbs.db"), true},
      {QStringLiteral("/photos/DESKTOP.INI"), true},
      {QStringLiteral("/d/$RECYCLE.BIN/x"), true},
      {QStringLiteral("/d/System Volume Information"), true},
      {QStringLiteral("/photos/./a/../b.jpg"), false},
      {QStringLiteral("/photos/thumbs.db.jpg"), false},
  };
  for (const Case& c : cases) EXPECT_EQ(shouldSkipPathForUserFolderImport(c.path), c.skipped) << c.path.toStdString();
}

class SafeDirectoryWalkTest : public PersistenceTest {
 protected:
  QString root() const { return sandboxPath() + QStringLiteral("/walk"); }
};

TEST_F(SafeDirectoryWalkTest, WalksDepthFirstSkippingHiddenSystemAndLinkTargets) {
  writeFile(root() + "/a/x.jpg", "1");
  writeFile(root() + "/a/deep/y.jpg", "2");
  writeFile(root() + "/b.jpg", "3");
  writeFile(root() + "/.git/h.jpg", "4");
  writeFile(root() + "/__MACOSX/m.jpg", "5");
  writeFile(root() + "/a/._x.jpg", "6");
  makeDir(sandboxPath() + "/outside/inner");
  // The link's target has a subfolder, so following the link would show up as an extra
  // "link/inner" entry.
  ASSERT_TRUE(QFile::link(sandboxPath() + "/outside", root() + "/link"));

  const std::vector<AppDirEntry> entries = runUntilDone(walkAll(root()));
  std::vector<QString> paths = relativePaths(entries, root());
  auto sortedCopy = paths;
  std::sort(sortedCopy.begin(), sortedCopy.end());
  EXPECT_EQ(sortedCopy, (std::vector<QString>{"a", "a/deep", "a/deep/y.jpg", "a/x.jpg", "b.jpg", "link"}));

  // Each folder's entries come right after it.
  auto at = [&](const QString& p) { return std::find(paths.begin(), paths.end(), p) - paths.begin(); };
  // "a/deep" holds a single file, so that file must be the very next entry. Whether "a/x.jpg"
  // comes before or after "a/deep" is left open.
  EXPECT_EQ(at("a/deep/y.jpg"), at("a/deep") + 1);
  EXPECT_GT(at("a/x.jpg"), at("a"));
  const auto link = std::find_if(entries.begin(), entries.end(), [&](const AppDirEntry& e) { return e.path.endsWith("/link"); });
  EXPECT_EQ(link->type, AppEntryType::Link);
}

TEST_F(SafeDirectoryWalkTest, MissingSkippedOrUnlistableFoldersEndQuietly) {
  EXPECT_TRUE(runUntilDone(walkAll(root() + "/missing")).empty());
  writeFile(root() + "/.hidden/a.jpg", "1");
  EXPECT_TRUE(runUntilDone(walkAll(root() + "/.hidden")).empty());

  writeFile(root() + "/ok/a.jpg", "1");
  writeFile(root() + "/locked/b.jpg", "2");
  // Just the listing of "locked" fails. The folder still appears, because it was found while
  // listing the root, but "locked/b.jpg" is lost and the walk goes on to the other folders.
  _fileSystem.failOn(FsOp::ListDirectory, root() + "/locked", std::errc::permission_denied);
  std::vector<QString> paths = relativePaths(runUntilDone(walkAll(root())), root());
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<QString>{"locked", "ok", "ok/a.jpg"}));
}

TEST_F(SafeDirectoryWalkTest, StoppingEarlyStopsTheWalk) {
  for (int i = 0; i < 5; ++i) writeFile(root() + QStringLiteral("/d%1/f.jpg").arg(i), "1");
  // Five folders with one file each make ten entries, so a result of three shows that the walk was
  // cut short.
  EXPECT_EQ(runUntilDone(walkAll(root(), 3)).size(), 3u);
}

}  // namespace
}  // namespace persistence_test
