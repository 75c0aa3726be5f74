#include "service/native/model_id_registry.h"

#include <QHash>

#include <utility>
#include <vector>

#include "service/native/model_state_error.h"

namespace {

using PackTable = std::vector<std::pair<QString, QStringList>>;

const PackTable& packTable() {
  static const PackTable table{
      {QStringLiteral("live_portrait"), {QStringLiteral("live_portrait")}},
      {QStringLiteral("ocr"), {QStringLiteral("ocr"), QStringLiteral("chinese_ner")}},
      {QStringLiteral("portrait_retouch"),
       {QStringLiteral("portrait_generator"), QStringLiteral("skin_seg"), QStringLiteral("flaw_detection"),
        QStringLiteral("flaw_inpainting"), QStringLiteral("rtmpose"), QStringLiteral("fbbr")}},
      {QStringLiteral("inpaint"), {QStringLiteral("lama_inpaint")}},
  };
  return table;
}

const QHash<QString, QString>& modelPaths() {
  static const QHash<QString, QString> paths{
      {QStringLiteral("face_detection"), QStringLiteral("antelopev2/scrfd_10g_bnkps_fp16.onnx")},
      {QStringLiteral("face_recognition"), QStringLiteral("antelopev2/glintr100_fp16.onnx")},
      {QStringLiteral("face_quality"), QStringLiteral("antelopev2/face_qa_fp16.onnx")},
      {QStringLiteral("landmark_106"), QStringLiteral("antelopev2/2d106det_fp16.onnx")},
      {QStringLiteral("chinese_ner"), QStringLiteral("chinese_ner/model_quantized.onnx")},
      {QStringLiteral("saliency"), QStringLiteral("u2net/u2net_human_seg_fp16.onnx")},
      {QStringLiteral("portrait_generator"), QStringLiteral("apbn/generator.onnx")},
      {QStringLiteral("skin_seg"), QStringLiteral("apbn/skin_segmentation.onnx")},
      {QStringLiteral("face_parsing"), QStringLiteral("face_parsing/face_parser_fp16.onnx")},
      {QStringLiteral("face_mesh"), QStringLiteral("mediapipe/face_landmarks_detector_fp16.onnx")},
      {QStringLiteral("flaw_detection"), QStringLiteral("apbn/detection_unet_fp16.onnx")},
      {QStringLiteral("flaw_inpainting"), QStringLiteral("apbn/inpainting_net.onnx")},
      {QStringLiteral("rtmpose"), QStringLiteral("rtmpose/rtmpose_m_256x192_fp16.onnx")},
      {QStringLiteral("fbbr"), QStringLiteral("fbbr/fbbr_flow_generator_gpu_fp16.onnx")},
      // The engine takes the folder's other files from beside this one.
      {QStringLiteral("live_portrait"), QStringLiteral("live_portrait/appearance_feature_extractor.onnx")},
      {QStringLiteral("dinov2_scene"), QStringLiteral("dinov2/dinov2_vits14_fp16.onnx")},
      {QStringLiteral("eye_classifier"), QStringLiteral("eye_detection/eye_state_detection.qdq.U8S8.onnx")},
      {QStringLiteral("lama_inpaint"), QStringLiteral("lama/lama_fourier_fp32.onnx")},
  };
  return paths;
}

// `unknownPrefix` names the first engine id missing from `known`; `countMessage` gets the engine's count
// and the app's.
void assertIdsKnown(const QStringList& engineIds, const QStringList& known, const QString& unknownPrefix,
                    const QString& countMessage) {
  for (const QString& id : engineIds) {
    if (!known.contains(id)) throw ModelStateError(unknownPrefix + id);
  }
  if (engineIds.size() != known.size()) throw ModelStateError(countMessage.arg(engineIds.size()).arg(known.size()));
}

}  // namespace

const QStringList& ModelIdRegistry::basicModelIds() {
  static const QStringList ids{QStringLiteral("face_detection"), QStringLiteral("face_recognition"),
                               QStringLiteral("face_quality"),   QStringLiteral("landmark_106"),
                               QStringLiteral("saliency"),       QStringLiteral("face_parsing"),
                               QStringLiteral("face_mesh"),      QStringLiteral("dinov2_scene"),
                               QStringLiteral("eye_classifier")};
  return ids;
}

const QStringList& ModelIdRegistry::deferredModelIds() {
  static const QStringList ids{QStringLiteral("ocr"),          QStringLiteral("chinese_ner"),
                               QStringLiteral("live_portrait"), QStringLiteral("portrait_generator"),
                               QStringLiteral("skin_seg"),      QStringLiteral("flaw_detection"),
                               QStringLiteral("flaw_inpainting"), QStringLiteral("rtmpose"),
                               QStringLiteral("fbbr"),          QStringLiteral("lama_inpaint")};
  return ids;
}

const QStringList& ModelIdRegistry::packNames() {
  static const QStringList names = [] {
    QStringList collected;
    for (const auto& [name, members] : packTable()) collected.append(name);
    return collected;
  }();
  return names;
}

std::optional<QStringList> ModelIdRegistry::packMembers(const QString& packName) {
  for (const auto& [name, members] : packTable()) {
    if (name == packName) return members;
  }
  return std::nullopt;
}

std::optional<QString> ModelIdRegistry::relativeModelPath(const QString& modelId) {
  const auto found = modelPaths().constFind(modelId);
  if (found == modelPaths().constEnd()) return std::nullopt;
  return *found;
}

void ModelIdRegistry::assertBasicModelIdsKnown(const QStringList& engineIds) {
  assertIdsKnown(engineIds, basicModelIds(), QStringLiteral("未知 AI 组件: "),
                 QStringLiteral("引擎基础模型数量与应用登记不一致: 引擎 %1 个，应用 %2 个"));
}

void ModelIdRegistry::assertDeferredModelIdsKnown(const QStringList& engineIds) {
  assertIdsKnown(engineIds, deferredModelIds(), QStringLiteral("未知延后 AI 组件: "),
                 QStringLiteral("引擎延后模型数量与应用登记不一致: 引擎 %1 个，应用 %2 个"));
  for (const auto& [name, members] : packTable()) {
    for (const QString& member : members) {
      if (!deferredModelIds().contains(member)) {
        throw ModelStateError(QStringLiteral("功能包 %1 含未知延后模型: %2").arg(name, member));
      }
    }
  }
}
