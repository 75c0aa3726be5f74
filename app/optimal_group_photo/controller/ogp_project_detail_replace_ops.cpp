// Stored replacements turned into the engine's replace operations, for every compose of the detail page.
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <stdexcept>

#include "optimal_group_photo/controller/ogp_detail_engine.h"
#include "optimal_group_photo/controller/ogp_project_detail_controller.h"
#include "optimal_group_photo/controller/ogp_project_detail_repositories.h"
#include "optimal_group_photo/service/ogp_expression_controls.h"
#include "optimal_group_photo/service/ogp_face_detection.h"

// Builds one engine operation per stored pair, in the order of the pairs. The target face is
// resolved first, then the fusion mode picks the donor: the target's own photo for an expression
// edit, a separate source face otherwise. A missing face or photo, slider text that cannot be
// parsed, or a page closed during a wait throws, so the caller gets the complete list or none of
// it.
bridge::OgpExpressionControls ogpBridgeExpressionControls(const OgpExpressionControls& controls) {
  bridge::OgpExpressionControls out;
  std::size_t i = 0;
  // The comma fold runs left to right, so values[0] lands in the first field, values[1] in the
  // second. The order and number of fields() must therefore match controls.values.
  std::apply([&](auto&... field) { ((field = static_cast<float>(controls.values[i++])), ...); },
             bridge::OgpExpressionControls::fields(out));
  return out;
}

namespace {

// Without JSON every slider is 0 and the crop factor its default; text that is no JSON object fails.
bridge::OgpExpressionControls ogpDetailControlsOfPair(const OgpReplacementPair& pair) {
  if (!pair.weights.expressionControlsJson) return ogpBridgeExpressionControls(defaultOgpExpressionControls());
  const QJsonDocument document = QJsonDocument::fromJson(pair.weights.expressionControlsJson->toUtf8());
  if (!document.isObject()) throw std::runtime_error("表情参数不是 JSON 对象");
  const auto controls = ogpExpressionControlsFromJson(document.object().toVariantMap());
  if (!controls) throw std::runtime_error(controls.error().toStdString());
  return ogpBridgeExpressionControls(*controls);
}

}  // namespace

QCoro::Task<std::vector<bridge::OgpReplaceOp>> OgpProjectDetailController::_buildReplaceOpsForPairs(
    std::vector<OgpReplacementPair> pairs) {
  // The ticket is tested after each wait and before the result is looked at, so a closed page is
  // reported as closed and not as missing data.
  const WorkTicket self = _work.ticket();
  std::vector<bridge::OgpReplaceOp> ops;
  for (const OgpReplacementPair& pair : pairs) {
    auto resolvingTarget = _resolveTargetFaceForPair(pair);
    const std::optional<OgpFaceModel> target = co_await resolvingTarget;
    if (!self) throw std::runtime_error("页面已关闭");
    if (!target) throw std::runtime_error("人脸数据缺失");
    const OgpReplacementWeights& w = pair.weights;
    bridge::OgpReplaceOp op;
    op.target_face = ogpFaceToDetection(*target);
    op.face_sharpen_amount = static_cast<float>(w.faceSharpenAmount);
    op.crop_scale = static_cast<float>(w.replaceRange);
    // An expression edit has no second face: the donor is the target in its own photo, and the
    // pair's source ids are not read.
    if (w.fusionMode == kOgpFusionModeExpressionEdit) {
      auto resolvingImage = _resolveImage(target->imageId);
      const std::optional<OgpImageModel> image = co_await resolvingImage;
      if (!self) throw std::runtime_error("页面已关闭");
      if (!image) throw std::runtime_error("目标图不存在");
      op.donor_image_path = workBaseAbsPathFor(*image).toStdString();
      op.donor_face = op.target_face;
      op.fusion_mode = kOgpFusionModeExpressionEdit;
      op.expression_controls = ogpDetailControlsOfPair(pair);
    } else {
      auto resolvingSource = _resolveSourceFaceForPair(pair);
      const std::optional<OgpFaceModel> source = co_await resolvingSource;
      if (!self) throw std::runtime_error("页面已关闭");
      if (!source) throw std::runtime_error("人脸数据缺失");
      auto resolvingImage = _resolveImage(source->imageId);
      const std::optional<OgpImageModel> image = co_await resolvingImage;
      if (!self) throw std::runtime_error("页面已关闭");
      if (!image) throw std::runtime_error("用于替换的照片不存在");
      op.donor_image_path = workBaseAbsPathFor(*image).toStdString();
      op.donor_face = ogpFaceToDetection(*source);
      op.fusion_mode = static_cast<std::uint32_t>(w.fusionMode);
      op.replace_eyes_only = w.replaceEyesOnly;
      // The stored flag counts in mode 0 alone; a pair with mode 2 and identityEnhance set still
      // sends false.
      op.identity_enhance = w.fusionMode == 0 && w.identityEnhance;
      op.expression_weight = static_cast<float>(w.expressionWeight);
      op.eye_retarget_weight = static_cast<float>(w.eyeRetargetWeight);
      op.lip_retarget_weight = static_cast<float>(w.lipRetargetWeight);
    }
    ops.push_back(std::move(op));
  }
  co_return ops;
}

QCoro::Task<std::optional<OgpFaceModel>> OgpProjectDetailController::_resolveTargetFaceForPair(
    OgpReplacementPair pair) {
  // A baked face id wins over the plain face id. An empty result is passed on, and the caller
  // turns it into the error.
  if (pair.targetBakedFaceId) co_return co_await _repositories->bakedFaces.getById(*pair.targetBakedFaceId);
  co_return co_await _repositories->clusters.getRepresentativeFace(pair.targetFaceId);
}

QCoro::Task<std::optional<OgpFaceModel>> OgpProjectDetailController::_resolveSourceFaceForPair(
    OgpReplacementPair pair) {
  const WorkTicket self = _work.ticket();
  // A pair that names a baked face is taken at its word; the steps below look for a baked
  // counterpart of an original face.
  if (pair.sourceBakedFaceId) co_return co_await _repositories->bakedFaces.getById(*pair.sourceBakedFaceId);
  auto reading = _repositories->clusters.getRepresentativeFace(pair.sourceFaceId);
  const std::optional<OgpFaceModel> original = co_await reading;
  // On a closed page the original is returned without touching the repositories again; the
  // caller's own ticket then ends the work.
  if (!original || !self) co_return original;
  auto asking = _imageUsesBakedFaces(original->imageId);
  // The wait stands left of the ticket test, so the ticket is read after resuming, not before.
  if (!co_await asking || !self) co_return original;
  auto readingBaked = _repositories->bakedFaces.getByOriginalFaceId(original->imageId, original->id);
  const std::optional<OgpFaceModel> baked = co_await readingBaked;
  // A photo that uses baked faces may still lack one for this face; the original then serves as
  // donor.
  co_return baked ? baked : original;
}
