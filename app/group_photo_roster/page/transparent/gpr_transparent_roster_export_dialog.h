// The dialog "导出透明图片": a live preview of the transparent roster over a checkerboard, with its zoom,
// "合适" and the PNG's pixel size, beside the settings column. It opens with the stored style, loads the
// chosen font before the export can start, and stores the edited style whenever it goes away, exported or
// not. "确认导出" hands the style to the export; a saved file closes the dialog with its path, nothing saved
// leaves it open as it was.
#pragma once

#include <QImage>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_transparent_roster_layout.h"
#include "group_photo_roster/controller/gpr_transparent_roster_style.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "utils/app_clock.h"

class AppKeyValueStore;
enum class GprRosterStyleEdit;
class GprTransparentRosterSettingsPanel;
class ProgressRing;
class QLabel;
class QPushButton;
class QStackedWidget;
class ZoomableViewport;

// Where the dialog's fonts come from; members left out are the process's font loader.
struct GprTransparentRosterFonts {
  std::function<QCoro::Task<QStringList>()> listFamilies;
  // Completes once the style's family can be drawn at its names' weight; fails with the loader's text.
  std::function<QCoro::Task<>(GprTransparentRosterStyle style)> ensureLoaded;
};

struct GprTransparentRosterExportDialogDeps {
  std::vector<GprGroupFace> faces;  // in the caller's order; those with a seat row are drawn
  // Writes the PNG in the style; the saved path, or none when nothing was saved (it reports failures itself).
  std::function<QCoro::Task<std::optional<QString>>(GprTransparentRosterStyle style)> onExport;
  AppKeyValueStore& store;  // outlives the dialog
  GprTransparentRosterFonts fonts{};
  std::shared_ptr<AppClock> clock{};  // the sliders' taps; none: the system clock
};

class APP_EXPORT GprTransparentRosterExportDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidthShare = 0.96;
  static constexpr double kHeightShare = 0.94;

  // Reads the stored style; throws the store's error when it cannot be read.
  explicit GprTransparentRosterExportDialog(GprTransparentRosterExportDialogDeps deps, QWidget* parent = nullptr);
  // Stores the edited style.
  ~GprTransparentRosterExportDialog() override;

  QSize sizeHint() const override;

  const GprTransparentRosterStyle& style() const { return _style; }
  bool exporting() const { return _exporting; }
  bool fontReady() const { return _fontReady; }
  bool loadingFonts() const { return _loadingFonts; }
  // The layout the preview shows and the export draws.
  const GprTransparentRosterLayout& layout() const { return _layout; }

  QPushButton* confirmButton() const { return _confirm; }
  ProgressRing* exportRing() const { return _exportRing; }
  QPushButton* closeButton() const { return _close; }
  QPushButton* fitButton() const { return _fit; }
  QLabel* zoomLabel() const { return _zoom; }
  QLabel* pixelSizeLabel() const { return _pixelSize; }
  QLabel* noSeatsLabel() const { return _noSeats; }
  ZoomableViewport* viewport() const { return _viewport; }
  GprTransparentRosterSettingsPanel* settingsPanel() const { return _panel; }

 private:
  struct PreviewInputs {
    double width = 0;
    double height = 0;
    std::size_t nameCells = 0;
    std::size_t rowLabelCells = 0;
    GprTransparentRosterStyle style;
    double viewScale = 1;
    bool operator==(const PreviewInputs&) const = default;
  };

  QWidget* _buildHeader();
  QWidget* _buildPreview();
  void _onEdit(GprTransparentRosterStyle next, GprRosterStyleEdit kind);
  QCoro::Task<> _initFonts();
  QCoro::Task<> _ensureCurrentFontLoaded(bool fitViewport);
  void _schedulePreviewFitToViewport();
  QCoro::Task<> _confirmExport();
  void _onScaleReported(double scale);
  void _refresh();
  void _run(QCoro::Task<> task);

  GprTransparentRosterExportDialogDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  bool _placed = false;
  GprTransparentRosterStyle _style;
  GprTransparentRosterLayout _layout;
  std::optional<PreviewInputs> _painted;
  bool _exporting = false;
  QString _zoomLabel = QStringLiteral("—");
  double _previewScale = 1.0;
  QStringList _fontFamilies;
  bool _loadingFonts = true;
  bool _fontReady = false;
  std::optional<QString> _fontError;
  std::vector<QCoro::Task<>> _tasks;

  QPushButton* _confirm = nullptr;
  ProgressRing* _exportRing = nullptr;
  QPushButton* _close = nullptr;
  QPushButton* _fit = nullptr;
  QLabel* _zoom = nullptr;
  QLabel* _pixelSize = nullptr;
  QStackedWidget* _previewStates = nullptr;
  QLabel* _noSeats = nullptr;
  ZoomableViewport* _viewport = nullptr;
  GprTransparentRosterSettingsPanel* _panel = nullptr;
};

// Opens the dialog modally over `context` (a click beside it does not close it); completes with the saved
// path when an export saved a file, none when the dialog was closed otherwise. Throws the store's error
// when the stored style cannot be read.
APP_EXPORT QCoro::Task<std::optional<QString>> showGprTransparentRosterExportDialog(
    QWidget* context, GprTransparentRosterExportDialogDeps deps);
