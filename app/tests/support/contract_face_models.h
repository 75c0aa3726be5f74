// Loads the generated contract face models (detector, recogniser, quality) into the real engine as its
// basic models. The test program's build says where CMake wrote them, as the test paths
// VEXILO_APP_DETECTOR_MODELS_DIR and VEXILO_APP_FACE_ANALYSIS_MODELS_DIR.
#pragma once

#include <QDir>
#include <QString>

#include "bridge_client/engine_system_api.h"
#include "run_until_done.h"
#include "vexilo_test_paths.h"

namespace test_support {

inline void loadContractFaceModels() {
  const QDir detector(QString::fromStdString(vexilo::test_path("VEXILO_APP_DETECTOR_MODELS_DIR")));
  const QDir analysis(QString::fromStdString(vexilo::test_path("VEXILO_APP_FACE_ANALYSIS_MODELS_DIR")));
  runUntilDone(EngineApi::loadModel("face_detection", detector.filePath("face_detection.onnx"), "face_detection.onnx"));
  runUntilDone(EngineApi::loadModel("face_recognition", analysis.filePath("face_recognition.onnx"),
                                    "face_recognition.onnx"));
  runUntilDone(EngineApi::loadModel("face_quality", analysis.filePath("face_quality_score.onnx"),
                                    "face_quality_score.onnx"));
}

}  // namespace test_support
