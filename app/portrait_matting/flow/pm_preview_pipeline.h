// The current photo's matted preview and its caches: up to ten decoded previews in memory, the PNG file per
// photo on disk, and the engine for the rest. A cached preview is used only when the photo's row says one was
// written with its current edge adjustment. Every step after a wait checks that its request is still the
// latest and that the page is still there; a stale engine result is dropped without being written.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <list>
#include <map>
#include <vector>
#include <memory>
#include <optional>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/flow/pm_preview_buffer.h"
#include "utils/preview_memory_lru.h"

class PmEditStore;
class PmImageRepository;
class PortraitMattingService;

// What the pipeline asks of the page that shows the preview.
class APP_EXPORT PmPreviewHost {
 public:
  virtual ~PmPreviewHost() = default;
  virtual bool isMounted() const = 0;
  virtual qreal devicePixelRatio() const = 0;
  // The photo's state, or nullptr when the page no longer holds it. Valid until the next wait.
  virtual PmImage* photo(std::int64_t imageId) = 0;
  virtual std::optional<std::int64_t> currentImageId() const = 0;
  // The photo becomes the current one (a selection settled from a cache).
  virtual void makeCurrent(std::int64_t imageId) = 0;
  // Something the page shows changed.
  virtual void previewChanged() = 0;
};

struct PmCachedPreview {
  QImage image;
  QByteArray rgba;
  int width = 0;
  int height = 0;
  QRectF opaqueBounds;
  QSizeF displaySize;  // logical pixels

  void dispose() { image = QImage(); }
};

struct PmPreviewPipelineDeps {
  PmPreviewHost& host;
  PortraitMattingService& matting;
  // Shared with the cache writes, which run on after a load has finished.
  std::shared_ptr<PmImageRepository> images;
  std::shared_ptr<PmEditStore> store;
  QString projectFolder;
};

class APP_EXPORT PmPreviewPipeline {
 public:
  explicit PmPreviewPipeline(PmPreviewPipelineDeps deps);
  ~PmPreviewPipeline();

  // Attaches the photo's preview from memory, disk or the engine; an engine failure is printed and clears the
  // busy state. With `invalidateCacheFirst` the photo's caches go first (an edge change).
  QCoro::Task<> loadMattingPreview(std::int64_t imageId, bool resetView, double edgeAdjust,
                                   bool invalidateCacheFirst = false);
  // True when the photo became current with a cached preview.
  QCoro::Task<bool> trySwitchToCachedPreview(std::int64_t imageId);
  // Recomposes the attached preview on the photo's background.
  QCoro::Task<> refreshPreviewDisplay(std::int64_t imageId);
  QCoro::Task<> invalidatePreviewCache(std::int64_t imageId);
  // The photo's matted RGBA for work on photos that may not be current: from a valid cache, else from the engine
  // (written to the caches as a load would). None when the page went or the engine's buffer is invalid; engine
  // errors reach the caller.
  QCoro::Task<std::optional<PmPreviewPixels>> fetchPreviewRgbaForState(std::int64_t imageId);
  void detachCurrentPreview();
  void disposePreviewForImage(std::int64_t imageId);
  void disposeAllPreviewCaches();

  bool generatingPreview() const { return _generating; }
  std::optional<std::int64_t> lastPreviewImageId() const { return _lastPreviewImageId; }
  void setLastPreviewImageId(std::optional<std::int64_t> imageId) { _lastPreviewImageId = imageId; }
  const QImage& previewImage() const { return _previewImage; }
  const QByteArray& previewRgba() const { return _previewRgba; }
  QSize previewPixelSize() const { return {_previewWidth, _previewHeight}; }
  const QImage& compositeImage() const { return _compositeImage; }
  std::optional<QRectF> opaqueBounds(std::int64_t imageId) const;
  std::optional<QSizeF> previewSize(std::int64_t imageId) const;
  // The photos with a decoded preview in memory, least recently used first.
  std::list<std::int64_t> memoryImageIds() const { return _memory.keys(); }
  // Completes once the cache writes started so far have ended.
  QCoro::Task<> idle();

 private:
  struct Shared;

  bool isCurrentLoad(std::uint64_t sequence) const;
  bool cacheIsValid(const PmImage& photo) const;
  PmCachedPreview decode(QByteArray rgba, int width, int height) const;
  void storeCachedPreview(std::int64_t imageId, PmCachedPreview preview);
  void attach(const PmCachedPreview& preview, std::int64_t imageId);
  void settle(std::int64_t imageId);
  QCoro::Task<bool> tryApplyCachedPreviewForLoad(std::int64_t imageId, std::uint64_t sequence);
  QCoro::Task<std::optional<PmPreviewPixels>> fetchFromEngine(std::int64_t imageId);
  QCoro::Task<> takeFromEngine(std::int64_t imageId, std::uint64_t sequence, double edgeAdjust);
  void saveInBackground(std::int64_t imageId, const QByteArray& rgba, int width, int height, double edgeAdjust);

  PmPreviewPipelineDeps _deps;
  std::shared_ptr<Shared> _shared;
  PreviewMemoryLru<PmCachedPreview> _memory;
  QImage _previewImage;
  QByteArray _previewRgba;
  int _previewWidth = 0;
  int _previewHeight = 0;
  QImage _compositeImage;
  // The photo, background and person's place `_compositeImage` was composed for.
  struct CompositeSettings {
    std::int64_t imageId = 0;
    std::int64_t backgroundIndex = 0;
    double offsetX = 0;
    double offsetY = 0;
    double scale = 1;
    bool operator==(const CompositeSettings&) const = default;
  };
  std::optional<CompositeSettings> _compositeSettings;
  std::uint64_t _compositeSeq = 0;
  std::uint64_t _previewLoadSeq = 0;
  bool _generating = false;
  std::optional<std::int64_t> _lastPreviewImageId;
  std::map<std::int64_t, QRectF> _opaqueBoundsById;
  std::map<std::int64_t, QSizeF> _previewSizeById;
};
