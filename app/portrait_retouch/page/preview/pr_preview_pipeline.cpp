/*
 * Turns bus events into the preview's picture, its histograms and its state. A request first
 * updates what counts as shown, then becomes a load, which handles default values without the
 * engine, shows a cached JPEG after a photo switch, or renders frames in an engine session. Loads
 * are coroutines that can overlap, so after an await they check that the pipeline still exists and
 * that their generation is the latest before they show a picture. Call start() once to subscribe;
 * dispose() releases the session and drops subscriptions and pictures.
 */
#include "portrait_retouch/page/preview/pr_preview_pipeline.h"

#include <QDebug>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QVariant>

#include <exception>
#include <stdexcept>
#include <utility>

#include "portrait_retouch/page/pr_crop_events.h"
#include "portrait_retouch/page/preview/pr_file_read.h"
#include "portrait_retouch/page/preview/pr_histogram.h"
#include "portrait_retouch/page/preview/pr_original_size.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "utils/shared_completion.h"

namespace {

constexpr int kPreviewMaxDimension = 2000;
// Also the order of lookup: with both files on disk, _tryLoadFromDiskCache takes the "full" one
// and does not open the other.
const char* const kCacheKinds[] = {"full", "realtime"};

// Image 7 with "preview" and "full" gives 7_preview_full.jpg in the cache folder. Lookup and
// deletion both build names here, so they stay in step.
QString cacheFile(const QString& cacheDir, std::int64_t imageId, const char* role, const char* kind) {
  return cacheDir + QStringLiteral("/%1_%2_%3.jpg").arg(imageId).arg(QLatin1String(role), QLatin1String(kind));
}

QString whatOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

// Turns a read error into an exception, so that _publishOriginalHistogram handles it in the same
// catch as a failing originalBytes.
QCoro::Task<QByteArray> fileBytes(QString path) {
  PrFileRead read = co_await prReadWholeFile(path);
  if (!read.bytes) throw std::runtime_error(read.error.toStdString());
  co_return std::move(*read.bytes);
}

}  // namespace

PrPreviewPipeline::PrPreviewPipeline(PrPreviewPipelineDeps deps, QObject* parent)
    : QObject(parent), _deps(std::move(deps)) {}

PrPreviewPipeline::~PrPreviewPipeline() = default;

// A second call would subscribe again and handle each event twice. The listeners capture this, so
// the subscriptions sit in a member that dispose clears.
void PrPreviewPipeline::start() {
  const auto on = [this](const char* name, EventBus::Listener listener) {
    _subscriptions.push_back(_deps.events.on(QString::fromLatin1(name), std::move(listener)));
  };
  on(kPrPreviewUpdate, [this](const QVariant& payload) { _handlePreviewUpdateEvent(payload); });
  on(kPrShowOriginal, [this](const QVariant& payload) {
    if (payload.typeId() != QMetaType::Bool) return;
    _showOriginal = payload.toBool();
    Q_EMIT changed();
  });
  on(kPrParamsChangedByUser, [this](const QVariant&) {
    _appliedPresetId.reset();
    Q_EMIT changed();
  });
  on(kPrExportMemoryPrepare, [this](const QVariant&) { _onExportMemoryPrepare(); });
  on(kPrCropModeChanged, [this](const QVariant& payload) { _onCropModeChanged(payload); });
  on(kPrCropRectUpdate, [this](const QVariant& payload) { _onCropRectUpdate(payload); });
}

// Entering and leaving both ask for a refit. A rectangle update in between does so only when a
// quarter turn swaps the sides.
void PrPreviewPipeline::_onCropModeChanged(const QVariant& payload) {
  if (!payload.canConvert<PrCropModeEvent>()) return;
  const auto event = payload.value<PrCropModeEvent>();
  _cropMode.onModeChanged(event);
  // Leaving shows the crop in force at once; the page's next request then finds it unchanged.
  if (!event.entering) _shown.crop = event.crop;
  _refitPending = true;
  Q_EMIT changed();
}

void PrPreviewPipeline::_onCropRectUpdate(const QVariant& payload) {
  if (!_cropMode.active() || !payload.canConvert<PrCropRectEvent>()) return;
  if (_cropMode.onRectUpdate(payload.value<PrCropRectEvent>())) _refitPending = true;
  Q_EMIT changed();
}

// Repeated calls do nothing. The release is started first, while _shown still names the photo; it
// uses only the service and the id, so nothing cleared below matters to it.
void PrPreviewPipeline::dispose() {
  if (_disposed) return;
  if (sessionInitialized()) _releaseSession(*_shown.imageId);
  _disposed = true;
  _subscriptions.clear();
  _work.cancelFrames();
  _picture.reset();
  _retired.clear();
}

QCoro::Task<> PrPreviewPipeline::idle() { return _work.idle(); }

void PrPreviewPipeline::_start(QCoro::Task<> task) { _work.start(std::move(task)); }

// The check runs when the callback fires, not when it is queued, so an action left over from
// before disposal does nothing.
void PrPreviewPipeline::_afterFrame(std::function<void()> action) {
  _work.afterFrame([this, action = std::move(action)] {
    if (_alive()) action();
  });
}

void PrPreviewPipeline::_log(const QString& line) const {
  const QString prefixed = QStringLiteral("[PrPreviewWidget] ") + line;
  if (_deps.log) {
    _deps.log(prefixed);
  } else {
    qInfo().noquote() << prefixed;
  }
}

// True only if the open session belongs to the photo shown: 7 open with 8 shown is false. Callers
// rely on this when they dereference _shown.imageId.
bool PrPreviewPipeline::sessionInitialized() const {
  return _openSessionId && _shown.imageId && *_openSessionId == *_shown.imageId;
}

std::optional<PrPixelSize> PrPreviewPipeline::originalSize(const QString& path) const {
  const auto found = _originalDimensions.find(path);
  if (found == _originalDimensions.end()) return std::nullopt;
  return found->second;
}

// The differences are worked out against the old _shown before its fields are replaced. All fields
// are set before the load is dispatched, because a finished opening is checked against them.
void PrPreviewPipeline::_handlePreviewUpdateEvent(const QVariant& payload) {
  if (!payload.canConvert<PrPreviewUpdateEvent>()) return;
  const auto event = payload.value<PrPreviewUpdateEvent>();
  _cacheDir = event.cacheDir;
  const bool pathChanged = event.path != _shown.path;
  const bool cropChanged = !(event.crop == _shown.crop);
  // A request without a preset id is no preset change and leaves the current id in place.
  const bool presetChanged = event.appliedPresetId && event.appliedPresetId != _appliedPresetId;
  if (!prShouldDispatchPreview(_shown, event)) {
    if (presetChanged) {
      _appliedPresetId = event.appliedPresetId;
      Q_EMIT changed();
    }
    return;
  }
  std::optional<PrRetouchParams> previous = std::exchange(_shown.params, event.params);
  // Must run before _shown.imageId is replaced, since it compares that id with the event's to tell
  // another photo from other values.
  _noteShownValues(event, pathChanged, previous);
  _shown.path = event.path;
  _shown.imageId = event.imageId;
  _shown.crop = event.crop;
  if (event.appliedPresetId) _appliedPresetId = event.appliedPresetId;
  if (pathChanged || cropChanged) {
    if (pathChanged) {
      _forgetSession();
      _dropPicture();
      _showOriginal = false;
      _awaitingFirstLoad = true;
    }
    _refitPending = true;
    Q_EMIT changed();
  }
  if (event.path && !event.path->isEmpty()) {
    const std::optional<PrPixelSize> known = originalSize(*event.path);
    // A mere value change with a known size skips the reading and goes straight to preloading.
    if (pathChanged || cropChanged || !known) {
      _start(_refreshImageDimensions(*event.path, event.imageId, event.cacheDir));
    } else {
      _preloadOriginal(*event.path, event.imageId, *known);
    }
  }
  _dispatchPreview(PrPendingPreview{.path = event.path,
                                    .imageId = event.imageId,
                                    .params = event.params,
                                    .pathChanged = pathChanged,
                                    .cacheDir = event.cacheDir,
                                    .previousParams = std::move(previous)});
}

// A photo switch loads at once, other requests from the frame callback. The request is moved on
// into the coroutine, hence the mutable lambda.
void PrPreviewPipeline::_dispatchPreview(PrPendingPreview request) {
  if (request.pathChanged) {
    _start(_runLoad(std::move(request)));
    return;
  }
  _afterFrame([this, request = std::move(request)]() mutable { _start(_runLoad(std::move(request))); });
}

// Clears only the pipeline's own record; the engine is not told. An opening under way holds its
// own handle and still wakes its waiters.
void PrPreviewPipeline::_forgetSession() {
  _openSessionId.reset();
  _sessionOpening.reset();
}

void PrPreviewPipeline::_releaseSession(std::int64_t imageId) {
  // The engine drops its least recently used sessions itself; a failed release only delays that.
  _start([](PrRetouchingService& service, std::int64_t id) -> QCoro::Task<> {
    try {
      co_await service.releasePreviewSession(id);
    } catch (const std::exception&) {
    }
  }(_deps.service, imageId));
}

// With the session forgotten, the next value change opens a new one through
// _ensurePreviewSessionReady. The picture on show stays.
void PrPreviewPipeline::_onExportMemoryPrepare() {
  if (sessionInitialized()) _releaseSession(*_shown.imageId);
  _forgetSession();
}

void PrPreviewPipeline::_sessionOpened(std::int64_t imageId) {
  // An opening that returns after a photo switch belongs to the photo left behind.
  if (_alive() && _shown.imageId == imageId) _openSessionId = imageId;
}

// The old frame is parked in _retired while the signal goes out and is freed from the frame
// callback. With no picture there is no signal, but the disk cache flag is still reset.
void PrPreviewPipeline::_dropPicture() {
  if (_picture) {
    _retired.push_back(std::move(*_picture));
    _picture.reset();
    _afterFrame([this] { _retired.clear(); });
    Q_EMIT pictureChanged();
  }
  _previewFromDiskCache = false;
}

// Dropping clears the disk cache flag, so the flag must be set afterwards. Replacing a picture
// emits pictureChanged twice: once with none, once with the new one.
void PrPreviewPipeline::_showPicture(PrRgbaFrame picture, bool fromDiskCache) {
  _dropPicture();
  _picture = std::move(picture);
  _previewFromDiskCache = fromDiskCache;
  Q_EMIT pictureChanged();
  Q_EMIT changed();
}

// The request is held by value in this coroutine's frame, so the awaited helpers can take it by
// reference across their own suspensions.
QCoro::Task<> PrPreviewPipeline::_runLoad(PrPendingPreview request) {
  if (!_alive()) co_return;
  QPointer<PrPreviewPipeline> self(this);
  if (!request.path || request.path->isEmpty() || !request.imageId) {
    _log(QStringLiteral("_runLoad aborted: invalid image info"));
    if (sessionInitialized()) _releaseSession(*_shown.imageId);
    _openSessionId.reset();
    _dropPicture();
    _loadingPreview = _showOriginal = false;
    Q_EMIT changed();
    _deps.events.emit(QString::fromLatin1(kPrHistogramUpdate));
    _deps.events.emit(QString::fromLatin1(kPrOriginalHistogramUpdate));
    co_return;
  }
  // Earlier loads are out of date from here on: if load 4 still waits for the engine when load 5
  // starts, its frame is dropped on arrival.
  const std::uint64_t generation = ++_loadGeneration;
  if (request.params.sameValues(PrRetouchParams::defaults())) {
    _handleDefaultEffectParams(request, generation);
    co_return;
  }
  // False only when nothing but the curves changed on the same photo. The picture's histogram is
  // then published, but the original one does not follow the curve being edited.
  const bool updateCurveHist = request.pathChanged || !request.previousParams ||
                               !request.params.sameNonCurveValues(*request.previousParams);
  if (request.pathChanged) {
    const bool handled = co_await _tryLoadFromDiskCache(request, generation);
    // A load overtaken while reading also counts as handled. self is tested first, since _alive()
    // would read a destroyed object.
    if (handled || !self || !_alive()) co_return;
    _dropPicture();
    _showOriginal = false;
  }
  _loadingPreview = true;
  _awaitingFirstLoad = false;
  Q_EMIT changed();
  try {
    if (request.pathChanged) {
      co_await _loadWithPathChange(request, generation);
    } else {
      co_await _loadWithParamsChange(request, generation, updateCurveHist);
    }
  } catch (const std::exception& error) {
    if (self) _log(QStringLiteral("预览加载失败: ") + whatOf(error));
  }
  // An overtaken load leaves the flag to the newer one. A failed load also gets here, so the
  // loading state ends.
  if (self && _isCurrent(generation)) {
    _loadingPreview = false;
    Q_EMIT changed();
  }
}

// Removes the cached previews along with the picture: a leftover file would be a hit for
// _tryLoadFromDiskCache on a later switch to this photo with other values.
void PrPreviewPipeline::_handleDefaultEffectParams(const PrPendingPreview& request, std::uint64_t generation) {
  _dropPicture();
  _loadingPreview = _awaitingFirstLoad = false;
  Q_EMIT changed();
  bool thumbnailDeleted = false;
  // The |= still calls remove for the second kind after the first succeeded; || would skip it.
  for (const char* kind : kCacheKinds) {
    // A photo switch keeps the thumbnails: they already show the untouched photo or a later edit of it.
    if (!request.pathChanged) thumbnailDeleted |= QFile::remove(cacheFile(request.cacheDir, *request.imageId, "thumb", kind));
    QFile::remove(cacheFile(request.cacheDir, *request.imageId, "preview", kind));
  }
  if (thumbnailDeleted) _deps.events.emit(QString::fromLatin1(kPrThumbnailUpdated), QVariant::fromValue(*request.imageId));
  _start(_publishOriginalHistogram(*request.path, generation, kPrHistogramUpdate));
  const bool nonCurveChanged = request.pathChanged || !request.previousParams ||
                               !request.params.sameNonCurveValues(*request.previousParams);
  if (nonCurveChanged) _start(_publishOriginalHistogram(*request.path, std::nullopt, kPrOriginalHistogramUpdate));
}

// True tells the caller to stop, because a cached picture is shown or a newer load took over.
// False sends it on to the engine: the file is missing, unreadable, empty or does not decode.
QCoro::Task<bool> PrPreviewPipeline::_tryLoadFromDiskCache(const PrPendingPreview& request, std::uint64_t generation) {
  QPointer<PrPreviewPipeline> self(this);
  QString hit;
  for (const char* kind : kCacheKinds) {
    const QString file = cacheFile(request.cacheDir, *request.imageId, "preview", kind);
    if (QFile::exists(file)) {
      hit = file;
      break;
    }
  }
  if (hit.isEmpty()) co_return false;
  _log(QStringLiteral("disk cache hit: ") + hit);
  const PrFileRead read = co_await prReadWholeFile(hit);
  if (!self || !_isCurrent(generation)) co_return true;
  if (!read.bytes) {
    _log(QStringLiteral("磁盘预览缓存加载失败: ") + read.error);
    co_return false;
  }
  if (read.bytes->isEmpty()) co_return false;
  QImage decoded = co_await prDecodePicture(*read.bytes);
  if (!self || !_isCurrent(generation)) co_return true;
  if (decoded.isNull()) {
    _log(QStringLiteral("磁盘预览缓存加载失败: ") + hit + QStringLiteral(" is no picture"));
    co_return false;
  }
  _loadingPreview = _awaitingFirstLoad = false;
  _refitPending = true;
  // A hit opens no engine session; the first value change after it does.
  _showPicture(PrRgbaFrame{.bytes = {}, .image = decoded, .width = decoded.width(), .height = decoded.height()}, true);
  _start(_publishEncodedHistogram(*read.bytes, generation, kPrHistogramUpdate));
  _start(_publishOriginalHistogram(*request.path, std::nullopt, kPrOriginalHistogramUpdate));
  co_return true;
}

// Shows two frames. Opening the session returns one without being given the values, and its
// histogram goes to both events; the second is rendered with the values and updates only the
// picture's histogram.
QCoro::Task<> PrPreviewPipeline::_loadWithPathChange(const PrPendingPreview& request, std::uint64_t generation) {
  QPointer<PrPreviewPipeline> self(this);
  const std::int64_t id = *request.imageId;
  _log(QStringLiteral("opening session %1 (max %2, colour only false)").arg(id).arg(kPreviewMaxDimension));
  const QByteArray first = co_await _deps.service.initPreviewSession(id, *request.path);
  if (!self) co_return;
  // Recorded even if a newer load took over: the session is open all the same, and a value change
  // on this photo can use it.
  _sessionOpened(id);
  if (!_isCurrent(generation)) co_return;
  _decodeRgbaPreview(first, generation, true);
  const QByteArray frame = co_await _deps.service.updatePreview(id, request.params);
  if (!self || !_isCurrent(generation)) co_return;
  _decodeRgbaPreview(frame, generation, false);
  _saveThumbnail(request.cacheDir, id);
}

// After a disk cache hit or an export no session is open, so one is opened first; the frame that
// opening returns is not shown.
QCoro::Task<> PrPreviewPipeline::_loadWithParamsChange(const PrPendingPreview& request, std::uint64_t generation,
                                                       bool updateCurveHist) {
  QPointer<PrPreviewPipeline> self(this);
  const std::int64_t id = *request.imageId;
  if (!sessionInitialized()) {
    _log(QStringLiteral("opening session %1 (max %2, colour only false)").arg(id).arg(kPreviewMaxDimension));
    co_await _ensurePreviewSessionReady(id, *request.path);
    if (!self || !_isCurrent(generation)) co_return;
  }
  const QByteArray frame = co_await _deps.service.updatePreview(id, request.params);
  if (!self) co_return;
  _askBodyNotice(id);  // the session has rendered the body sliders, superseded or not
  if (!_isCurrent(generation)) co_return;
  _decodeRgbaPreview(frame, generation, updateCurveHist);
  _saveThumbnail(request.cacheDir, id);
}

// Another photo starts the notice over and withdraws the one on show; for the same photo the old
// and new values are compared.
void PrPreviewPipeline::_noteShownValues(const PrPreviewUpdateEvent& event, bool pathChanged,
                                         const std::optional<PrRetouchParams>& previous) {
  const bool otherPhoto = pathChanged || event.imageId != _shown.imageId;
  if (otherPhoto) {
    _bodyNotice.photoShown(event.imageId);
    Q_EMIT bodyNoticeWithdrawn();
    return;
  }
  _bodyNotice.valuesChanged(previous, event.params);
}

void PrPreviewPipeline::_askBodyNotice(std::int64_t imageId) {
  if (const auto ticket = _bodyNotice.takeAsk(imageId)) _start(_tellBodyNotice(imageId, *ticket));
}

QCoro::Task<> PrPreviewPipeline::_tellBodyNotice(std::int64_t imageId, std::uint64_t ticket) {
  QPointer<PrPreviewPipeline> self(this);
  QString notice;
  try {
    notice = co_await _deps.service.previewBodyNotice(imageId);
  } catch (const std::exception& error) {
    if (self) _log(QStringLiteral("身体塑形提示读取失败: ") + whatOf(error));
    co_return;
  }
  // A photo switched while the answer was under way: the notice is about the photo left behind.
  if (!self || !_alive() || !_bodyNotice.current(ticket) || notice.isEmpty()) co_return;
  Q_EMIT bodyNotice(notice);
}

// Loads that need a session share one opening: the first caller starts it, later ones wait on its
// completion, which is also given any failure.
QCoro::Task<> PrPreviewPipeline::_ensurePreviewSessionReady(std::int64_t imageId, QString path) {
  if (sessionInitialized()) co_return;
  if (_sessionOpening) {
    co_await SharedCompletion::wait(_sessionOpening);
    co_return;
  }
  QPointer<PrPreviewPipeline> self(this);
  // Held here as well as in the member, so it can be completed even after _forgetSession has
  // cleared the member or the pipeline is gone.
  const auto opening = std::make_shared<SharedCompletion>();
  _sessionOpening = opening;
  std::exception_ptr failure;
  try {
    co_await _deps.service.initPreviewSession(imageId, path);
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  if (self) {
    // Cleared only if it is still this one: after _forgetSession a later opening may have taken
    // its place.
    if (_sessionOpening == opening) _sessionOpening.reset();
    if (!failure) _sessionOpened(imageId);
  }
  // Completed after the session is recorded, so a waiter that resumes finds it open.
  opening->complete(failure);
  if (failure) std::rethrow_exception(failure);
}

// Bytes that do not parse as a frame leave the current picture in place.
void PrPreviewPipeline::_decodeRgbaPreview(QByteArray bytes, std::uint64_t generation, bool updateCurveHist) {
  std::optional<PrRgbaFrame> frame = prParseRgbaFrame(std::move(bytes));
  if (!frame) return;
  const auto pixelCount = static_cast<std::size_t>(frame->width) * static_cast<std::size_t>(frame->height);
  // Must come before _showPicture, which moves the frame away.
  _start(_publishFrameHistogram(frame->bytes, pixelCount, generation, updateCurveHist));
  _showPicture(std::move(*frame), false);
}

// The lambda captures nothing: it is a temporary gone when this statement ends, while its
// parameters live in the coroutine frame. The event goes out only after a successful save.
void PrPreviewPipeline::_saveThumbnail(QString cacheDir, std::int64_t imageId) {
  _start([](QPointer<PrPreviewPipeline> self, QString dir, std::int64_t id) -> QCoro::Task<> {
    PrPreviewPipeline* pipeline = self.data();
    try {
      co_await pipeline->_deps.service.savePreviewThumbnail(dir, id);
      if (self) self->_deps.events.emit(QString::fromLatin1(kPrThumbnailUpdated), QVariant::fromValue(id));
    } catch (const std::exception& error) {
      if (self) self->_log(QStringLiteral("缩略图保存失败: ") + whatOf(error));
    }
  }(QPointer<PrPreviewPipeline>(this), std::move(cacheDir), imageId));
}

QCoro::Task<> PrPreviewPipeline::_publishFrameHistogram(QByteArray bytes, std::size_t pixelCount,
                                                        std::uint64_t generation, bool updateCurveHist) {
  QPointer<PrPreviewPipeline> self(this);
  // Taken before the await, so tickets follow the order of the pictures, not the order in which
  // workers finish.
  const std::uint64_t ticket = ++_histogramTickets;
  const PrHistogramPtr histogram = co_await computePrHistogram(std::move(bytes), PrRgbaFrame::kHeaderBytes, pixelCount);
  if (!self || !_isCurrent(generation)) co_return;
  _publishPictureHistogram(ticket, histogram);
  if (updateCurveHist) _deps.events.emit(QString::fromLatin1(kPrOriginalHistogramUpdate), QVariant::fromValue(histogram));
}

// If ticket 5 finishes before 4, the mark becomes 5 and 4 is then dropped.
void PrPreviewPipeline::_publishPictureHistogram(std::uint64_t ticket, const PrHistogramPtr& histogram) {
  // Workers finish in any order; a picture's histogram never replaces that of a later picture.
  if (ticket < _publishedHistogramTicket) return;
  _publishedHistogramTicket = ticket;
  _deps.events.emit(QString::fromLatin1(kPrHistogramUpdate), QVariant::fromValue(histogram));
}

// A generation ties the result to one load; without one a newer load does not stop it.
// kPrHistogramUpdate goes through the ticket check because frame histograms use that event too.
QCoro::Task<> PrPreviewPipeline::_publishEncodedHistogram(QByteArray encoded, std::optional<std::uint64_t> generation,
                                                          const char* event) {
  QPointer<PrPreviewPipeline> self(this);
  const std::uint64_t ticket = ++_histogramTickets;
  const PrHistogramOutcome outcome = co_await computePrHistogramOfEncoded(std::move(encoded));
  if (!self || !_alive() || (generation && !_isCurrent(*generation))) co_return;
  if (!outcome.histogram) {
    _log(QStringLiteral("计算直方图失败: ") + outcome.error);
    co_return;
  }
  if (QLatin1String(event) == QLatin1String(kPrHistogramUpdate)) {
    _publishPictureHistogram(ticket, outcome.histogram);
  } else {
    _deps.events.emit(QString::fromLatin1(event), QVariant::fromValue(outcome.histogram));
  }
}

// Uses originalBytes if it is set, else reads the file itself. A failure is logged and publishes
// nothing.
QCoro::Task<> PrPreviewPipeline::_publishOriginalHistogram(QString path, std::optional<std::uint64_t> generation,
                                                           const char* event) {
  QPointer<PrPreviewPipeline> self(this);
  QByteArray bytes;
  try {
    // Two plain awaits: GCC 12 frees the result of a co_await inside a conditional expression too early.
    if (_deps.originalBytes) {
      bytes = co_await _deps.originalBytes(path, _shown.imageId, _cacheDir.value_or(QString()));
    } else {
      bytes = co_await fileBytes(path);
    }
  } catch (const std::exception& error) {
    if (self) _log(QStringLiteral("计算原始直方图失败: ") + whatOf(error));
    co_return;
  }
  if (!self) co_return;
  co_await _publishEncodedHistogram(std::move(bytes), generation, event);
}

// Tries the developed JPEG before the original and stops at the first that gives a size; when both
// are the same path it is tried once.
QCoro::Task<> PrPreviewPipeline::_refreshImageDimensions(QString path, std::optional<std::int64_t> imageId,
                                                         QString cacheDir) {
  if (!_deps.imageDimensions) co_return;
  QPointer<PrPreviewPipeline> self(this);
  const QString source = prPreviewDimensionSourcePath(cacheDir, imageId, path);
  std::optional<PrPixelSize> size;
  for (const QString& candidate : source == path ? QStringList{path} : QStringList{source, path}) {
    try {
      size = co_await _deps.imageDimensions(candidate);
      break;
    } catch (const std::exception& error) {
      if (self) _log(QStringLiteral("getImageDimensions 失败: ") + candidate + QStringLiteral(", ") + whatOf(error));
    }
  }
  // A size that arrives after a photo switch is dropped, so nothing is preloaded for the photo
  // left behind.
  if (!size || !self || !_alive() || _shown.path != path) co_return;
  _originalDimensions[path] = *size;
  Q_EMIT changed();
  _preloadOriginal(path, imageId, *size);
}

void PrPreviewPipeline::_preloadOriginal(const QString& path, std::optional<std::int64_t> imageId, PrPixelSize size) {
  if (_deps.preloadOriginal) _start(_deps.preloadOriginal(path, imageId, _cacheDir.value_or(QString()), size));
}
