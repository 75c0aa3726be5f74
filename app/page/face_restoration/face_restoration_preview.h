// The restored preview of the selected photo on the face restoration page: it reads each photo's size once,
// asks the engine for a preview whenever the photo or an option changed (at a reduced size for large photos),
// and keeps only the answer of the newest request, so that quick changes show only the last one's result.
// A load in flight holds back the build's own requests; a reload asked by the user starts at once.
#pragma once

#include <QHash>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <qcoro/qcorotask.h>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"

class FaceRestorationService;

struct FaceRestorationOptions {
  bool onlyCenterFace = false;
  bool pasteByFaceShape = false;
  double fidelity = 0.5;
  bool operator==(const FaceRestorationOptions&) const = default;
};

struct FaceRestorationPreviewDeps {
  FaceRestorationService& service;  // outlives the preview
  // The photo's width and height in pixels; throws when it cannot be read.
  std::function<QCoro::Task<QSize>(QString path)> readPixelSize;
  std::function<FaceRestorationOptions()> currentOptions;
  std::function<qreal()> devicePixelRatio;
  std::function<void()> redraw;
};

class APP_EXPORT FaceRestorationPreview {
 public:
  static constexpr int kReducedFrom = 3000;

  // None below a long side of 3000 (full size); else the larger of 3000 and half the long side.
  static std::optional<int> maxSideFor(QSize pixels);
  // The engine's reply: little-endian width and height, then width × height RGBA pixels.
  static std::expected<QImage, QString> decodeReply(const QByteArray& reply);

  explicit FaceRestorationPreview(FaceRestorationPreviewDeps deps);
  // Answers still in flight find the preview gone and change nothing.
  ~FaceRestorationPreview();
  FaceRestorationPreview(const FaceRestorationPreview&) = delete;
  FaceRestorationPreview& operator=(const FaceRestorationPreview&) = delete;

  // What the panel's build asks for the selected photo (none: no photo): the size read when it is not known,
  // else, while no load is in flight, a load when the photo or an option differs from the last request.
  void build(const std::optional<QString>& selected);
  // The user changed an option or the fidelity: a load of the selected photo starts after this turn, keeping
  // the current preview on screen.
  void scheduleReload(const std::optional<QString>& selected);
  // The selection or the list changed: the preview goes and the next build asks afresh.
  void reset();

  const std::optional<QImage>& image() const { return _image; }
  bool loading() const { return _loading; }
  int generation() const { return _generation; }
  std::optional<QSizeF> logicalSize(const QString& path) const;
  std::optional<QSize> pixelSize(const QString& path) const;

 private:
  struct Request {
    QString path;
    FaceRestorationOptions options;
  };
  void startAfterThisTurn(QString path, bool dropCurrent);
  QCoro::Task<> load(QString path, bool dropCurrent);
  // The engine's reply; empty when the load was overtaken or the preview went meanwhile.
  QCoro::Task<QByteArray> fetch(QString path, int generation, std::shared_ptr<bool> alive);
  QCoro::Task<> readSize(QString path);

  FaceRestorationPreviewDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  std::optional<QImage> _image;
  bool _loading = false;
  int _generation = 0;
  std::optional<Request> _lastRequest;
  std::optional<QString> _selected;
  QHash<QString, QSizeF> _logicalSizes;
  QHash<QString, QSize> _pixelSizes;
  QSet<QString> _sizesInFlight;
};
