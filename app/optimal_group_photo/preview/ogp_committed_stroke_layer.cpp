/*
 * Renders committed strokes on a pool thread and hands the picture back through a future watcher.
 * A shared counter ties the steps together: each rebuild takes a new number, the render polls it,
 * and the result is shown only if the number still holds.
 */
#include "optimal_group_photo/preview/ogp_committed_stroke_layer.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <optional>

OgpCommittedStrokeLayer::OgpCommittedStrokeLayer(std::shared_ptr<OgpBrushStampCache> stamps, QObject* parent)
    : QObject(parent), _stamps(std::move(stamps)) {}

OgpCommittedStrokeLayer::~OgpCommittedStrokeLayer() {
  // Renders still running stop at their next stroke.
  _generation->fetch_add(1);
}

void OgpCommittedStrokeLayer::rebuild(OgpCommittedStrokesJob job) {
  // The number moves on even for an empty job, so a render still running cannot bring back the
  // cleared picture.
  const std::int64_t generation = _generation->fetch_add(1) + 1;
  if (job.images.cloneSource.isNull() || job.strokes.empty()) {
    _rendering = false;
    show(QImage());
    return;
  }
  _rendering = true;
  auto* watcher = new QFutureWatcher<std::optional<QImage>>(this);
  connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
    watcher->deleteLater();
    const std::optional<QImage> picture = watcher->result();
    // A newer rebuild may arrive after the render's last check; _rendering then stays as that
    // rebuild set it.
    if (!picture || generation != _generation->load()) return;
    _rendering = false;
    show(*picture);
  });
  // The task holds shared copies and not the layer itself, so it can outlive the layer.
  watcher->setFuture(QtConcurrent::run(
      [job = std::move(job), stamps = _stamps, latest = _generation, generation]() -> std::optional<QImage> {
        return ogpRenderCommittedStrokes(job, *stamps, [&] { return latest->load() == generation; });
      }));
}

void OgpCommittedStrokeLayer::replacePicture(QImage picture) { show(std::move(picture)); }

void OgpCommittedStrokeLayer::show(QImage picture) {
  _picture = std::move(picture);
  Q_EMIT pictureChanged();
}
