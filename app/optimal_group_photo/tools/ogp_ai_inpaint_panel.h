// The side panel of the AI repaint tool: the image model, output size and quality, reference images, the
// prompt with its history, and the buttons that start or cancel a repaint. It keeps only the prompt text;
// everything else comes from the detail controller on every refresh, and every change goes back to it.
#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/service/ai_inpaint_settings.h"
#include "service/ai_image/ai_image_model_preset.h"
#include "utils/file_pickers.h"

class AiImagePromptBox;
class OgpPromptHistoryChip;
class OgpReferenceAddTile;
class OgpReferenceThumb;
class OgpSegmentedSwitch;
class ProgressRing;
class QGridLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

struct OgpAiInpaintPanelInputs {
  AiImageModelPreset modelPreset = AiImageModelPreset::image2;
  bool apiConfigured = false;
  std::optional<QString> configurationHint;
  AiInpaintOutputTier outputTier = AiInpaintOutputTier::k1;
  AiInpaintGptQuality gptQuality = AiInpaintGptQuality::autoQuality;
  QStringList referencePaths;
  bool running = false;
  bool hasSelection = false;
  int formResetToken = 0;
  QStringList favoritePrompts;
  QStringList recentPrompts;
  std::function<void(AiImageModelPreset)> onModelPresetChanged;
  std::function<void(AiInpaintOutputTier)> onOutputTierChanged;
  std::function<void(AiInpaintGptQuality)> onGptQualityChanged;
  // Shows the API settings dialog for a preset; true when the user saved.
  std::function<QCoro::Task<bool>(AiImageModelPreset)> showApiSettings;
  std::function<void()> onApiSettingsSaved;
  FilePickers::PickFiles pickFiles;  // the shared picker, asked for the group "images"
  std::function<QCoro::Task<>(QStringList)> onAddReferences;
  std::function<void(int)> onRemoveReferenceAt;
  std::function<void(QString)> onRun;
  std::function<void()> onCancel;
  std::function<void(QString)> onToggleFavorite;
};

// The chooser's group for reference images.
APP_EXPORT FilePickerTypeGroup ogpReferenceImageTypes();
// The chosen paths that fit beside `attached` ones: non-empty, in order, at most 15 in all.
APP_EXPORT QStringList ogpReferencePathsToAdd(const QStringList& chosen, int attached);

class APP_EXPORT OgpAiInpaintPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 280;

  explicit OgpAiInpaintPanel(QWidget* parent = nullptr);
  ~OgpAiInpaintPanel() override;

  void setInputs(OgpAiInpaintPanelInputs inputs);
  const OgpAiInpaintPanelInputs& inputs() const { return _in; }
  QString promptText() const;
  QSize sizeHint() const override;

  // Parts, for the page's tests and screenshots.
  QToolButton* settingsButton() const { return _settings; }
  QWidget* banner() const { return _banner; }
  QLabel* bannerTitle() const { return _bannerTitle; }
  QLabel* bannerHint() const { return _bannerHint; }
  OgpSegmentedSwitch* modelSwitch() const { return _model; }
  OgpSegmentedSwitch* sizeSwitch() const { return _size; }
  OgpSegmentedSwitch* qualitySwitch() const { return _quality; }
  QWidget* qualitySection() const { return _qualitySection; }
  const std::vector<OgpReferenceThumb*>& referenceThumbs() const { return _thumbs; }
  OgpReferenceAddTile* addTile() const { return _addTile; }
  AiImagePromptBox* promptBox() const { return _prompt; }
  const std::vector<OgpPromptHistoryChip*>& favoriteChips() const { return _favoriteChips; }
  const std::vector<OgpPromptHistoryChip*>& recentChips() const { return _recentChips; }
  QLabel* favoritesTitle() const { return _favoritesTitle; }
  QLabel* recentTitle() const { return _recentTitle; }
  QLabel* selectionHint() const { return _selectionHint; }
  QLabel* durationHint() const { return _durationHint; }
  QPushButton* runButton() const { return _run; }
  ProgressRing* runRing() const { return _runRing; }
  QPushButton* cancelButton() const { return _cancel; }

  // Opens the chooser and hands the fitting paths to the controller (the add tile's action).
  QCoro::Task<> pickReferences();
  // Shows the API settings (the header's button).
  QCoro::Task<> openSettings();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* _buildHeader();
  QWidget* _buildBody();
  QWidget* _buildFooter();
  void _syncHeaderAndBanner();
  void _syncSwitches();
  void _rebuildReferences();
  void _rebuildHistory();
  void _syncFooter();
  void _placeRunRing();
  OgpPromptHistoryChip* _chip(const QString& prompt, bool favorite);

  OgpAiInpaintPanelInputs _in;
  bool _hasInputs = false;
  QToolButton* _settings = nullptr;
  QScrollArea* _scroll = nullptr;
  QWidget* _banner = nullptr;
  QLabel* _bannerTitle = nullptr;
  QLabel* _bannerHint = nullptr;
  OgpSegmentedSwitch* _model = nullptr;
  OgpSegmentedSwitch* _size = nullptr;
  QWidget* _qualitySection = nullptr;
  OgpSegmentedSwitch* _quality = nullptr;
  QGridLayout* _referenceGrid = nullptr;
  std::vector<OgpReferenceThumb*> _thumbs;
  OgpReferenceAddTile* _addTile = nullptr;
  AiImagePromptBox* _prompt = nullptr;
  QWidget* _history = nullptr;
  QVBoxLayout* _historyColumn = nullptr;
  QLabel* _favoritesTitle = nullptr;
  QLabel* _recentTitle = nullptr;
  std::vector<OgpPromptHistoryChip*> _favoriteChips;
  std::vector<OgpPromptHistoryChip*> _recentChips;
  std::vector<QWidget*> _historyItems;
  QLabel* _selectionHint = nullptr;
  QLabel* _durationHint = nullptr;
  QPushButton* _run = nullptr;
  ProgressRing* _runRing = nullptr;
  QPushButton* _cancel = nullptr;
};
