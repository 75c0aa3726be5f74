// The three rasters under the preview, decoded away from the UI thread: the controller's fused preview from
// its memory buffer, the intermediate work image that retouching samples when there is no memory preview,
// and the work base that the eraser brings back. Each has a generation counter: a load or decode overtaken by
// a newer request of its raster, or finishing after the rasters are gone, is dropped.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "optimal_group_photo/preview/ogp_preview_decode_inputs.h"

// Reads a preview file as a preview buffer scaled to the content size of a photo of the given logical size;
// none when it cannot be read.
using OgpPackedFileLoader =
    std::function<QCoro::Task<std::optional<QByteArray>>(QString absolutePath, int logicalWidth, int logicalHeight)>;

// The engine's reader of saved preview JPEGs; any failure gives none.
APP_EXPORT OgpPackedFileLoader ogpEnginePackedFileLoader();

class APP_EXPORT OgpPreviewRasters : public QObject {
  Q_OBJECT

 public:
  explicit OgpPreviewRasters(OgpPackedFileLoader loader, QObject* parent = nullptr);

  // The first inputs run the three schedules in the order memory, work, base; later ones run those whose
  // inputs changed.
  void setInputs(const OgpPreviewDecodeInputs& inputs);

  const QImage& memoryRaster() const { return _memory; }
  const QImage& workRaster() const { return _work; }
  const QImage& baseRaster() const { return _base; }
  // What clone and blur strokes sample: the memory preview, else the work image (either may be missing).
  const QImage& retouchSource() const { return _memory.isNull() ? _work : _memory; }
  std::uint64_t memoryGeneration() const { return _memoryGeneration; }
  std::uint64_t workGeneration() const { return _workGeneration; }
  std::uint64_t baseGeneration() const { return _baseGeneration; }
  // File reads still waiting for the engine.
  int pendingFileLoads() const { return _pendingFileLoads; }

 Q_SIGNALS:
  // A raster arrived or was dropped.
  void changed();

 private:
  struct FileLayer {
    QImage* raster;
    QString* key;
    std::uint64_t* generation;
  };

  void _scheduleMemoryPreviewDecode();
  void _scheduleIntermediateWorkDecode();
  void _scheduleOriginalFileDecode();
  void _scheduleFileLayer(FileLayer layer, bool needed, const QString& path, const QString& key);
  QCoro::Task<> _loadFileLayer(FileLayer layer, std::uint64_t generation, QString path, QString key);
  // Decodes the buffer off the UI thread and hands the raster to `apply` while `generation` still holds.
  void _decodePackedToRaster(const QByteArray& packed, const std::uint64_t* generation,
                             std::function<void(QImage)> apply);
  static void _clear(QImage& raster, QString* key);

  OgpPackedFileLoader _loader;
  std::optional<OgpPreviewDecodeInputs> _inputs;
  QImage _memory;
  std::uint64_t _memoryGeneration = 0;
  QImage _work;
  QString _workKey;
  std::uint64_t _workGeneration = 0;
  QImage _base;
  QString _baseKey;
  std::uint64_t _baseGeneration = 0;
  int _pendingFileLoads = 0;
};

// The preview buffer as a premultiplied image; none when it is shorter than its header and pixels or has a
// size of 0. Bytes beyond the pixels are ignored.
APP_EXPORT std::optional<QImage> ogpPackedPreviewToRaster(const QByteArray& packed);
