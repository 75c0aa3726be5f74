// The models a fresh install has: set-up writes the public ones and the measured ones of our own it fits into
// the source tree's .deps/public_models (key VEXILO_SOURCE_DIR), each under the relative path the app loads it by.
// A benchmark of a path that runs models finds its files here, so that it times what a user's machine runs.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

namespace bench {

// One model as the app loads it: the engine's id and the file's path relative to the models folder.
struct InstalledModel {
  const char* id;
  const char* relative_path;
};

inline constexpr InstalledModel kInstalledFaceDetection{"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"};
inline constexpr InstalledModel kInstalledFaceRecognition{"face_recognition", "antelopev2/glintr100_fp16.onnx"};
inline constexpr InstalledModel kInstalledFaceQuality{"face_quality", "antelopev2/face_qa_fp16.onnx"};
inline constexpr InstalledModel kInstalledLandmark106{"landmark_106", "antelopev2/2d106det_fp16.onnx"};
inline constexpr InstalledModel kInstalledEyeClassifier{"eye_classifier", "eye_detection/eye_state_detection.qdq.U8S8.onnx"};
inline constexpr InstalledModel kInstalledFaceMesh{"face_mesh", "mediapipe/face_landmarks_detector_fp16.onnx"};
inline constexpr InstalledModel kInstalledLamaInpaint{"lama_inpaint", "lama/lama_fourier_fp32.onnx"};

// A model found on disk: its id, relative path and absolute path.
struct InstalledModelFile {
  std::string id;
  std::string relative_path;
  std::string path;
};

// The files of `models` in the installed models folder, in the same order. When one is missing, prints which,
// and that scripts/setup.sh writes it, to stderr and ends the program with status 1: without the models a fresh
// install has, the benchmark has no figure to give.
std::vector<InstalledModelFile> installed_models_or_exit(std::initializer_list<InstalledModel> models);

}  // namespace bench
