// The original of the preview's current photo, as the hold-to-compare view shows it: a camera RAW photo's
// developed preview (read at once when the RAW cache already holds it, else developed through the cache
// while the view shows its loading state), any other photo's own file. Both are decoded with their longer
// side limited to 2000 pixels; a non-RAW photo keeps its previous picture until the new one is decoded.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <cstdint>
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

  // Another path, id or folder loads again; the portrait flag alone changes nothing.
  void setInputs(PrOriginalRasterInputs inputs);
  State state() const { return _state; }
  const QImage& image() const { return _image; }
  // Completes once the loads started have ended.
  QCoro::Task<> idle() { return _work.idle(); }

 Q_SIGNALS:
  void changed();

 private:
  bool _readCachedRaw();
  QCoro::Task<> _load(PrOriginalRasterInputs inputs, std::uint64_t generation, bool raw);
  void _show(QImage image);

  PrCameraRawPreviewCache& _cache;
  PrStartedWork _work;
  PrOriginalRasterInputs _inputs;
  State _state = State::Loading;
  QImage _image;
  std::uint64_t _generation = 0;
};
