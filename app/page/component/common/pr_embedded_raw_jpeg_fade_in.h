// A camera RAW photo in a grid, shown through the JPEG preview embedded in the file and faded in: a small
// ring while the preview is read, a dim box with a broken-picture glyph when it cannot be read (and for any
// path that is not camera RAW). An answer for a path no longer shown is dropped.
#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "page/component/common/image_fit.h"
#include "utils/detached_tasks.h"

class FadeInImageWidget;
class ProgressRing;

struct PrEmbeddedRawJpegInputs {
  QString path;
  int cacheWidth = 0;  // decode width of the preview
  ImageFit fit = ImageFit::Cover;
  std::optional<double> width;  // none: as wide as the layout makes it
  std::optional<double> height;
};

class APP_EXPORT PrEmbeddedRawJpegFadeIn : public QWidget {
  Q_OBJECT

 public:
  // The embedded JPEG of a RAW file; throws when there is none or it cannot be read.
  using Extract = std::function<QCoro::Task<QByteArray>(QString path)>;
  enum class State { Loading, Shown, Failed };
  static constexpr int kRingSide = 14;
  static constexpr int kGlyphSize = 20;

  PrEmbeddedRawJpegFadeIn(PrEmbeddedRawJpegInputs inputs, Extract extract, QWidget* parent = nullptr);
  ~PrEmbeddedRawJpegFadeIn() override;

  // Another path or decode width loads again; the fit and box size only lay out again.
  void setInputs(PrEmbeddedRawJpegInputs inputs);
  State state() const { return _state; }
  FadeInImageWidget* image() const { return _image.get(); }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void stateChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _load();
  QCoro::Task<> _fetch(QString path, std::uint64_t generation);
  void _setState(State state);
  void _applyBox();
  void _layoutChildren();

  PrEmbeddedRawJpegInputs _inputs;
  Extract _extractJpeg;
  State _state = State::Loading;
  std::shared_ptr<const QByteArray> _bytes;
  std::uint64_t _generation = 0;
  ProgressRing* _ring = nullptr;
  std::unique_ptr<FadeInImageWidget> _image;
  DetachedTasks _loads;
};
