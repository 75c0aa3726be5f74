#include "models/model_catalog.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace engine {
namespace {

using enum LoadRoute;

template <ModelKind K>
LoadedModel slot_record(SessionSlot slot) {
  return LoadedModel::of<K>(std::make_shared<SlotModel>(std::move(slot)));
}

template <ModelKind K, uint32_t Size>
LoadedModel square_input_record(SessionSlot slot) {
  return LoadedModel::of<K>(std::make_shared<SquareInputModel>(std::move(slot), Size));
}

LoadedModel generic_record(SessionSlot slot) { return LoadedModel::of<ModelKind::generic>(std::move(slot)); }

LoadedModel rtmpose_record(SessionSlot slot) {
  return LoadedModel::of<ModelKind::rtmpose>(std::make_shared<RtmposeModel>(std::move(slot), 192, 256));
}

using K = ModelKind;

constexpr std::array kCatalog{
    CatalogEntry{"face_detection", K::face_detection, plain, "加载人脸检测模型: ", slot_record<K::face_detection>},
    CatalogEntry{"face_recognition", K::face_recognition, plain, "加载人脸识别模型: ", slot_record<K::face_recognition>},
    CatalogEntry{"face_quality", K::face_quality, plain, "加载人脸质量评估模型: ", slot_record<K::face_quality>},
    CatalogEntry{"landmark_106", K::landmark_106, plain, "加载 106 关键点模型: ", square_input_record<K::landmark_106, 192>},
    CatalogEntry{"saliency", K::saliency, plain, "加载显著性检测模型: ", slot_record<K::saliency>},
    CatalogEntry{"face_parsing", K::generic, plain, "加载 face_parsing: ", generic_record},
    CatalogEntry{"face_mesh", K::face_mesh, plain, "加载 face_mesh: ", slot_record<K::face_mesh>},
    CatalogEntry{"dinov2_scene", K::generic, plain, "加载 dinov2_scene: ", generic_record},
    CatalogEntry{"eye_classifier", K::eye_classifier, plain, "加载闭眼检测模型: ", slot_record<K::eye_classifier>},
    CatalogEntry{"chinese_ner", K::chinese_ner, chinese_ner, "加载中文 NER: "},
    CatalogEntry{"live_portrait", K::live_portrait, live_portrait, ""},
    CatalogEntry{"portrait_generator", K::generic, plain, "加载 portrait_generator: ", generic_record},
    CatalogEntry{"skin_seg", K::generic, plain, "加载 skin_seg: ", generic_record},
    CatalogEntry{"flaw_detection", K::generic, plain, "加载 flaw_detection: ", generic_record},
    CatalogEntry{"flaw_inpainting", K::generic, plain, "加载 flaw_inpainting: ", generic_record},
    CatalogEntry{"rtmpose", K::rtmpose, plain, "加载 rtmpose: ", rtmpose_record},
    CatalogEntry{"fbbr", K::generic, plain, "加载 fbbr: ", generic_record},
    CatalogEntry{"lama_inpaint", K::lama_inpaint, plain, "加载涂抹消除模型: ", slot_record<K::lama_inpaint>},
    CatalogEntry{"face_restoration", K::face_restoration, plain, "加载人脸修复模型: ", square_input_record<K::face_restoration, 512>},
    CatalogEntry{"super_resolution", K::super_resolution, super_resolution, "加载超分模型: "},
    CatalogEntry{"portrait_matting", K::portrait_matting, plain, "加载人像抠图模型: ", square_input_record<K::portrait_matting, 1024>},
};

}  // namespace

std::optional<CatalogEntry> find_catalog_entry(std::string_view model_id) {
  const auto found = std::ranges::find(kCatalog, model_id, &CatalogEntry::model_id);
  if (found == kCatalog.end()) return std::nullopt;
  return *found;
}

}  // namespace engine
