#include "pr_page_gallery_scenes.h"

#include <QVBoxLayout>
#include <QtEndian>

#include "gallery_run_to_end.h"
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"
#include "portrait_retouch/page/preview/pr_preview_widget.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "utils/event_bus.h"

namespace {

// Renders every preview as a diagonal colour ramp with a white marker in its top-left corner.
class RampEngine final : public PrRetouchEngineCalls {
 public:
  static QByteArray ramp(std::uint32_t width, std::uint32_t height) {
    QByteArray bytes(8 + static_cast<qsizetype>(width) * height * 4, '\0');
    qToLittleEndian(width, bytes.data());
    qToLittleEndian(height, bytes.data() + 4);
    auto* pixel = reinterpret_cast<uchar*>(bytes.data()) + 8;
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x, pixel += 4) {
        const bool marker = x < width / 8 && y < height / 8;
        pixel[0] = marker ? 255 : static_cast<uchar>(255 * x / width);
        pixel[1] = marker ? 255 : static_cast<uchar>(255 * y / height);
        pixel[2] = marker ? 255 : 160;
        pixel[3] = 255;
      }
    }
    return bytes;
  }
  QCoro::Task<QByteArray> initPreviewSession(QString, std::int64_t, std::uint32_t, bool) override {
    co_return ramp(600, 400);
  }
  QCoro::Task<QByteArray> updatePreview(std::int64_t, bridge::RetouchValueRun, bool) override { co_return ramp(600, 400); }
  QCoro::Task<QString> savePreviewThumbnail(std::int64_t, QString dir, std::uint32_t, QString) override { co_return dir; }
  QCoro::Task<> releasePreviewSession(std::int64_t) override { co_return; }
  QCoro::Task<> releaseAllPreviewSessions() override { co_return; }
  QCoro::Task<> cleanupDiskCache(QString, std::uint64_t) override { co_return; }
  QCoro::Task<QString> retouchPortraitImage(QString, QString out, bridge::RetouchValueRun, EngineRetouchCrop,
                                            std::uint32_t, std::uint32_t) override {
    co_return out;
  }
};

class PreviewHost : public QWidget {
 public:
  PreviewHost() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PrPreviewWidget(pipeline, this));
    pipeline.start();
  }
  ~PreviewHost() override { pipeline.dispose(); }

  RampEngine engine;
  PrRetouchingService service{engine, [](QString) -> QCoro::Task<> { co_return; }};
  EventBus bus;
  PrPreviewPipeline pipeline{PrPreviewPipelineDeps{.service = service, .events = bus, .log = [](const QString&) {}}};
};

}  // namespace

std::unique_ptr<QWidget> prPreviewScene() {
  auto host = std::make_unique<PreviewHost>();
  PrPreviewUpdateEvent request;
  request.path = QStringLiteral("/gallery/IMG_0001.jpg");
  request.imageId = 1;
  request.params = PrRetouchParams::fromState(*PrAdjustState::initial()->copyWith({.skinClarityDegree = 20.0}));
  request.cacheDir = QStringLiteral("/gallery/cache");
  request.crop = PrCropValues{.left = 0.1, .top = 0.0, .right = 0.9, .bottom = 0.8, .rotation90 = 1};
  host->bus.emit(QString::fromLatin1(kPrPreviewUpdate), QVariant::fromValue(request));
  galleryRunToEnd(host->pipeline.idle());
  return host;
}
