// The size metadata file: reading, the move from URL keys to relative keys, and updates.
#include <QJsonDocument>
#include <gtest/gtest.h>

#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_metadata_manager.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

class ModelMetadataTest : public ModelFilesTest {
 protected:
  // The manager is a single shared instance and the tests rewrite the file between loads, so they
  // depend on load() reading the disk again and not returning an earlier result.
  ModelMetadata load() { return runUntilDone(ModelMetadataManager::instance().load()); }
  // Builds the expected metadata from key and size pairs; with a repeated key the later size would
  // win.
  static ModelMetadata sizes(std::initializer_list<std::pair<const char*, qint64>> entries) {
    ModelMetadata metadata;
    for (const auto& [key, size] : entries) metadata.fileSizes.insert(QString::fromUtf8(key), size);
    return metadata;
  }
};

// One bad value discards the whole file: 12 next to 1.5 gives an empty result, not the one good
// entry. A stored 0 is a valid integer and is kept on reading, although an update to 0 removes the
// key. Truncated or empty text is treated like a missing file and raises no error.
TEST_F(ModelMetadataTest, FilesReadAsEmptyUnlessEveryValueIsAnInteger) {
  const struct {
    const char* text;
    ModelMetadata expected;
  } cases[] = {
      {R"({"fileSizes":{"a/b.onnx":12,"c/d.onnx":0}})", sizes({{"a/b.onnx", 12}, {"c/d.onnx", 0}})},
      {R"({})", {}},
      {R"({"other":1})", {}},
      {R"({"fileSizes":{"a/b.onnx":12,"c/d.onnx":1.5}})", {}},
      {R"({"fileSizes":{"a/b.onnx":"12"}})", {}},
      {R"({"fileSizes":[12]})", {}},
      {R"([1,2])", {}},
      {R"({"fileSizes":{"a/b.onnx":12)", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    writeMetadataText(c.text);
    EXPECT_EQ(load(), c.expected);
  }
}

TEST_F(ModelMetadataTest, MissingFileIsEmpty) { EXPECT_EQ(load(), ModelMetadata{}); }

TEST_F(ModelMetadataTest, UrlKeysMoveToRelativeKeysAndTheRelativeSizeWins) {
  const struct {
    const char* name;
    const char* text;
    ModelMetadata expected;
  } cases[] = {
      {"URL key first", R"({"fileSizes":{"https://h/model/a/b.onnx":5,"a/b.onnx":7}})", sizes({{"a/b.onnx", 7}})},
      {"relative key first", R"({"fileSizes":{"a/b.onnx":7,"https://h/model/a/b.onnx":5}})", sizes({{"a/b.onnx", 7}})},
      {"URL key alone", R"({"fileSizes":{"http://h/model/a/b.onnx":5,"c/d.onnx":1}})", sizes({{"a/b.onnx", 5}, {"c/d.onnx", 1}})},
      {"URL without the marker stays", R"({"fileSizes":{"https://h/x/a.onnx":5,"https://h/model/c/d.onnx":2}})",
       sizes({{"https://h/x/a.onnx", 5}, {"c/d.onnx", 2}})},
      {"host containing the marker", R"({"fileSizes":{"https://h/model/m/model/a.onnx":3}})", sizes({{"m/model/a.onnx", 3}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeMetadataText(c.text);
    EXPECT_EQ(load(), c.expected);
    // Saved in the new form, compactly.
    EXPECT_EQ(ModelMetadata::fromJson(metadataOnDisk()).value(), c.expected);
    // Indented JSON from Qt contains line breaks, so their absence shows the compact form.
    EXPECT_FALSE(readFile(metadataPath()).contains('\n'));
  }
}

TEST_F(ModelMetadataTest, FileWithoutUrlKeysIsNotRewritten) {
  // The spaces after the colons would be lost in a compact save, so comparing the bytes reveals
  // even a rewrite with equal content.
  const QByteArray text = R"({"fileSizes": {"a/b.onnx": 7}})";
  writeMetadataText(text);
  EXPECT_EQ(load(), sizes({{"a/b.onnx", 7}}));
  EXPECT_EQ(readFile(metadataPath()), text);
}

TEST_F(ModelMetadataTest, UpdatesKeepOtherSizesAndASizeBelowOneRemovesTheKey) {
  ModelMetadataManager& manager = ModelMetadataManager::instance();
  runUntilDone(manager.updateFileSize(QStringLiteral("a/b.onnx"), 10));
  runUntilDone(manager.updateFileSize(QStringLiteral("c/d.onnx"), 20));
  EXPECT_EQ(load(), sizes({{"a/b.onnx", 10}, {"c/d.onnx", 20}}));
  // A size of 0 is stored as no entry at all, and the other file's size must survive the change.
  runUntilDone(manager.updateFileSize(QStringLiteral("a/b.onnx"), 0));
  EXPECT_EQ(load(), sizes({{"c/d.onnx", 20}}));
  runUntilDone(manager.removeFileSize(QStringLiteral("c/d.onnx")));
  EXPECT_EQ(load(), ModelMetadata{});
}

TEST_F(ModelMetadataTest, ConcurrentUpdatesLoseNothing) {
  ModelMetadataManager& manager = ModelMetadataManager::instance();
  auto both = [&]() -> QCoro::Task<> {
    // A QCoro task starts running when it is called, so the second update begins before the first
    // is awaited. Both change the same file; if they could interleave between reading and saving,
    // one size would overwrite the other.
    auto first = manager.updateFileSize(QStringLiteral("a/b.onnx"), 1);
    auto second = manager.updateFileSize(QStringLiteral("c/d.onnx"), 2);
    co_await first;
    co_await second;
  };
  runUntilDone(both());
  EXPECT_EQ(load(), sizes({{"a/b.onnx", 1}, {"c/d.onnx", 2}}));
}

TEST_F(ModelMetadataTest, FailedSaveIsSwallowed) {
  // Makes the step that puts the new file in place fail. The update must still complete without
  // throwing, and since no earlier file existed, the next load finds nothing.
  _fileSystem.failOn(persistence_test::FsOp::ReplaceFile, metadataPath(), std::errc::no_space_on_device);
  EXPECT_NO_THROW(runUntilDone(ModelMetadataManager::instance().updateFileSize(QStringLiteral("a/b.onnx"), 4)));
  EXPECT_EQ(load(), ModelMetadata{});
}

}  // namespace
}  // namespace model_test
