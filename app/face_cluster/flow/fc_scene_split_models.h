// Where a scene split finds its model files. The flow only checks that the scene model can be found; it
// downloads nothing. Tests replace the lookups; empty ones use the app's model folders and bundle.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>

inline constexpr char kFcSceneModelFile[] = "dinov2/dinov2_vits14_fp16.onnx";
inline constexpr char kFcSaliencyModelFile[] = "u2net/u2net_human_seg_fp16.onnx";

struct FcSceneSplitModels {
  // The absolute path of a model file given relative to the model folder (whether or not it exists).
  std::function<QCoro::Task<QString>(QString relativePath)> resolve;
  // Whether the scene model is in the model bundle or on disk.
  std::function<QCoro::Task<bool>()> isSceneModelResolvable;
};
