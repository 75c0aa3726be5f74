// The folder watch on a real folder: what a writer, a move and a deletion look like to the pick page.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pick_photo/controller/pp_inotify_folder_watcher.h"
#include "pump_until.h"

namespace {

struct Seen {
  PpFolderEventKind kind;
  QString name;
  qint64 size;  // the file's size when the event arrived; -1 when it is not there
  // Lets whole event lists be compared at once, so an extra, missing or misplaced event fails the
  // same check as a wrong size.
  bool operator==(const Seen&) const = default;
};

// GoogleTest finds this by its name and argument type and uses it to print events in failure
// messages. The kind appears as its enum number.
void PrintTo(const Seen& seen, std::ostream* out) {
  *out << static_cast<int>(seen.kind) << ' ' << seen.name.toStdString() << ' ' << seen.size;
}

class PpInotifyFolderWatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_root.isValid());
    folder = _root.filePath(QStringLiteral("shots"));
    elsewhere = _root.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub")));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/.vexilo_cache/1")));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    // The file is looked at when the event is delivered, not when it was written. A file that is
    // gone by then gives -1, even for a Created event.
    subscription = watcher.watch(folder, [this](const PpFolderEvent& event) {
      const QFileInfo info(event.path);
      seen.push_back({event.kind, info.fileName(), info.exists() ? info.size() : -1});
    });
    ASSERT_NE(subscription, nullptr);
  }
  static void write(const QString& path, const QByteArray& bytes) {
    // Opening for writing empties an existing file, and the QFile closes when the function
    // returns. That close is what ends the write for the watcher.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  // Waits for `count` events, then a marker file's deletion so that no late event goes unseen.
  std::vector<Seen> await(std::size_t count) {
    EXPECT_TRUE(test_support::pumpUntil([&] { return seen.size() >= count; }));
    // Events arrive in the order they happened, so once the marker is seen, everything caused
    // before it has been seen too. With a count of 0 the marker alone does the waiting.
    write(folder + QStringLiteral("/marker"), "m");
    QFile::remove(folder + QStringLiteral("/marker"));
    EXPECT_TRUE(test_support::pumpUntil([&] { return !seen.empty() && seen.back().name == u"marker" && seen.back().size == -1; }));
    std::vector<Seen> got(seen.begin(), seen.end());
    // The marker's own events are taken out, and the list is emptied for the next step of the
    // test.
    std::erase_if(got, [](const Seen& s) { return s.name == u"marker"; });
    seen.clear();
    return got;
  }

  QTemporaryDir _root;
  QString folder;
  QString elsewhere;
  PpInotifyFolderWatcher watcher;
  std::unique_ptr<PpFolderSubscription> subscription;
  std::vector<Seen> seen;
};

TEST_F(PpInotifyFolderWatcherTest, AFileWrittenInPiecesIsCreatedOnceWhenClosedAtItsFullSize) {
  {
    QFile file(folder + QStringLiteral("/big.jpg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (int piece = 0; piece < 4; ++piece) {
      file.write(QByteArray(4096, 'x'));
      // Each flush hands 4096 bytes to the system, so the file grows in four visible steps. Still
      // one Created event is expected, after the close, with 4 * 4096 = 16384 bytes.
      file.flush();
    }
  }
  EXPECT_EQ(await(1), (std::vector<Seen>{{PpFolderEventKind::Created, "big.jpg", 4 * 4096}}));
  write(folder + QStringLiteral("/big.jpg"), "again");
  EXPECT_EQ(await(1), (std::vector<Seen>{{PpFolderEventKind::Modified, "big.jpg", 5}}));
}

TEST_F(PpInotifyFolderWatcherTest, MovesAndDeletionsTellWhatBecameOfTheFile) {
  write(elsewhere + QStringLiteral("/in.jpg"), "abc");
  ASSERT_TRUE(QFile::rename(elsewhere + QStringLiteral("/in.jpg"), folder + QStringLiteral("/in.jpg")));
  EXPECT_EQ(await(1), (std::vector<Seen>{{PpFolderEventKind::Created, "in.jpg", 3}}));

  // A rename inside the folder gives one event under the old name, which no longer exists, hence
  // -1. No event follows for renamed.jpg.
  ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/in.jpg"), folder + QStringLiteral("/renamed.jpg")));
  EXPECT_EQ(await(1), (std::vector<Seen>{{PpFolderEventKind::Moved, "in.jpg", -1}}));

  ASSERT_TRUE(QFile::rename(folder + QStringLiteral("/renamed.jpg"), elsewhere + QStringLiteral("/out.jpg")));
  EXPECT_EQ(await(1), (std::vector<Seen>{{PpFolderEventKind::Deleted, "renamed.jpg", -1}}));

  // The file is written and removed before the event loop runs, so both events are delivered late
  // and even Created finds no file.
  write(folder + QStringLiteral("/gone.jpg"), "x");
  ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/gone.jpg")));
  EXPECT_EQ(await(2), (std::vector<Seen>{{PpFolderEventKind::Created, "gone.jpg", -1}, {PpFolderEventKind::Deleted, "gone.jpg", -1}}));
}

TEST_F(PpInotifyFolderWatcherTest, SubfoldersAndTheCacheFolderStaySilent) {
  write(folder + QStringLiteral("/sub/a.jpg"), "a");
  write(folder + QStringLiteral("/.vexilo_cache/1/b.jpg"), "b");
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/newsub")));
  EXPECT_TRUE(await(0).empty());
  // Dropping the subscription ends the watch. From here the marker in await would never be seen,
  // so the events are processed directly.
  subscription.reset();
  write(folder + QStringLiteral("/late.jpg"), "l");
  QCoreApplication::processEvents();
  EXPECT_TRUE(seen.empty());
}

TEST_F(PpInotifyFolderWatcherTest, AMissingFolderCannotBeWatched) {
  EXPECT_EQ(watcher.watch(_root.filePath(QStringLiteral("missing")), [](const PpFolderEvent&) {}), nullptr);
}

}  // namespace
