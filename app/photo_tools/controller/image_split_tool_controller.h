// The image split tool's state for one opening of its dialog: the photo decoded upright, the settings, the
// guides the user dragged and the export run. Decoding and writing run on a worker thread; a run whose
// controller is gone still writes every piece and reports, and touches nothing of it.
#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "app_export.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "photo_tools/data/image_split_geometry.h"
#include "photo_tools/service/split_image_codec.h"

class APP_EXPORT PtImageSplitToolController : public QObject {
  Q_OBJECT

 public:
  // Beyond this many pieces a split is refused before the folder is asked for.
  static constexpr qint64 kMaxPieces = 10000;

  explicit PtImageSplitToolController(PtToolEnv env, QObject* parent = nullptr);

  const PtSplitSettings& settings() const { return _settings; }
  const QString& precisePxText() const { return _precisePxText; }
  const std::optional<PtSplitRaster>& raster() const { return _raster; }
  const std::optional<QString>& imagePath() const { return _imagePath; }
  const PtSplitManualGuides& manualGuides() const { return _manual; }
  bool busy() const { return _busy; }
  // Counts the photos loaded: a new number for every load, also of the same file.
  quint64 loadNumber() const { return _loadNumber; }
  QSize imageSize() const { return _raster ? _raster->image.size() : QSize(); }

  PtSplitLines computedLines() const { return splitComputeLines(_settings, imageSize()); }
  PtSplitLines effectiveLines() const { return splitEffectiveLines(computedLines(), _manual); }
  // The pieces follow dragged guides, not the settings.
  bool guidesMovedByHand() const { return effectiveLines() != computedLines(); }
  std::vector<double> stripCentres() const;

  // Clears the dragged guides, applies the change and notifies.
  void changeSettings(const std::function<void(PtSplitSettings&)>& change);
  void setPrecisePxText(const QString& text);
  void dragGuide(bool verticalLine, int index, double deltaNorm);
  void clearManualGuides() { _manual = {}; }

  // Reads and decodes the file; "无法解码该图片" and the photo kept when it does not decode.
  QCoro::Task<> loadPath(QString path);
  QCoro::Task<> exportPieces();

 Q_SIGNALS:
  void changed();

 private:
  std::optional<QString> exportCheckFailure() const;

  PtToolEnv _env;
  PtSplitSettings _settings;
  QString _precisePxText;
  std::optional<PtSplitRaster> _raster;
  std::optional<QString> _imagePath;
  PtSplitManualGuides _manual;
  bool _busy = false;
  quint64 _loadNumber = 0;
};
