/*
 * Forwards inpaint work to the engine and tracks the hold on the model pack in a state object
 * shared between services. Loading and releasing update that flag around their awaits; previews,
 * repairs and saves don't check it, so callers load the model first through ensureModelLoaded.
 */
#include "inpaint/service/inpaint_service.h"

#include "inpaint/service/ip_inpaint_engine.h"
#include "service/ai_model/models.h"

InpaintService::InpaintService(std::shared_ptr<InpaintServiceState> state, IpInpaintEngine& engine,
                               IpModelPacks& packs)
    : _state(std::move(state)), _engine(engine), _packs(packs) {}

QCoro::Task<ModelCheckResult> InpaintService::checkInpaintModels() {
  auto checking = _engine.missingModelFiles(Models::lamaInpaint(), QString::fromLatin1(kModelFolderKey));
  // Not awaited inside the initialiser: GCC 12 destroys such a temporary twice.
  MissingModelFiles missing = co_await checking;
  ModelCheckResult result{.missingFiles = std::move(missing)};
  co_return result;
}

QCoro::Task<> InpaintService::ensureModelLoaded() {
  const QString pack = QString::fromLatin1(kPackName);
  const std::shared_ptr<InpaintServiceState> state = _state;  // the service may go while the load runs
  // The flag alone isn't enough: with it true but the pack no longer loaded, the pack is requested
  // again.
  if (state->modelLoaded && _packs.isPackLoaded(pack)) co_return;
  // Cleared before the wait, so a load that throws leaves the flag false and the next call tries
  // again.
  state->modelLoaded = false;
  auto loading = _packs.ensurePack(pack);
  co_await loading;
  state->modelLoaded = true;
}

QCoro::Task<QString> InpaintService::releaseEngine() {
  // Without a recorded hold the pack is left alone, so a second release after a finished one only
  // returns the message.
  if (!_state->modelLoaded) co_return QStringLiteral("涂抹消除模型未加载");
  const std::shared_ptr<InpaintServiceState> state = _state;
  auto releasing = _packs.releasePack(QString::fromLatin1(kPackName));
  co_await releasing;
  // Reached only when the release succeeded; if it throws, the hold stays recorded.
  state->modelLoaded = false;
  co_return QStringLiteral("已释放涂抹消除模型");
}

QCoro::Task<QByteArray> InpaintService::inpaintPreview(QString imagePath, std::vector<bridge::InpaintStroke> strokes) {
  auto previewing = _engine.inpaintPreview(std::move(imagePath), std::move(strokes));
  co_return co_await previewing;
}

QCoro::Task<QString> InpaintService::inpaintImage(QString imagePath, QString outputPath,
                                                  std::vector<bridge::InpaintStroke> strokes) {
  // The engine takes the strokes before the output path, the reverse of this method's order.
  auto repairing = _engine.inpaintImage(std::move(imagePath), std::move(strokes), std::move(outputPath), kJpegQuality);
  co_return co_await repairing;
}

QCoro::Task<QString> InpaintService::savePreviewRgba(QByteArray rgba, int width, int height, QString outputPath) {
  // Width and height must not be negative: the unsigned cast would turn -1 into 4294967295.
  auto saving = _engine.savePreviewRgba(std::move(rgba), std::uint32_t(width), std::uint32_t(height),
                                        std::move(outputPath), kJpegQuality);
  co_return co_await saving;
}

QCoro::Task<bridge::ImageDimensions> InpaintService::getImageDimensions(QString imagePath) {
  auto reading = _engine.getImageDimensions(std::move(imagePath));
  co_return co_await reading;
}
