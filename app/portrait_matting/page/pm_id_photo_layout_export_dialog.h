// The dialog "拼版导出": the photos that can go on a print sheet, a zoomable preview of the selected photo's
// sheet with its engine-rendered tile, and the layout settings (paper, orientation, automatic or manual grid,
// rotation, gaps, margins, cut guides) that apply to every photo. The settings are read when it opens and
// stored when it closes. A tile that arrives for a photo no longer shown is dropped.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "portrait_matting/data/id_photo_layout.h"

class AppKeyValueStore;
class CustomSlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class ViewUtil;
class ZoomableViewport;

struct PmIdPhotoLayoutDialogDeps {
  std::vector<IdPhotoLayoutPreviewItem> items;  // never empty
  int initialIndex = 0;
  // JPEG bytes of the item's tile; none or empty: no tile.
  std::function<QCoro::Task<std::optional<QByteArray>>(IdPhotoLayoutPreviewItem)> loadTile;
  std::function<QCoro::Task<>(IdPhotoLayoutSettings)> onExport;
  AppKeyValueStore& store;
  std::shared_ptr<ViewUtil> view;
};

class APP_EXPORT PmIdPhotoLayoutExportDialog : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kWidthShare = 0.96;
  static constexpr double kHeightShare = 0.94;

  explicit PmIdPhotoLayoutExportDialog(PmIdPhotoLayoutDialogDeps deps, QWidget* parent = nullptr);
  ~PmIdPhotoLayoutExportDialog() override;

  QSize sizeHint() const override;

  const IdPhotoLayoutSettings& settings() const { return _settings; }
  int selectedIndex() const { return _selectedIndex; }
  bool loadingTile() const { return _loadingTile; }
  bool tileReady() const { return _tileReady; }
  const QImage& tileImage() const { return _tileImage; }
  // The settings the sheet is laid out with (the automatic grid filled in).
  IdPhotoLayoutSettings effectiveSettings() const;
  IdPhotoLayoutGeometry geometry() const;

  QPushButton* confirmButton() const { return _confirm; }
  QPushButton* closeButton() const { return _close; }
  QPushButton* thumbnail(int index) const;
  ZoomableViewport* viewport() const { return _viewport; }
  QWidget* loadingOverlay() const { return _loadingOverlay; }
  QLabel* zoomLabel() const { return _zoom; }
  QLabel* gridLabel() const { return _grid; }
  QLabel* previewSpecLabel() const { return _previewSpec; }
  QComboBox* paperBox() const { return _paper; }
  QRadioButton* portraitButton() const { return _portrait; }
  QRadioButton* landscapeButton() const { return _landscape; }
  QCheckBox* autoLayoutBox() const { return _auto; }
  QCheckBox* rotateBox() const { return _rotate; }
  QCheckBox* cropLinesBox() const { return _cropLines; }
  QLabel* colsValue() const { return _colsValue; }
  QLabel* rowsValue() const { return _rowsValue; }
  QPushButton* colsMinus() const { return _colsMinus; }
  QPushButton* colsPlus() const { return _colsPlus; }
  QPushButton* rowsMinus() const { return _rowsMinus; }
  QPushButton* rowsPlus() const { return _rowsPlus; }
  // "水平间距", "垂直间距", "左右边距", "上下边距".
  CustomSlider* distanceSlider(int index) const;

 private:
  const IdPhotoLayoutPreviewItem& _currentItem() const;
  const IdPhotoPrintPaper& _sheetPaper() const;
  IdPhotoLayoutGridLimits _manualGridLimits() const;
  QString _paperSizeHint() const;
  void _setSettings(IdPhotoLayoutSettings next);
  void _loadPhotoTile();
  void _selectPhoto(int index);
  QCoro::Task<> _confirmExport();
  void _refresh();
  QWidget* _buildHeader();
  QWidget* _buildPhotoList();
  QWidget* _buildPreview();
  QWidget* _buildSettingsPanel();
  QWidget* _intStepper(const QString& label, bool columns, QLabel*& value, QPushButton*& minus, QPushButton*& plus);
  void _run(QCoro::Task<> task);

  PmIdPhotoLayoutDialogDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
  IdPhotoLayoutSettings _settings;
  int _selectedIndex = 0;
  bool _loadingTile = false;
  bool _tileReady = false;
  bool _exporting = false;
  QImage _tileImage;
  quint64 _tileLoadSeq = 0;
  std::vector<QCoro::Task<>> _tasks;

  QLabel* _previewSpec = nullptr;
  QPushButton* _confirm = nullptr;
  QPushButton* _close = nullptr;
  std::vector<QPushButton*> _thumbnails;
  ZoomableViewport* _viewport = nullptr;
  QWidget* _loadingOverlay = nullptr;
  QLabel* _zoom = nullptr;
  QLabel* _grid = nullptr;
  QLabel* _specSize = nullptr;
  QLabel* _specMm = nullptr;
  QComboBox* _paper = nullptr;
  QRadioButton* _portrait = nullptr;
  QRadioButton* _landscape = nullptr;
  QCheckBox* _auto = nullptr;
  QCheckBox* _rotate = nullptr;
  QCheckBox* _cropLines = nullptr;
  QLabel* _colsValue = nullptr;
  QLabel* _rowsValue = nullptr;
  QPushButton* _colsMinus = nullptr;
  QPushButton* _colsPlus = nullptr;
  QPushButton* _rowsMinus = nullptr;
  QPushButton* _rowsPlus = nullptr;
  std::vector<CustomSlider*> _sliders;
};

// Opens the dialog modally over `context` (a click beside it does not close it); completes when it closes.
APP_EXPORT QCoro::Task<> showIdPhotoLayoutExportDialog(QWidget* context, PmIdPhotoLayoutDialogDeps deps);
