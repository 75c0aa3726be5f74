/*
 * Turns repeated calls of build() into at most one size read per path at a time and into engine
 * requests only when something changed. The first build of a photo reads its size; the redraw that
 * follows leads to a second build, which starts the load, and the load's final redraw shows the
 * result. Work starts from zero-delay timers, so build() can be called in the middle of a redraw.
 * A generation number settles which load may write the image, and a shared flag stops work that
 * resumes after destruction.
 */
#include "page/face_restoration/face_restoration_preview.h"

#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <exception>

#include "service/native/face_restoration_service.h"

// A long side of 2999 gives no limit. 4000 halves to 2000 and is raised to 3000, while 8000 gives
// 4000.
std::optional<int> FaceRestorationPreview::maxSideFor(QSize pixels) {
  const int longSide = std::max(pixels.width(), pixels.height());
  if (longSide < kReducedFrom) return std::nullopt;
  return std::max(kReducedFrom, longSide / 2);
}

// The length must match exactly: an image of 2 × 1 needs 8 + 2 × 1 × 4 = 16 bytes. Shorter and
// longer replies are both refused, so the pixel access below stays within the reply.
std::expected<QImage, QString> FaceRestorationPreview::decodeReply(const QByteArray& reply) {
  if (reply.size() < 8) return std::unexpected(QStringLiteral("preview reply shorter than its header"));
  const quint32 width = qFromLittleEndian<quint32>(reply.constData());
  const quint32 height = qFromLittleEndian<quint32>(reply.constData() + 4);
  if (width == 0 || height == 0) return std::unexpected(QStringLiteral("preview reply of an empty image"));
  // Widening before the multiplication matters: 65536 × 16384 × 4 is 2^32, which would wrap to 0
  // in 32 bits.
  const quint64 expected = 8 + quint64(width) * height * 4;
  if (quint64(reply.size()) != expected) return std::unexpected(QStringLiteral("preview reply of the wrong length"));
  QImage image(reinterpret_cast<const uchar*>(reply.constData()) + 8, int(width), int(height), int(width) * 4,
               QImage::Format_RGBA8888);
  return image.copy();  // the reply's bytes go with the call
}

FaceRestorationPreview::FaceRestorationPreview(FaceRestorationPreviewDeps deps) : _deps(std::move(deps)) {}

FaceRestorationPreview::~FaceRestorationPreview() { *_alive = false; }

std::optional<QSizeF> FaceRestorationPreview::logicalSize(const QString& path) const {
  const auto found = _logicalSizes.constFind(path);
  if (found == _logicalSizes.constEnd()) return std::nullopt;
  return *found;
}

std::optional<QSize> FaceRestorationPreview::pixelSize(const QString& path) const {
  const auto found = _pixelSizes.constFind(path);
  if (found == _pixelSizes.constEnd()) return std::nullopt;
  return *found;
}

void FaceRestorationPreview::build(const std::optional<QString>& selected) {
  _selected = selected;
  if (!selected) return;
  if (!_logicalSizes.contains(*selected)) {
    // Redraws can come often while a read is under way; the set keeps them from queueing another
    // read of the same photo.
    if (!_sizesInFlight.contains(*selected)) {
      _sizesInFlight.insert(*selected);
      const std::shared_ptr<bool> alive = _alive;
      QTimer::singleShot(0, [this, alive, path = *selected] {
        if (*alive) readSize(path);
      });
    }
    return;
  }
  // The request is not recorded here, so a change made during a load is still seen as a difference
  // by the build that the load's final redraw brings about.
  if (_loading) return;
  const FaceRestorationOptions options = _deps.currentOptions();
  const bool pathDiffers = !_lastRequest || _lastRequest->path != *selected;
  if (!pathDiffers && _lastRequest->options == options) return;
  // Recorded before the load begins, because _loading is still false until the timer fires and
  // another build in this turn would otherwise queue the load twice.
  _lastRequest = Request{*selected, options};
  startAfterThisTurn(*selected, pathDiffers);
}

// Does not look at _loading: the new load takes a higher generation and overtakes the one in
// flight. Recording the request keeps the next build from asking for the same again.
void FaceRestorationPreview::scheduleReload(const std::optional<QString>& selected) {
  if (!selected) return;
  _lastRequest = Request{*selected, _deps.currentOptions()};
  startAfterThisTurn(*selected, false);
}

// Without a last request the next build treats even the same path as new, and so asks for it
// again.
void FaceRestorationPreview::reset() {
  _image.reset();
  _lastRequest.reset();
}

void FaceRestorationPreview::startAfterThisTurn(QString path, bool dropCurrent) {
  const std::shared_ptr<bool> alive = _alive;
  QTimer::singleShot(0, [this, alive, path = std::move(path), dropCurrent] {
    if (*alive) load(path, dropCurrent);
  });
}

QCoro::Task<> FaceRestorationPreview::readSize(QString path) {
  const std::shared_ptr<bool> alive = _alive;
  std::optional<QSize> pixels;
  try {
    auto reading = _deps.readPixelSize(path);
    pixels = co_await reading;
  } catch (const std::exception&) {
    // The ring stays; the next build tries again.
  }
  if (!*alive) co_return;
  // Removed after failures too, since a path left in the set would never be read again.
  _sizesInFlight.remove(path);
  if (!pixels || _selected != path) co_return;
  const qreal ratio = _deps.devicePixelRatio();
  _pixelSizes.insert(path, *pixels);
  // A photo of 4000 × 3000 pixels at a ratio of 2 becomes 2000 × 1500 logical units.
  _logicalSizes.insert(path, QSizeF(*pixels) / ratio);
  _deps.redraw();
}

// The newest load wins. If load 2 starts while load 1 waits, load 1 finds 1 ≠ 2 on resuming and
// returns without touching _loading, which by then belongs to load 2.
QCoro::Task<> FaceRestorationPreview::load(QString path, bool dropCurrent) {
  const int generation = ++_generation;
  const std::shared_ptr<bool> alive = _alive;
  _loading = true;
  if (dropCurrent) _image.reset();
  _deps.redraw();
  std::optional<QImage> decoded;
  try {
    auto fetching = fetch(path, generation, alive);
    const QByteArray reply = co_await fetching;
    if ((!*alive || generation != _generation)) co_return;
    if (auto image = decodeReply(reply)) decoded = std::move(*image);
  } catch (const std::exception&) {
    // Shown as nothing: the photo or the kept preview stays, and the user may change an option to retry.
  }
  // Repeated because an exception skips the check inside the try block.
  if ((!*alive || generation != _generation)) co_return;
  if (decoded) _image = std::move(*decoded);
  // A reply that could not be decoded ends the load too, so the loading box never stays with nothing coming.
  _loading = false;
  _deps.redraw();
}

// Gets the flag as an argument, so that it can be tested after a wait without reading a member.
// The empty array is not decoded, because load() tests the same conditions first.
QCoro::Task<QByteArray> FaceRestorationPreview::fetch(QString path, int generation, std::shared_ptr<bool> alive) {
  auto loadingModel = _deps.service.ensureModelLoaded(_deps.currentOptions().pasteByFaceShape);
  co_await loadingModel;
  if (!*alive || generation != _generation) co_return QByteArray();
  std::optional<QSize> pixels = pixelSize(path);
  // Normally known from readSize(); a reload asked for by the user can get here before that has
  // finished.
  if (!pixels) {
    auto reading = _deps.readPixelSize(path);
    pixels = co_await reading;
    if (!*alive) co_return QByteArray();
    _pixelSizes.insert(path, *pixels);
  }
  // Read after the waits, so that changes made meanwhile are included.
  const FaceRestorationOptions options = _deps.currentOptions();
  const std::optional<int> maxSide = maxSideFor(*pixels);
  auto restoring = _deps.service.restoreFacePreview(path, maxSide ? std::optional<uint32_t>(uint32_t(*maxSide)) : std::nullopt,
                                                    options.onlyCenterFace, options.pasteByFaceShape, options.fidelity);
  co_return co_await restoring;
}
