/*
 * Runs an AI repaint of a selected region, from a packed pixel buffer to the provider's answer.
 * runInpaintPatchOnPacked snaps the selection, lets the engine prepare patch and mask, sends them
 * through callApi and aligns the crop context to the size of the returned image. Two request
 * styles run through it: image2 states an exact size and a quality, the other presets an aspect
 * ratio and an output tier. Earlier edits are a separate step, applied to the buffer by
 * applyPriorEditsOnPacked.
 */
#include "optimal_group_photo/service/ogp_ai_inpaint_service.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <utility>

#include "bridge_client/engine_exceptions.h"
#include "optimal_group_photo/data/ogp_project_files.h"
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/service/ai_inpaint_upload_plan_log.h"
#include "service/ai_image/ai_image_api_errors.h"
#include "service/ai_image/ai_image_response_parser.h"
#include "service/ai_image/ai_inpaint_logger.h"

namespace {

// Upper limit for width times height of an answer: 8000 × 5000 just passes, 8000 × 5001 is
// refused.
constexpr std::int64_t kAiInpaintMaxAnswerPixels = 40'000'000;

// Makes a deep copy, so the bytes do not depend on the lifetime of the engine's vector.
QByteArray aiWireToBytes(const std::vector<uint8_t>& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Little-endian read that begins with the highest byte: 00 04 00 00 gives 1024. The caller must
// make sure that four bytes exist from the given position. Without the cast to unsigned, a byte of
// 0x80 or more could be sign-extended and overwrite the higher bits.
std::uint32_t aiLeU32(const QByteArray& bytes, qsizetype at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// Width and height of a Preview buffer's header, 0 read as 1; 1 × 1 below 8 bytes.
std::pair<double, double> aiPackedSize(const QByteArray& packed) {
  if (packed.size() < 8) return {1, 1};
  return {std::max<std::uint32_t>(aiLeU32(packed, 0), 1), std::max<std::uint32_t>(aiLeU32(packed, 4), 1)};
}

QString aiReferenceName(const QString& path) { return QFileInfo(path).fileName(); }

// The code is looked for in the engine's message, wrapped as the failure type the extractor takes;
// none when the message carries no such code.
std::optional<QString> aiSizeCodeOf(const EngineCallException& error) {
  return extractOgpAiSizeErrorCode(AiImageFailure(error.message()));
}

// Calling an empty std::function throws, so the default is put in here once and callApi can invoke
// the factory without a check.
OgpAiInpaintService::ContextFactory aiProviderContextOrStandard(OgpAiInpaintService::ContextFactory factory) {
  if (!factory) return &AiImageProviderContext::standard;
  return factory;
}

}  // namespace

// The numbering in the text must match the order of the images: crop first, mask second,
// references from 3 on. One reference reads "Image 3", four read "Images 3 through 6", hence the
// count plus 2.
QString buildAiInpaintPrompt(const QString& prompt, int referenceCount) {
  const QString text = prompt.trimmed();
  if (referenceCount < 1) {
    return QStringLiteral(
               "The first image is a cropped region from a photo. The second image is a mask where white pixels "
               "indicate the area to edit and black pixels must stay unchanged. Only modify the white masked area: ") +
           text +
           QStringLiteral(". Keep all black areas exactly unchanged. Match lighting, perspective and colors of the "
                          "surrounding context.");
  }
  const QString references =
      referenceCount == 1 ? QStringLiteral("Image 3 is a reference photo")
                          : QStringLiteral("Images 3 through %1 are reference photos").arg(referenceCount + 2);
  // The user's text is appended with + and does not pass through arg, so a "%1" typed by the user
  // stays as it is.
  return QStringLiteral("Image 1 is a cropped region from a group photo. Image 2 is a mask: white pixels = area to "
                        "edit, black = keep unchanged. ") +
         references +
         QStringLiteral(" for the edit. Apply the user instruction using the reference(s) only within the white "
                        "masked area of image 1. Match body scale, pose, lighting, perspective and skin tone to the "
                        "group photo. Do not alter black (unmasked) areas. User instruction: ") +
         text;
}

// The working pointer is taken from the owned engine, so _ownEngine has to be initialised before
// _engine.
OgpAiInpaintService::OgpAiInpaintService(EngineApiClient& client, ContextFactory providerContext)
    : _ownEngine(std::make_unique<OgpAiInpaintEngineClient>(client)),
      _engine(_ownEngine.get()),
      _providerContext(aiProviderContextOrStandard(std::move(providerContext))) {}

// Borrows the engine and leaves _ownEngine empty; the caller must keep the engine alive as long as
// this service.
OgpAiInpaintService::OgpAiInpaintService(OgpAiInpaintEngine& engine, ContextFactory providerContext)
    : _engine(&engine), _providerContext(aiProviderContextOrStandard(std::move(providerContext))) {}

// Puts earlier patches onto the packed buffer. Edits are located relative to the buffer's origin
// in the photo, so originX and originY must belong to this very buffer.
QCoro::Task<QByteArray> OgpAiInpaintService::applyPriorEditsOnPacked(std::vector<OgpAiInpaintEdit> edits,
                                                                     QByteArray packed, QString projectFolder,
                                                                     std::int64_t height, std::int64_t width,
                                                                     double originX, double originY) {
  std::vector<bridge::OgpAiInpaintPriorEdit> prior;
  for (const OgpAiInpaintEdit& edit : edits) {
    const std::optional<QString> path = ogpProjectFilePath(projectFolder, edit.patchRelPath);
    // An edit whose patch path does not resolve or whose file is gone is left out, and the
    // remaining ones are still applied in their order.
    if (!path || !QFileInfo(*path).isFile()) continue;
    prior.push_back({path->toStdString(),
                     toBridgeCropContext(cropContextFromEditOnSubcanvas(edit, originX, originY))});
  }
  const auto [packedWidth, packedHeight] = aiPackedSize(packed);
  // The engine call is spared only if there is nothing to place and the header already states the
  // wanted size. A buffer of 800 × 600 asked for at 1024 × 768 still goes to the engine, even
  // without edits. The length check matters because aiPackedSize reports 1 × 1 for a short buffer,
  // which would otherwise pass for a real 1 × 1 image.
  if (prior.empty() && width > 0 && height > 0 && packed.size() >= 8 && packedWidth == static_cast<double>(width) &&
      packedHeight == static_cast<double>(height)) {
    co_return packed;
  }
  co_return co_await _engine->applyPriorEdits(packed, prior, static_cast<std::uint32_t>(width),
                                              static_cast<std::uint32_t>(height));
}

// Translates the engine's reply into the service's own types, copying the three byte arrays.
QCoro::Task<OgpAiInpaintUpload> OgpAiInpaintService::prepareUploadFromPacked(bool image2, std::uint32_t longSide,
                                                                            QByteArray packed, OgpRectD region) {
  const bridge::OgpAiInpaintUploadResult upload = co_await _engine->prepareUpload(packed, region, longSide, image2);
  co_return OgpAiInpaintUpload{upload.canvas_pad_x,
                               upload.canvas_pad_y,
                               fromBridgeCropContext(upload.crop_context),
                               aiWireToBytes(upload.mask_png),
                               aiWireToBytes(upload.patch_jpeg),
                               aiWireToBytes(upload.source_packed_rgba)};
}

QCoro::Task<OgpAiInpaintPatchResult> OgpAiInpaintService::runInpaintPatchOnPacked(
    AiImageApiConfig config, AiInpaintGptQuality quality, AiInpaintOutputTier tier, QByteArray packed,
    QStringList referencePaths, OgpRectD selection, QString prompt) {
  const bool image2 = config.preset == AiImageModelPreset::image2;
  const auto [width, height] = aiPackedSize(packed);
  // Bounds come from the buffer's header, so the selection is in pixels of the packed buffer, not
  // of the full photo.
  const OgpRectD snapped = ogpSnapRectInBounds(selection, width, height);
  std::optional<QString> aspect;
  std::optional<QString> tierText;
  OgpRectD uploadRegion = snapped;
  // These presets take a named aspect ratio instead of a pixel size, so the upload region is
  // widened to the nearest ratio on offer, within the buffer. The snapped selection is kept aside
  // for pasting.
  if (!image2) {
    const OgpAspect nearest = ogpGeminiAspectForPatch(snapped.width, snapped.height);
    aspect = nearest.key;
    tierText = aiInpaintOutputTierLabel(tier);
    uploadRegion = ogpExpandRectToAspect(snapped, nearest.ratio, width, height);
  }
  // image2 works without a tier length; its request size is read from the prepared patch further
  // down.
  const std::uint32_t longSide = image2 ? 0 : static_cast<std::uint32_t>(aiInpaintOutputTierLongSide(tier));
  OgpAiInpaintUpload upload = co_await prepareUploadFromPacked(image2, longSide, packed, uploadRegion);
  AiInpaintCropContext context = upload.ctx;
  // The service paints the widened region; only the user's selection is pasted back.
  if (!image2) context.selection = snapped;
  std::optional<QString> size;
  std::optional<QString> qualityText;
  if (image2) {
    // Uses the dimensions of the patch really uploaded, so that the size asked for matches it:
    // 1024 by 768 becomes "1024x768".
    size = QStringLiteral("%1x%2").arg(context.uploadPatchWidth).arg(context.uploadPatchHeight);
    qualityText = aiInpaintGptQualityRequestText(quality);
  }
  AiInpaintLog::step(QStringLiteral("上传计划"),
                     aiInpaintUploadPlanLog(context, upload.patchJpeg.size(), upload.maskPng.size(),
                                            image2 ? std::optional(aiInpaintGptQualityLabel(quality)) : std::nullopt,
                                            aiInpaintOutputTierLabel(tier)));
  // Mask and patch are copied into the call rather than moved; the padding and source pixels of
  // the same upload are needed for the result.
  QByteArray answer = co_await callApi(config, aspect, tierText, upload.maskPng, qualityText, size, upload.patchJpeg,
                                       longSide, referencePaths, prompt);
  const auto dimensions = aiImageDimensionsFromBytes(answer).value_or(std::pair<int, int>{0, 0});
  // Widened to 64 bits before multiplying, as 50000 × 50000 is 2.5 billion and would overflow an
  // int.
  if (static_cast<std::int64_t>(dimensions.first) * dimensions.second > kAiInpaintMaxAnswerPixels) {
    throw OgpAiInpaintError("AI 返回图片尺寸异常，请重试");
  }
  // The pair holds width first, whereas this function and the result below take height first,
  // which is why second precedes first.
  const AiInpaintCropContext aligned = ctxAlignApiOutput(context, dimensions.second, dimensions.first);
  AiInpaintLog::step(QStringLiteral("API 输出"),
                     QStringLiteral("crop=%1×%2 upload=%3×%4 api=%5×%6 tier=%7")
                         .arg(std::llround(aligned.crop.width))
                         .arg(std::llround(aligned.crop.height))
                         .arg(aligned.uploadPatchWidth)
                         .arg(aligned.uploadPatchHeight)
                         .arg(dimensions.first)
                         .arg(dimensions.second)
                         .arg(aiInpaintOutputTierLabel(tier)));
  co_return OgpAiInpaintPatchResult{dimensions.second,     dimensions.first, upload.canvasPadX, upload.canvasPadY,
                                    aligned,               std::move(answer), upload.sourcePackedRgba};
}

// Loads the references, then fills the request in the preset's style and awaits the provider. The
// optional arguments that the preset does not use are ignored.
QCoro::Task<QByteArray> OgpAiInpaintService::callApi(AiImageApiConfig config, std::optional<QString> aspect,
                                                     std::optional<QString> tierText, QByteArray mask,
                                                     std::optional<QString> quality, std::optional<QString> size,
                                                     QByteArray image, std::uint32_t referenceLongSide,
                                                     QStringList referencePaths, QString prompt) {
  const bool image2 = config.preset == AiImageModelPreset::image2;
  // Owned by this coroutine, so the provider stays alive until its edit has finished.
  std::unique_ptr<AiImageProvider> provider = createAiImageProvider(config.preset, _providerContext());
  QList<AiInpaintReferenceInput> references = co_await referencesFromPaths(referencePaths, referenceLongSide,
                                                                           config.preset);
  // Counted from the prepared list, because the prompt names the reference images by number.
  const int count = static_cast<int>(references.size());
  AiInpaintRequest request;
  request.config = config;
  request.patch = std::move(image);
  request.mask = std::move(mask);
  request.prompt = image2 ? buildGptImageEditsPrompt(prompt, count) : buildAiInpaintPrompt(prompt, count);
  // The mask is attached for every preset; this flag tells the provider whether to use it.
  request.useMask = !image2;
  request.references = std::move(references);
  if (image2) {
    request.size = std::move(size);
    request.quality = std::move(quality);
  } else {
    request.imageSize = std::move(tierText);
    request.aspectRatio = std::move(aspect);
  }
  co_return co_await provider->editRegion(std::move(request));
}

// Handles the files one after another and keeps their order, on which the image numbers in the
// prompt rely. The first bad file ends the run with an error, so a partial list is never returned.
QCoro::Task<QList<AiInpaintReferenceInput>> OgpAiInpaintService::referencesFromPaths(QStringList paths,
                                                                                    std::uint32_t longSide,
                                                                                    AiImageModelPreset preset) {
  const bool image2 = preset == AiImageModelPreset::image2;
  QList<AiInpaintReferenceInput> references;
  std::int64_t total = 0;
  for (const QString& path : paths) {
    QFile file(path);
    if (!file.exists()) throw OgpAiInpaintError(("参考图不存在：" + aiReferenceName(path)).toStdString());
    // A file that exists but cannot be opened goes to the validator as empty bytes.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (auto message = validateAiInpaintReferenceBytes(bytes, path, preset)) {
      throw OgpAiInpaintError(message->toStdString());
    }
    QByteArray prepared;
    // Carries the message out of the handler so that the error is thrown after it. Exceptions
    // other than EngineCallException pass through unchanged.
    std::optional<QString> failure;
    try {
      prepared = co_await _engine->prepareReference(bytes, image2, longSide);
    } catch (const EngineCallException& error) {
      // A size code found in the engine's message takes precedence over the general text with the
      // file name.
      failure = aiSizeCodeOf(error).value_or("参考图处理失败：" + aiReferenceName(path));
    }
    if (failure) throw OgpAiInpaintError(failure->toStdString());
    if (!image2) {
      // Adds up the re-encoded sizes, not those on disk, since the prepared bytes are what gets
      // sent. A total exactly at the limit is accepted; image2 has no such total here.
      total += prepared.size();
      if (total > kAiInpaintReferenceTotalMaxBytes) {
        throw OgpAiInpaintError(aiInpaintReferenceTotalTooLargeMessage().toStdString());
      }
    }
    // Labels the prepared bytes, so the type does not follow the extension of the file picked.
    references.append({prepared, QStringLiteral("image/jpeg")});
  }
  co_return references;
}

// Owns an engine client of its own, for callers that need just the composed region; the
// EngineApiClient behind it must outlive this object.
OgpAiInpaintFusionSource::OgpAiInpaintFusionSource(EngineApiClient& client)
    : _engine(std::make_unique<OgpAiInpaintEngineClient>(client)) {}

// Hands its by-value arguments on by move, so large lists of operations and strokes are not copied
// a second time.
QCoro::Task<bridge::OgpInpaintFusionRoiResult> OgpAiInpaintFusionSource::prepareRoi(
    QString basePath, std::uint32_t height, std::uint32_t width, std::vector<bridge::OgpReplaceOp> ops,
    QString secondPath, float previewHeight, float previewWidth, std::vector<bridge::OgpCloneStampStroke> strokes,
    OgpRectD region) {
  co_return co_await _engine->prepareFusionRoi(std::move(basePath), height, width, std::move(ops),
                                               std::move(secondPath), previewHeight, previewWidth, std::move(strokes),
                                               region);
}
