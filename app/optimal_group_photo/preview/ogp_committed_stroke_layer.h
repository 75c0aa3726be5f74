// The cached picture of a photo's committed strokes. Renders run on the thread pool; a render that a newer one
// overtakes, or that outlives its layer, stops at its next stroke and its picture is dropped.
#pragma once

#include <QImage>
#include <QObject>

#include <atomic>
#include <cstdint>
#include <memory>

#include "app_export.h"
#include "optimal_group_photo/service/strokes/ogp_committed_strokes.h"

class APP_EXPORT OgpCommittedStrokeLayer : public QObject {
  Q_OBJECT

 public:
  explicit OgpCommittedStrokeLayer(std::shared_ptr<OgpBrushStampCache> stamps, QObject* parent = nullptr);
  ~OgpCommittedStrokeLayer() override;

  // Starts a render of the job; a job with nothing to draw clears the picture at once.
  void rebuild(OgpCommittedStrokesJob job);
  // Replaces the picture without a render (a stroke drawn onto the previous one).
  void replacePicture(QImage picture);

  const QImage& picture() const { return _picture; }
  bool rendering() const { return _rendering; }
  // Counts the rebuilds asked for; a render's picture is shown only while its number is the latest.
  std::int64_t generation() const { return _generation->load(); }

 Q_SIGNALS:
  void pictureChanged();

 private:
  void show(QImage picture);

  std::shared_ptr<OgpBrushStampCache> _stamps;
  // Shared with the renders in flight, which read it to see whether they were overtaken.
  std::shared_ptr<std::atomic<std::int64_t>> _generation = std::make_shared<std::atomic<std::int64_t>>(0);
  QImage _picture;
  bool _rendering = false;
};
