// The catalogue's URLs and the files the encrypted bundle makes unnecessary.
#include <QSet>
#include <gtest/gtest.h>

#include <stdexcept>

#include "models/model_files_fixture.h"
#include "run_until_done.h"
#include "service/ai_model/model_bundle_files.h"
#include "service/ai_model/model_file_check.h"
#include "service/ai_model/models.h"
#include "utils/app_paths.h"

namespace model_test {
namespace {

using test_support::runUntilDone;

// A bundle that holds the listed relative paths and records every question.
class ScriptedBundle final : public ModelBundleClient {
 public:
  QSet<QString> entries;
  QStringList calls;
  bool failOpen = false;

  // The call is recorded before the throw, so a failed open still shows in calls. Being inside a
  // coroutine, the exception reaches the caller when the task is awaited.
  QCoro::Task<> initEmbeddedBundle(QString bundlePath) override {
    calls.append(QStringLiteral("init ") + bundlePath);
    if (failOpen) throw std::runtime_error("模型包无法解密");
    co_return;
  }
  // Answers whether or not the bundle was opened first; that order can only be read from calls.
  QCoro::Task<bool> embeddedModelExists(QString relativePath) override {
    calls.append(QStringLiteral("exists ") + relativePath);
    co_return entries.contains(relativePath);
  }
};

class ModelCatalogTest : public ModelFilesTest {};

TEST_F(ModelCatalogTest, HostChangesApplyToEveryLaterList) {
  // The blanks and the trailing slash are dropped, so joining host and path gives one slash
  // between them.
  Models::setDownloadHost(QStringLiteral("  https://a.example/ "));
  EXPECT_EQ(Models::codeFormer(), QStringList{QStringLiteral("https://a.example/model/codeformer/codeformer.onnx")});
  Models::setDownloadHost(QStringLiteral("   "));  // ignored
  EXPECT_EQ(Models::downloadHost(), QStringLiteral("https://a.example"));
  Models::setDownloadHost(QStringLiteral("http://127.0.0.1:9"));
  EXPECT_EQ(Models::realEsrGan().first(), QStringLiteral("http://127.0.0.1:9/model/real_esrgan/RealESRGAN_x2.onnx"));
}

TEST_F(ModelCatalogTest, RelativePathIsCutAfterTheFirstModelMarker) {
  const struct {
    const char* url;
    const char* relative;
  } cases[] = {
      {"https://h/model/antelopev2/glintr100_fp16.onnx", "antelopev2/glintr100_fp16.onnx"},
      {"https://h/model/a/model/b.onnx", "a/model/b.onnx"},
      {"https://cdn.example/model/x/model/lama/lama_fourier_fp32.onnx", "x/model/lama/lama_fourier_fp32.onnx"},
      {"https://h/models/a.onnx", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Models::relativePathOfUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.relative)) << c.url;
}

TEST_F(ModelCatalogTest, StartupFoldersHoldThirtyFilesAndNoOnDemandModel) {
  Models::setDownloadHost(QStringLiteral("https://h"));
  const QList<ModelFolderUrls> folders = Models::startupFolders();
  QStringList folderNames;
  QStringList relativePaths;
  for (const ModelFolderUrls& folder : folders) {
    folderNames.append(folder.folder);
    for (const QString& url : folder.urls) {
      relativePaths.append(Models::relativePathOfUrl(url));
      // Ties each folder name to the place of its files: the path below the model root must begin
      // with that same name.
      EXPECT_TRUE(relativePaths.last().startsWith(folder.folder + u'/')) << url.toStdString();
    }
  }
  EXPECT_EQ(folderNames, (QStringList{"antelopev2", "apbn", "face_parsing", "mediapipe", "rtmpose", "fbbr", "live_portrait",
                                      "paddle_ocr", "chinese_ner", "u2net", "dinov2", "eye_detection", "lama"}));
  EXPECT_EQ(relativePaths.size(), 30);
  // The set drops duplicates, so 30 here as well means that no file is listed twice, be it in one
  // folder or in two.
  EXPECT_EQ(QSet<QString>(relativePaths.begin(), relativePaths.end()).size(), 30);
  for (const QString& onDemand : {QStringLiteral("birefnet_portrait/"), QStringLiteral("codeformer/"), QStringLiteral("real_esrgan/")}) {
    for (const QString& path : relativePaths) EXPECT_FALSE(path.startsWith(onDemand)) << path.toStdString();
  }
  EXPECT_TRUE(relativePaths.contains(QStringLiteral("chinese_ner/tokenizer.json")));
}

TEST_F(ModelCatalogTest, EmptyMapLeavesTheBundleAlone) {
  ScriptedBundle bundle;
  EXPECT_TRUE(runUntilDone(subtractEmbeddedSatisfied({}, bundle)).isEmpty());
  EXPECT_TRUE(bundle.calls.isEmpty());
}

TEST_F(ModelCatalogTest, BundleEntriesLeaveTheMapInInputOrder) {
  ScriptedBundle bundle;
  bundle.entries = {QStringLiteral("a/one.onnx"), QStringLiteral("c/three.onnx")};
  // c/three.onnx appears under two URLs. The one with "/model/" is found in the bundle and leaves
  // the map. The one under "/elsewhere/" gives no relative path to ask about, so it stays although
  // the bundle holds a file of that name.
  const MissingModelFiles missing{{"https://h/model/a/one.onnx", "/d/a/one.onnx"},
                                  {"https://h/model/b/two.onnx", "/d/b/two.onnx"},
                                  {"https://h/elsewhere/c/three.onnx", "/d/c/three.onnx"},
                                  {"https://h/model/c/three.onnx", "/d/c/three2.onnx"},
                                  {"https://h/model/d/four.onnx", "/d/d/four.onnx"}};
  // Kept for the check below that the call leaves the caller's map as it was.
  const MissingModelFiles input = missing;
  const MissingModelFiles left = runUntilDone(subtractEmbeddedSatisfied(missing, bundle));
  EXPECT_EQ(left, (MissingModelFiles{{"https://h/model/b/two.onnx", "/d/b/two.onnx"},
                                     {"https://h/elsewhere/c/three.onnx", "/d/c/three.onnx"},
                                     {"https://h/model/d/four.onnx", "/d/d/four.onnx"}}));
  EXPECT_EQ(missing, input);
  // The bundle is opened at the installed path; the URL without "/model/" is never asked about.
  EXPECT_EQ(bundle.calls, (QStringList{QStringLiteral("init ") + AppPaths::getVxaiBinPath(), "exists a/one.onnx",
                                       "exists b/two.onnx", "exists c/three.onnx", "exists d/four.onnx"}));
}

TEST_F(ModelCatalogTest, EveryStartupFileInTheBundleNeedsNoDownloadWithoutModelFolders) {
  ScriptedBundle bundle;
  MissingModelFiles missing;
  // With no model folders on disk, checkModelFiles reports each startup file as missing, while the
  // same loop puts each one into the bundle.
  for (const ModelFolderUrls& folder : Models::startupFolders()) {
    missing.merge(runUntilDone(checkModelFiles(folder.urls, folder.folder)));
    for (const QString& url : folder.urls) bundle.entries.insert(Models::relativePathOfUrl(url));
  }
  // Guards the last check, which would also pass if nothing had been missing in the first place.
  ASSERT_EQ(missing.size(), 30);
  // Looking for missing files must not create the download folder as a side effect.
  EXPECT_FALSE(exists(downloadedDir()));
  EXPECT_TRUE(runUntilDone(subtractEmbeddedSatisfied(missing, bundle)).isEmpty());
}

// Both functions let a failed open through. Taking it for "not in the bundle" would turn an
// unreadable bundle into a list of files to download.
TEST_F(ModelCatalogTest, BundleFailurePropagates) {
  ScriptedBundle bundle;
  bundle.failOpen = true;
  EXPECT_THROW(runUntilDone(subtractEmbeddedSatisfied({{"https://h/model/a/b.onnx", "/d"}}, bundle)), std::runtime_error);
  EXPECT_THROW(runUntilDone(isModelFileResolvable(bundle)), std::runtime_error);
}

// Each source is tried alone: none, then the bundle, the download folder and the installed folder.
// The previous source is removed before the next is added, so no true answer can come from an
// earlier one.
TEST_F(ModelCatalogTest, SceneModelIsResolvableFromBundleOrDisk) {
  // isModelFileResolvable is handed only the bundle and looks for a path of its own, so this one
  // has to match it.
  const QString scene = QStringLiteral("dinov2/dinov2_vits14_fp16.onnx");
  ScriptedBundle bundle;
  EXPECT_FALSE(runUntilDone(isModelFileResolvable(bundle)));
  bundle.entries.insert(scene);
  EXPECT_TRUE(runUntilDone(isModelFileResolvable(bundle)));
  bundle.entries.clear();
  writeFile(downloadedDir() + u'/' + scene, "m");
  EXPECT_TRUE(runUntilDone(isModelFileResolvable(bundle)));
  // A file left behind here would let the last check pass without the installed folder being
  // looked at, hence the ASSERT.
  ASSERT_TRUE(QFile::remove(downloadedDir() + u'/' + scene));
  writeFile(installedDir() + u'/' + scene, "m");
  EXPECT_TRUE(runUntilDone(isModelFileResolvable(bundle)));
}

}  // namespace
}  // namespace model_test
