// The celebration after a one-click best group: for three seconds the strip's thumbnails fly into the
// preview, whirl, flash, and the merged picture grows out of the centre. It lies over the page body and
// never takes the pointer. It first measures where the thumbnails and the preview are (for up to nine
// frames; nothing is drawn meanwhile), tells the page once it has, and tells it once it is over.
#pragma once

#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "utils/app_clock.h"

class DecodedImageCache;
class QAbstractItemView;

// Where the overlay's layers sit, relative to the page body it covers.
struct OgpCelebrationLayout {
  // The preview area; none while it is not laid out.
  std::function<std::optional<QRectF>()> previewBox;
  // Thumbnail i; none or empty while it is not on screen (scrolled out of the strip).
  std::function<std::optional<QRectF>(int index)> thumbBox;
};

struct OgpCelebrationInputs {
  OgpCelebrationLayout layout;
  QStringList thumbPaths;  // one per photo of the strip, in its order
  QString projectFolder;
  std::int64_t baseImageId = 0;
  std::function<void()> onFinished;  // once, at the end
  std::function<void()> onMeasured;  // once, when the first measurement succeeds
};

struct OgpCelebrationDeps {
  std::shared_ptr<AppClock> clock = systemAppClock();
  // Runs the callback after the next frame; none: on the next turn of the event loop.
  std::function<void(std::function<void()>)> afterFrame;
  DecodedImageCache* images = nullptr;  // none: a cache of its own
};

// `widget`'s rectangle in `stack`; none unless it is shown and laid out.
APP_EXPORT std::optional<QRectF> ogpWidgetBoxIn(const QWidget* widget, const QWidget* stack);
// A rectangle of the view's viewport (an item's thumbnail) in `stack`; empty when it lies outside the
// viewport's visible area, none while the view is not shown.
APP_EXPORT std::optional<QRectF> ogpViewportBoxIn(const QAbstractItemView* view, const QRect& viewportRect,
                                                  const QWidget* stack);

class APP_EXPORT OgpAutoBestMergeCelebration final : public QWidget {
  Q_OBJECT

 public:
  static constexpr qint64 kDurationMs = 3000;
  static constexpr int kMaxMeasureAttempts = 8;  // attempts 0..8: nine frames

  OgpAutoBestMergeCelebration(OgpCelebrationInputs inputs, OgpCelebrationDeps deps = {}, QWidget* parent = nullptr);
  ~OgpAutoBestMergeCelebration() override;

  bool isMeasured() const { return _measured; }
  bool isFinished() const { return _finished; }
  bool isRunning() const { return _startedAtMs.has_value() && !_finished; }
  // The animation's value: 0 before the run, 1 at its end.
  double progress() const;
  int measureAttempts() const { return _attempts; }
  const std::optional<QRectF>& targetRect() const { return _target; }
  const std::vector<QRectF>& thumbRects() const { return _thumbs; }
  bool hasFusedPreview() const { return _fusedExists; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _measure(int attempt);
  void _retryOrFinish(int attempt);
  void _start();
  void _tick();
  void _maybeNotifyMeasured();
  void _finish();
  void _afterFrame(std::function<void()> callback);
  std::optional<QImage> _image(const QString& path, int decodeWidth) const;
  void _paintFlying(QPainter& painter, double t, const QRectF& slot) const;
  void _paintWhirl(QPainter& painter, double t, const QRectF& slot) const;
  void _paintBlast(QPainter& painter, double t) const;
  void _paintMerged(QPainter& painter, double t) const;
  void _paintCaption(QPainter& painter, double t) const;

  OgpCelebrationInputs _inputs;
  OgpCelebrationDeps _deps;
  std::unique_ptr<DecodedImageCache> _ownImages;
  QString _fusedPath;
  bool _fusedExists = false;
  std::optional<QRectF> _target;
  std::vector<QRectF> _thumbs;
  bool _measured = false;
  bool _finished = false;
  int _attempts = 0;
  std::optional<qint64> _startedAtMs;
  std::unique_ptr<AppTimer> _ticker;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
