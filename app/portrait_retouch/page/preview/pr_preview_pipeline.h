// The retouch preview's pipeline: turns the page's preview requests into the picture on show. A photo
// switch shows the engine's last rendering from the disk cache when there is one; otherwise the photo's
// preview session renders it, and every later change of the values re-renders in that session. Results of
// a load that a newer one superseded are dropped, and a session opened for a photo that is no longer
// current is not taken for the current photo's.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_retouch/data/pr_retouch_params.h"
#include "portrait_retouch/page/pr_crop_geometry.h"
#include "portrait_retouch/page/pr_histogram_data.h"
#include "portrait_retouch/page/preview/pr_body_notice_watch.h"
#include "portrait_retouch/page/preview/pr_preview_crop_mode.h"
#include "portrait_retouch/page/preview/pr_preview_decision.h"
#include "portrait_retouch/page/preview/pr_rgba_frame.h"
#include "portrait_retouch/page/state/pr_page_events.h"
#include "portrait_retouch/page/pr_started_work.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class PrRetouchingService;
class SharedCompletion;

struct PrPreviewPipelineDeps {
  PrRetouchingService& service;  // outlives the pipeline
  EventBus& events;              // likewise
  std::shared_ptr<AppClock> clock = systemAppClock();
  // The encoded bytes of an original for its histogram; none: the file's bytes. Throws on failure.
  std::function<QCoro::Task<QByteArray>(QString path, std::optional<std::int64_t> imageId, QString cacheDir)>
      originalBytes{};
  // The pixel size of a picture file; throws on failure. None: sizes are not looked up.
  std::function<QCoro::Task<PrPixelSize>(QString path)> imageDimensions{};
  std::function<void(const QString&)> log{};
  // Decodes an original ahead of the show-original view, its pixel size known; failures are its own.
  // None: nothing is pre-loaded.
  std::function<QCoro::Task<>(QString path, std::optional<std::int64_t> imageId, QString cacheDir, PrPixelSize size)>
      preloadOriginal{};
};

struct PrPendingPreview {
  std::optional<QString> path;
  std::optional<std::int64_t> imageId;
  PrRetouchParams params;
  bool pathChanged = false;
  QString cacheDir;
  std::optional<PrRetouchParams> previousParams;
};

class APP_EXPORT PrPreviewPipeline : public QObject {
  Q_OBJECT

 public:
  explicit PrPreviewPipeline(PrPreviewPipelineDeps deps, QObject* parent = nullptr);
  ~PrPreviewPipeline() override;

  void start();
  // Releases the open session, unsubscribes and drops the picture.
  void dispose();
  // Completes once the work started without waiting has ended.
  QCoro::Task<> idle();

  // The picture on show; none while the original (or nothing) is shown.
  const std::optional<PrRgbaFrame>& picture() const { return _picture; }
  bool previewFromDiskCache() const { return _previewFromDiskCache; }
  bool loadingPreview() const { return _loadingPreview; }
  bool awaitingFirstLoad() const { return _awaitingFirstLoad; }
  bool showOriginal() const { return _showOriginal; }
  bool refitPending() const { return _refitPending; }
  void refitDone() { _refitPending = false; }
  const std::optional<QString>& currentPath() const { return _shown.path; }
  const std::optional<std::int64_t>& currentImageId() const { return _shown.imageId; }
  const PrCropValues& appliedCrop() const { return _shown.crop; }
  // While the crop tool is open the picture shows the crop being edited, uncut, under the crop overlay.
  const PrPreviewCropMode& cropMode() const { return _cropMode; }
  EventBus& events() const { return _deps.events; }
  std::optional<std::int64_t> appliedPresetId() const { return _appliedPresetId; }
  const std::optional<QString>& cacheDir() const { return _cacheDir; }
  bool sessionInitialized() const;
  std::optional<PrPixelSize> originalSize(const QString& path) const;

 Q_SIGNALS:
  void changed();
  // A new picture is shown (or the old one dropped).
  void pictureChanged();
  // Which persons of the photo on show the body sliders leave alone, told once per photo after a body slider
  // first leaves zero on it; withdrawn when another photo (or none) is shown.
  void bodyNotice(const QString& notice);
  void bodyNoticeWithdrawn();

 private:
  bool _alive() const { return !_disposed; }
  bool _isCurrent(std::uint64_t generation) const { return _alive() && generation == _loadGeneration; }
  void _start(QCoro::Task<> task);
  void _afterFrame(std::function<void()> action);
  void _log(const QString& line) const;

  void _handlePreviewUpdateEvent(const QVariant& payload);
  void _dispatchPreview(PrPendingPreview request);
  void _onExportMemoryPrepare();
  void _onCropModeChanged(const QVariant& payload);
  void _onCropRectUpdate(const QVariant& payload);
  void _forgetSession();
  void _releaseSession(std::int64_t imageId);
  void _sessionOpened(std::int64_t imageId);
  void _showPicture(PrRgbaFrame picture, bool fromDiskCache);
  void _dropPicture();
  void _decodeRgbaPreview(QByteArray bytes, std::uint64_t generation, bool updateCurveHist);
  void _saveThumbnail(QString cacheDir, std::int64_t imageId);
  void _handleDefaultEffectParams(const PrPendingPreview& request, std::uint64_t generation);
  void _publishPictureHistogram(std::uint64_t ticket, const PrHistogramPtr& histogram);
  void _noteShownValues(const PrPreviewUpdateEvent& event, bool pathChanged,
                        const std::optional<PrRetouchParams>& previous);
  void _askBodyNotice(std::int64_t imageId);
  QCoro::Task<> _tellBodyNotice(std::int64_t imageId, std::uint64_t ticket);

  QCoro::Task<> _runLoad(PrPendingPreview request);
  QCoro::Task<bool> _tryLoadFromDiskCache(const PrPendingPreview& request, std::uint64_t generation);
  QCoro::Task<> _loadWithPathChange(const PrPendingPreview& request, std::uint64_t generation);
  QCoro::Task<> _loadWithParamsChange(const PrPendingPreview& request, std::uint64_t generation,
                                      bool updateCurveHist);
  QCoro::Task<> _ensurePreviewSessionReady(std::int64_t imageId, QString path);
  QCoro::Task<> _publishFrameHistogram(QByteArray bytes, std::size_t pixelCount, std::uint64_t generation,
                                       bool updateCurveHist);
  QCoro::Task<> _publishEncodedHistogram(QByteArray encoded, std::optional<std::uint64_t> generation,
                                         const char* event);
  QCoro::Task<> _publishOriginalHistogram(QString path, std::optional<std::uint64_t> generation, const char* event);
  QCoro::Task<> _refreshImageDimensions(QString path, std::optional<std::int64_t> imageId, QString cacheDir);
  void _preloadOriginal(const QString& path, std::optional<std::int64_t> imageId, PrPixelSize size);

  PrPreviewPipelineDeps _deps;
  bool _disposed = false;

  std::optional<PrRgbaFrame> _picture;
  // Pictures replaced or dropped, kept until the frame that may still draw them is on screen.
  std::vector<PrRgbaFrame> _retired;
  bool _previewFromDiskCache = false;
  bool _loadingPreview = false;
  bool _awaitingFirstLoad = false;
  bool _showOriginal = false;
  bool _refitPending = false;
  std::uint64_t _loadGeneration = 0;
  std::uint64_t _histogramTickets = 0;
  std::uint64_t _publishedHistogramTicket = 0;
  PrPreviewShown _shown;
  PrPreviewCropMode _cropMode;
  std::optional<QString> _cacheDir;
  std::optional<std::int64_t> _appliedPresetId;
  // The photo whose session is open, and the opening under way.
  std::optional<std::int64_t> _openSessionId;
  std::shared_ptr<SharedCompletion> _sessionOpening;
  std::map<QString, PrPixelSize> _originalDimensions;
  PrBodyNoticeWatch _bodyNotice;

  std::vector<EventSubscription> _subscriptions;
  PrStartedWork _work{_deps.clock};
};
