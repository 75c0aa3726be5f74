// The developed RAW previews: one development for concurrent requests, the file reused afterwards, nothing
// kept without a folder, an empty file developed again, and an interrupted write leaving no file.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "answer_gate.h"
#include "portrait_retouch/page/raw/pr_camera_raw_preview_cache.h"
#include "portrait_retouch/page/raw/pr_original_bytes.h"
#include "run_until_done.h"
#include "utils/app_file_system.h"

namespace {

using test_support::runUntilDone;

// Fixture with a real RAW file in a temporary folder and a cache whose developer is a coroutine in
// the test. That developer notes "side/quality" for a call and then waits at the gate, so a test
// can count developments and hold one open while further requests arrive.
class PrCameraRawPreviewCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    raw = dir.filePath(QStringLiteral("shot.dng"));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("raw");
    // The cache folder is only named here, not created. That lets a test tell from the folder's
    // absence that nothing was kept.
    cacheDir = dir.filePath(QStringLiteral("cache"));
  }
  QString cacheFile() const { return cacheDir + QStringLiteral("/7_raw_preview.jpg"); }
  // A null folder, the default, stands for cacheDir, while a non-null one is passed on even when
  // it is empty. A test can thus ask for no folder at all, which a plain default could not
  // express.
  QCoro::Task<QByteArray> fetch(std::optional<std::int64_t> id = 7, QString folder = {}) {
    return cache.decodeCached(raw, 1024, id, folder.isNull() ? cacheDir : folder, 85);
  }

  QTemporaryDir dir;
  QString raw, cacheDir;
  AnswerGate gate;
  QStringList developments;
  // Declared after the gate and the list that its callback uses, so both outlive the cache. The
  // callback notes the call before it waits, so a development held at the gate is already counted.
  PrCameraRawPreviewCache cache{[this](QString, std::uint32_t side, std::uint8_t quality) -> QCoro::Task<QByteArray> {
    developments << QStringLiteral("%1/%2").arg(side).arg(quality);
    co_await gate.pass();
    // The length is given explicitly: three marker bytes, a space and nine letters make 13. The
    // space also ends the last hex escape, which would otherwise swallow the "de" of the word
    // after it.
    co_return QByteArray("\xFF\xD8\xFF developed", 13);
  }};
};

// A QCoro task starts running when it is created, so with the gate closed all three requests are
// under way before the first development can end.
TEST_F(PrCameraRawPreviewCacheTest, ConcurrentRequestsShareOneDevelopmentAndLaterOnesReadTheFile) {
  gate.close();
  std::vector<QCoro::Task<QByteArray>> requests;
  for (int i = 0; i < 3; ++i) requests.push_back(fetch());
  gate.open();
  for (auto& request : requests) EXPECT_EQ(runUntilDone(std::move(request)), QByteArray("\xFF\xD8\xFF developed", 13));
  // The callers asked for 1024 at 85, but a development that is kept runs at 2048 and 92, whatever
  // the request said.
  EXPECT_EQ(developments, QStringList{QStringLiteral("2048/92")});
  EXPECT_EQ(cache.developmentsInFlight(), 0);
  EXPECT_TRUE(QFile::exists(cacheFile()));
  // The fourth request comes after the development has ended, so only the written file can answer
  // it without raising the count.
  EXPECT_EQ(runUntilDone(fetch()).size(), 13);
  EXPECT_EQ(developments.size(), 1);
}

TEST_F(PrCameraRawPreviewCacheTest, WithoutAFolderTheCallersSizeIsDevelopedAndNothingKept) {
  // A missing folder and a missing id each turn caching off. The two calls then develop separately
  // at the caller's 1024 and 85, giving two equal entries.
  EXPECT_FALSE(runUntilDone(fetch(7, QStringLiteral(""))).isEmpty());
  EXPECT_FALSE(runUntilDone(fetch(std::nullopt)).isEmpty());
  EXPECT_EQ(developments, (QStringList{QStringLiteral("1024/85"), QStringLiteral("1024/85")}));
  EXPECT_FALSE(QDir(cacheDir).exists());
}

TEST_F(PrCameraRawPreviewCacheTest, AnEmptyCacheFileIsDevelopedAgain) {
  ASSERT_TRUE(QDir().mkpath(cacheDir));
  // The temporary QFile closes at the end of the statement and leaves a file of zero bytes, which
  // exists but holds no preview.
  QFile(cacheFile()).open(QIODevice::WriteOnly);
  EXPECT_EQ(runUntilDone(fetch()).size(), 13);
  EXPECT_EQ(developments.size(), 1);
  EXPECT_EQ(QFile(cacheFile()).size(), 13);
}

// Writes half of every file, then reports the write as failed, as a crash or a full disk would.
class InterruptedWrites final : public AppFileSystem {
 public:
  AppFsResult<void> writeFileSynced(const QString& path, const QByteArray& bytes) override {
    QFile file(path);
    // For the 13 developed bytes this leaves 6 on disk, so a reader that only checked for a
    // non-empty file would accept them.
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.left(bytes.size() / 2));
    return std::unexpected(AppFsError{QStringLiteral("write"), path, std::make_error_code(std::errc::no_space_on_device)});
  }
};

TEST_F(PrCameraRawPreviewCacheTest, AnInterruptedWriteLeavesNoTruncatedPreview) {
  {
    InterruptedWrites failing;
    // The replacement lasts until the closing brace, so the second fetch below writes through the
    // usual file system again.
    ScopedAppFileSystem installed(failing);
    EXPECT_EQ(runUntilDone(fetch()).size(), 13) << "the caller still gets the developed bytes";
  }
  EXPECT_FALSE(QFile::exists(cacheFile()));
  EXPECT_EQ(runUntilDone(fetch()).size(), 13);
  EXPECT_EQ(developments.size(), 2) << "no half file was taken for the preview";
}

TEST_F(PrCameraRawPreviewCacheTest, AFailedDevelopmentLeavesNothingBehind) {
  // The co_return after the throw is what makes this lambda a coroutine. The exception is
  // therefore stored in the task and surfaces when it is awaited, not at the call.
  PrCameraRawPreviewCache failing{[](QString, std::uint32_t, std::uint8_t) -> QCoro::Task<QByteArray> {
    throw std::runtime_error("LibRaw: unsupported");
    co_return QByteArray();
  }};
  EXPECT_THROW(runUntilDone(failing.decodeCached(raw, 2000, 7, cacheDir, 90)), std::runtime_error);
  // The in-flight entry has to go on the failure path too, or a later request for the same photo
  // could join a development that has already ended.
  EXPECT_EQ(failing.developmentsInFlight(), 0);
  EXPECT_FALSE(QFile::exists(cacheFile()));
}

TEST_F(PrCameraRawPreviewCacheTest, AnOriginalsBytesAreTheRawsCachedDevelopmentOrTheFileItself) {
  const PrOriginalBytes original = prOriginalBytesFrom(cache);
  EXPECT_EQ(runUntilDone(original(raw, 7, cacheDir)), QByteArray("\xFF\xD8\xFF developed", 13));
  EXPECT_EQ(runUntilDone(original(raw, 7, cacheDir)).size(), 13);
  EXPECT_EQ(developments, QStringList{QStringLiteral("2048/92")}) << "developed once, then read from the cache";
  EXPECT_TRUE(QFile::exists(cacheFile()));

  const QString jpeg = dir.filePath(QStringLiteral("shot.jpg"));
  QFile file(jpeg);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("plain bytes");
  // Closing flushes the buffered bytes, so the read below sees the whole content.
  file.close();
  EXPECT_EQ(runUntilDone(original(jpeg, 8, cacheDir)), QByteArray("plain bytes"));
  EXPECT_EQ(developments.size(), 1) << "a JPEG is never developed";
  EXPECT_THROW(runUntilDone(original(dir.filePath(QStringLiteral("gone.jpg")), 9, cacheDir)), std::runtime_error);
}

}  // namespace
