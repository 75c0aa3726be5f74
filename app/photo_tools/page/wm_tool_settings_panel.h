// The watermark tool's settings column: the text or picture mode and its controls, opacity, angle, layout and
// the nine-grid cell, then fixed at the bottom the export folder, the progress and the export button. Every
// control sends its change to the controller and shows the controller's value; while an export runs they
// stop reacting (the text box still edits, without passing its text on; the anchor still shows taps).
#pragma once

#include <QWidget>

#include <memory>

#include "app_export.h"
#include "photo_tools/page/pt_dialog_parts.h"
#include "utils/detached_tasks.h"

class AppClock;
class CustomSlider;
class QLineEdit;
class QProgressBar;
class QStackedWidget;
class WatermarkToolController;
class WmNineGridAnchor;

class APP_EXPORT PtWmSettingsPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 300;

  PtWmSettingsPanel(WatermarkToolController& controller, std::shared_ptr<AppClock> clock, QWidget* parent = nullptr);
  ~PtWmSettingsPanel() override;

  QPushButton* textModeButton() const { return _textMode; }
  QPushButton* imageModeButton() const { return _imageMode; }
  QLineEdit* textField() const { return _text; }
  // How many of the characters the mark takes are typed, and a hint once the limit is reached.
  QLabel* textCounter() const { return _textCounter; }
  QPushButton* colourButton() const { return _colour; }
  QPushButton* addPictureButton() const { return _addPicture; }
  QPushButton* changePictureButton() const { return _changePicture; }
  QLabel* pictureLabel() const { return _picture; }
  CustomSlider* textScaleSlider() const { return _textScale; }
  CustomSlider* imageScaleSlider() const { return _imageScale; }
  CustomSlider* opacitySlider() const { return _opacity; }
  CustomSlider* angleSlider() const { return _angle; }
  // The layout items: nine-grid, tiled, custom.
  QPushButton* layoutItem(int layout) const { return _layouts.at(layout); }
  WmNineGridAnchor* anchor() const { return _anchor; }
  const PtFolderRow& folderRow() const { return _folder; }
  QWidget* progressBlock() const { return _progressBlock; }
  QLabel* progressLine() const { return _progressLine; }
  QProgressBar* progressBar() const { return _progress; }
  QLabel* statusLine() const { return _status; }
  QPushButton* exportButton() const { return _export; }

 private:
  QWidget* buildSettings();
  QWidget* buildTextControls(QWidget* parent);
  QWidget* buildImageControls(QWidget* parent);
  QWidget* buildLayoutRow(QWidget* parent);
  QWidget* buildExportControls();
  void refresh();
  void refreshProgress();
  void refreshSliders(bool exporting);
  void chooseTextMode();
  void showTextCount(const QString& text);
  QCoro::Task<> showTextColorDialog();

  WatermarkToolController& _controller;
  std::shared_ptr<AppClock> _clock;
  DetachedTasks _tasks;
  QPushButton* _textMode = nullptr;
  QPushButton* _imageMode = nullptr;
  QStackedWidget* _modeControls = nullptr;
  QLineEdit* _text = nullptr;
  QLabel* _textCounter = nullptr;
  QPushButton* _colour = nullptr;
  CustomSlider* _textScale = nullptr;
  QPushButton* _addPicture = nullptr;
  QLabel* _picture = nullptr;
  QPushButton* _changePicture = nullptr;
  QString _pictureKey;
  CustomSlider* _imageScale = nullptr;
  CustomSlider* _opacity = nullptr;
  CustomSlider* _angle = nullptr;
  QList<QPushButton*> _layouts;
  QWidget* _anchorRow = nullptr;
  WmNineGridAnchor* _anchor = nullptr;
  PtFolderRow _folder;
  QWidget* _progressBlock = nullptr;
  QLabel* _progressLine = nullptr;
  QProgressBar* _progress = nullptr;
  QLabel* _status = nullptr;
  QPushButton* _export = nullptr;
};
