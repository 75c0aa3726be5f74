#include "service/native/face_restoration_service.h"

#include "service/ai_model/models.h"
#include "service/native/single_model_engine.h"

FaceRestorationService::FaceRestorationService() : FaceRestorationService(processSingleModelEngine()) {}

FaceRestorationService::FaceRestorationService(SingleModelEngine& engine) : _engine(&engine) {}

QCoro::Task<ModelCheckResult> FaceRestorationService::checkFaceRestorationModels(bool pasteByFaceShape) {
  QList<ModelFolderUrls> folders{{QStringLiteral("codeformer"), Models::codeFormer()},
                                 {QStringLiteral("antelopev2"), Models::antelopeV2()}};
  if (pasteByFaceShape) folders.append(ModelFolderUrls{QStringLiteral("face_parsing"), Models::faceParsing()});
  return checkModelFolders(*_engine, std::move(folders));
}

QCoro::Task<> FaceRestorationService::ensureModelLoaded(bool pasteByFaceShape) {
  QList<SingleModelFile> files{{"face_detection", "antelopev2/scrfd_10g_bnkps_fp16.onnx"},
                               {"landmark_106", "antelopev2/2d106det_fp16.onnx"},
                               {"face_restoration", "codeformer/codeformer.onnx"}};
  if (pasteByFaceShape) files.append(SingleModelFile{"face_parsing", "face_parsing/face_parser_fp16.onnx"});
  return loadModelFiles(*_engine, std::move(files));
}

QCoro::Task<QByteArray> FaceRestorationService::restoreFacePreview(QString imagePath, std::optional<uint32_t> maxSide,
                                                                   bool onlyCenterFace, bool pasteByFaceShape,
                                                                   double fidelity) {
  return _engine->restoreFacePreview(std::move(imagePath), onlyCenterFace, pasteByFaceShape,
                                     static_cast<float>(fidelity), maxSide);
}

QCoro::Task<QString> FaceRestorationService::restoreFaceImage(QString inputPath, bool onlyCenterFace,
                                                              QString outputPath, bool pasteByFaceShape,
                                                              double fidelity) {
  return _engine->restoreFaceImage(std::move(inputPath), std::move(outputPath), onlyCenterFace, pasteByFaceShape,
                                   static_cast<float>(fidelity));
}

QCoro::Task<QString> FaceRestorationService::releaseEngine() { return _engine->releaseFaceRestoration(); }
