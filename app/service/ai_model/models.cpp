/*
 * Builds the download URLs of the model files from one process-wide host and fixed lists of file
 * names. The lists hold only names; folderUrls() joins them with the folder and modelUrl() puts
 * the current host in front, so URLs are made anew on each call. A list fetched before
 * setDownloadHost() therefore keeps the old host, and the host must be set before the lists are
 * taken. relativePathOfUrl() goes the other way and does not depend on the host.
 */
#include "service/ai_model/models.h"

#include <QtGlobal>

namespace {

// The maker's model download service; start-up replaces it with the system configuration's "dn_host".
constexpr char kDefaultDownloadHost[] = "https://dn.vexilo.ai";
// Carries both slashes, so hosts must not end in one and relative paths must not start with one.
constexpr char kModelPathMarker[] = "/model/";

QString cleanedHost(QString host) {
  host = host.trimmed();
  if (host.endsWith(u'/')) host.chop(1);
  return host;
}

// The environment variable is read once, on the first call. The reference lets setDownloadHost()
// assign to the same string, so a host set later wins over the environment and the default.
QString& currentHost() {
  static QString host = [] {
    const QString fromEnvironment = cleanedHost(qEnvironmentVariable("VEXILO_MODEL_HOST"));
    return fromEnvironment.isEmpty() ? QString::fromLatin1(kDefaultDownloadHost) : fromEnvironment;
  }();
  return host;
}

// File names must be plain, without subfolders: checkModelFiles() takes only the URL's last
// segment and puts the folder name before it.
QStringList folderUrls(const QString& folder, std::initializer_list<const char*> fileNames) {
  QStringList urls;
  for (const char* fileName : fileNames) urls.append(Models::modelUrl(folder + u'/' + QLatin1String(fileName)));
  return urls;
}

}  // namespace

QString Models::downloadHost() { return currentHost(); }

void Models::setDownloadHost(const QString& host) {
  const QString cleaned = cleanedHost(host);
  if (!cleaned.isEmpty()) currentHost() = cleaned;
}

QString Models::modelUrl(const QString& relativePath) {
  return downloadHost() + QLatin1String(kModelPathMarker) + relativePath;
}

QString Models::relativePathOfUrl(const QString& url) {
  const qsizetype at = url.indexOf(QLatin1String(kModelPathMarker));
  if (at < 0) return {};
  return url.mid(at + qsizetype(sizeof(kModelPathMarker) - 1));
}

QStringList Models::antelopeV2() {
  return folderUrls(QStringLiteral("antelopev2"),
                    {"2d106det_fp16.onnx", "glintr100_fp16.onnx", "scrfd_10g_bnkps_fp16.onnx", "face_qa_fp16.onnx"});
}

QStringList Models::apbn() {
  return folderUrls(QStringLiteral("apbn"),
                    {"detection_unet_fp16.onnx", "inpainting_net.onnx", "generator.onnx", "skin_segmentation.onnx"});
}

QStringList Models::faceParsing() { return folderUrls(QStringLiteral("face_parsing"), {"face_parser_fp16.onnx"}); }

QStringList Models::mediapipe() { return folderUrls(QStringLiteral("mediapipe"), {"face_landmarks_detector_fp16.onnx"}); }

QStringList Models::rtmpose() { return folderUrls(QStringLiteral("rtmpose"), {"rtmpose_m_256x192_fp16.onnx"}); }

QStringList Models::fbbr() { return folderUrls(QStringLiteral("fbbr"), {"fbbr_flow_generator_gpu_fp16.onnx"}); }

QStringList Models::livePortraitOnnx() {
  return folderUrls(QStringLiteral("live_portrait"),
                    {"appearance_feature_extractor.onnx", "motion_extractor.onnx", "generator_fix_grid.onnx",
                     "stitching.onnx", "stitching_eye.onnx", "stitching_lip.onnx", "landmark.onnx"});
}

QStringList Models::paddleOcr() {
  return folderUrls(QStringLiteral("paddle_ocr"),
                    {"ch_PP-OCRv5_det_server_infer.onnx", "ch_PP-OCRv5_det_mobile_infer.onnx",
                     "ch_PP-OCRv5_rec_server_infer.onnx", "ch_PP-OCRv5_rec_mobile_infer.onnx",
                     "ch_ppocr_mobile_v2.0_cls_infer.onnx"});
}

// The tokenizer is not an ONNX file but is listed, and so size-checked, like the model beside it.
QStringList Models::nerChinese() { return folderUrls(QStringLiteral("chinese_ner"), {"model_quantized.onnx", "tokenizer.json"}); }

QStringList Models::u2net() { return folderUrls(QStringLiteral("u2net"), {"u2net_human_seg_fp16.onnx"}); }

QStringList Models::dinov2Scene() { return folderUrls(QStringLiteral("dinov2"), {"dinov2_vits14_fp16.onnx"}); }

QStringList Models::eyeDetection() { return folderUrls(QStringLiteral("eye_detection"), {"eye_state_detection.qdq.U8S8.onnx"}); }

QStringList Models::lamaInpaint() { return folderUrls(QStringLiteral("lama"), {"lama_fourier_fp32.onnx"}); }

QStringList Models::birefnetPortrait() { return folderUrls(QStringLiteral("birefnet_portrait"), {"birefnet_portrait_fp16.onnx"}); }

QStringList Models::codeFormer() { return folderUrls(QStringLiteral("codeformer"), {"codeformer.onnx"}); }

QStringList Models::realEsrGan() { return folderUrls(QStringLiteral("real_esrgan"), {"RealESRGAN_x2.onnx", "RealESRGAN_x4.onnx"}); }

// Each folder name here must match the one inside its list function. The name builds the paths and
// metadata keys while the URLs carry their own copy, so a mismatch would look for files in the
// wrong folder.
QList<ModelFolderUrls> Models::startupFolders() {
  return {
      {QStringLiteral("antelopev2"), antelopeV2()},
      {QStringLiteral("apbn"), apbn()},
      {QStringLiteral("face_parsing"), faceParsing()},
      {QStringLiteral("mediapipe"), mediapipe()},
      {QStringLiteral("rtmpose"), rtmpose()},
      {QStringLiteral("fbbr"), fbbr()},
      {QStringLiteral("live_portrait"), livePortraitOnnx()},
      {QStringLiteral("paddle_ocr"), paddleOcr()},
      {QStringLiteral("chinese_ner"), nerChinese()},
      {QStringLiteral("u2net"), u2net()},
      {QStringLiteral("dinov2"), dinov2Scene()},
      {QStringLiteral("eye_detection"), eyeDetection()},
      {QStringLiteral("lama"), lamaInpaint()},
  };
}
