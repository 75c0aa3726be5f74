// Tests of client calls against the real engine library with generated contract models: the bridge is started
// once per program, each test loads the models it needs into an empty registry and writes its photos into a
// folder of its own.
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_system_api.h"
#include "run_until_done.h"
#include "vexilo_test_paths.h"

namespace test_support {

class RealEngineModelsTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!EngineLib::instance().isInitialised()) initEngineLib();
  }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    runUntilDone(EngineApi::clearBasicModels());
  }

  void TearDown() override { runUntilDone(EngineApi::clearBasicModels()); }

  // Where the build wrote the models of a test path key.
  static QDir contractModelDir(const char* key) { return QDir(QString::fromStdString(vexilo::test_path(key))); }

  static void loadContractModel(const QString& modelId, const char* folderKey, const QString& file) {
    runUntilDone(EngineApi::loadModel(modelId, contractModelDir(folderKey).filePath(file), file));
  }

  // The retouch pack's generated generator and skin segmentation, with the detector and landmarks its
  // sessions find faces with; and their release, which the basic-model clear leaves alone.
  static void loadRetouchContractModels() {
    loadContractModel("portrait_generator", "VEXILO_APP_RETOUCH_MODELS_DIR", "apbn/generator.onnx");
    loadContractModel("skin_seg", "VEXILO_APP_RETOUCH_MODELS_DIR", "apbn/skin_segmentation.onnx");
    loadContractModel("face_detection", "VEXILO_APP_DETECTOR_MODELS_DIR", "face_detection.onnx");
    loadContractModel("landmark_106", "VEXILO_APP_FACE_ANALYSIS_MODELS_DIR", "landmark_106.onnx");
  }
  static void releaseRetouchContractModels() {
    EngineSystemApi system(engineClient());
    runUntilDone(system.releaseDeferredModel("portrait_generator"));
    runUntilDone(system.releaseDeferredModel("skin_seg"));
  }

  // A black PNG of the given size with the patches painted on it.
  QString writeBlackPhoto(const QString& name, QSize size, const std::vector<std::pair<QRect, QColor>>& patches) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(Qt::black);
    QPainter painter(&image);
    for (const auto& [rect, colour] : patches) painter.fillRect(rect, colour);
    painter.end();
    const QString path = folder.filePath(name);
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
  }

  QTemporaryDir folder;
};

}  // namespace test_support
