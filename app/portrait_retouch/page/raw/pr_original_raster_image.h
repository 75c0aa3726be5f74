// The original of the preview's current photo, as the hold-to-compare view shows it: a camera RAW photo's
// developed preview (read at once when the RAW cache already holds it, else developed through the cache
// while the view shows its loading state), any other photo's own file. Both are decoded with their longer
// side limited to 2000 pixels; a non-RAW photo keeps its previous picture until the new one is decoded.
// The preview pre-loads the photos it shows, so that holding show-original draws at once.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "app_export.h"
#include "portrait_retouch/page/pr_started_work.h"

class PrCameraRawPreviewCache;

struct PrOriginalRasterInputs {
  QString path;
  std::optional<std::int64_t> imageId = std::nullopt;
  QString cacheDir;
  bool portrait = false;  // taller than wide: the 2000-pixel limit applies to the height

  bool operator==(const PrOriginalRasterInputs&) const = default;
};

class APP_EXPORT PrOriginalRasterImage : public QObject {
  Q_OBJECT

 public:
  static constexpr int kMaxSide = 2000;
  static constexpr std::uint8_t kQuality = 90;
  enum class State { Loading, Shown, Failed };

  // `cache` outlives the image.
  PrOriginalRasterImage(PrCameraRawPreviewCache& cache, std::shared_ptr<AppClock> clock, QObject* parent = nullptr);
  ~PrOriginalRasterImage() override;

  static constexpr std::uint8_t kPreloadQuality = 88;
  static constexpr std::size_t kPreloadedKept = 3;

  // Another path, id or folder loads again (at once when it was pre-loaded); the portrait flag alone
  // changes nothing.
  void setInputs(PrOriginalRasterInputs inputs);
  // Decodes a photo's original ahead of its showing and keeps it among the last few pre-loaded. Failures
  // are dropped: the photo is then loaded when shown.
  QCoro::Task<> preload(PrOriginalRasterInputs inputs);
  bool isPreloaded(const PrOriginalRasterInputs& inputs) const;
  State state() const { return _state; }
  const QImage& image() const { return _image; }
  // Completes once the loads started have ended.
  QCoro::Task<> idle() { return _work.idle(); }

 Q_SIGNALS:
  void changed();

 private:
  struct Preloaded {
    PrOriginalRasterInputs inputs;
    QImage image;
  };
  bool _readCachedRaw();
  bool _showPreloaded();
  QCoro::Task<QImage> _decodeOriginal(PrOriginalRasterInputs inputs, bool raw, std::uint8_t quality);
  QCoro::Task<> _load(PrOriginalRasterInputs inputs, std::uint64_t generation, bool raw);
  void _show(QImage image);

  PrCameraRawPreviewCache& _cache;
  PrStartedWork _work;
  PrOriginalRasterInputs _inputs;
  State _state = State::Loading;
  QImage _image;
  std::uint64_t _generation = 0;
  std::deque<Preloaded> _preloaded;  // newest first
};
