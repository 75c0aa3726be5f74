// The watermark panel of a project's settings or of a pick preset: "水印设置" with its switch, and while
// on a preview on a checkerboard, the distribution (nine-grid with its position picker, or tiled), the
// opacity, the kind (text with its colour, or a PNG image picked into the watermark folder). Every control
// changes the record in place and then calls the owner's change callback (the opacity slider at the end
// of a drag); the panel stores nothing but the image file.
#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>

#include <functional>
#include <memory>

#include "app_export.h"
#include "pick_photo/data/pp_pick_preset.h"
#include "pick_photo/data/pp_project_settings.h"
#include "utils/file_pickers.h"

class AppClock;
class CustomSlider;
class PpWatermarkLayer;
class PpWatermarkNineGrid;
class QLabel;
class QPushButton;
class QRadioButton;
class SettingsTextBox;
class ToggleSwitch;
class ViewUtil;

struct PpWatermarkSectionDeps {
  std::function<void()> onChanged;
  std::function<void()> onWatermarkImageChanged;  // none: nobody shows the image elsewhere
  std::shared_ptr<ViewUtil> view;                  // the info bars; none: none shown
  FilePickers::PickOpenFile pickPng;               // none: the system's chooser
  std::shared_ptr<AppClock> clock;                 // none: the system's
};

class APP_EXPORT PpWatermarkSettingsSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPreviewSide = 118;

  static std::unique_ptr<PpWatermarkSettingsSection> forProject(std::shared_ptr<PpProjectSettings> settings,
                                                                QString projectName, PpWatermarkSectionDeps deps);
  static std::unique_ptr<PpWatermarkSettingsSection> forPreset(std::shared_ptr<PpPickPreset> preset,
                                                               PpWatermarkSectionDeps deps);
  ~PpWatermarkSettingsSection() override;

  // Shows the record's values again.
  void refresh();
  const QString& imageDir() const { return _imageDir; }
  qint64 imageEpoch() const { return _imageEpoch; }

  ToggleSwitch* enabledSwitch() const { return _enabled; }
  QLabel* stateLabel() const { return _state; }
  QWidget* body() const { return _body; }
  QWidget* preview() const { return _preview; }
  PpWatermarkLayer* previewLayer() const { return _layer; }
  QRadioButton* gridRadio() const { return _grid; }
  QRadioButton* tiledRadio() const { return _tiled; }
  QWidget* positionRow() const { return _positionRow; }
  PpWatermarkNineGrid* nineGrid() const { return _nineGrid; }
  CustomSlider* opacitySlider() const { return _opacity; }
  QLabel* opacityNumber() const { return _opacityNumber; }
  QRadioButton* textRadio() const { return _text; }
  QRadioButton* imageRadio() const { return _image; }
  QWidget* textRow() const { return _textRow; }
  SettingsTextBox* textBox() const { return _textBox; }
  QPushButton* colourSwatch() const { return _swatch; }
  QWidget* imageRows() const { return _imageRows; }
  QPushButton* pickImageButton() const { return _pickImage; }
  QLabel* currentImageLabel() const { return _currentImage; }
  QPushButton* clearImageButton() const { return _clearImage; }

 private:
  PpWatermarkSectionDeps _deps;
  std::shared_ptr<PpPickOptions> _record;
  std::function<QCoro::Task<QString>()> _folder;

  PpWatermarkSettingsSection(std::shared_ptr<PpPickOptions> record, std::function<QCoro::Task<QString>()> folder,
                             PpWatermarkSectionDeps deps);
  void _build();
  QWidget* _buildPlacement();
  QWidget* _buildKindRows();
  void _change(const std::function<void(PpPickOptions&)>& change);
  QCoro::Task<> _refreshImageDir();
  QCoro::Task<> _pickPng();
  QCoro::Task<> _pickColour();

  QString _imageDir;
  qint64 _imageEpoch = 0;
  ToggleSwitch* _enabled = nullptr;
  QLabel* _state = nullptr;
  QWidget* _body = nullptr;
  QWidget* _preview = nullptr;
  PpWatermarkLayer* _layer = nullptr;
  QRadioButton* _grid = nullptr;
  QRadioButton* _tiled = nullptr;
  QWidget* _positionRow = nullptr;
  PpWatermarkNineGrid* _nineGrid = nullptr;
  CustomSlider* _opacity = nullptr;
  QLabel* _opacityNumber = nullptr;
  QRadioButton* _text = nullptr;
  QRadioButton* _image = nullptr;
  QWidget* _textRow = nullptr;
  SettingsTextBox* _textBox = nullptr;
  QPushButton* _swatch = nullptr;
  QWidget* _imageRows = nullptr;
  QPushButton* _pickImage = nullptr;
  QLabel* _currentImage = nullptr;
  QPushButton* _clearImage = nullptr;
};
