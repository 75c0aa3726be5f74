// The one-click best group dialog: whether the run picks the base photo or which one it takes, the replace
// settings and whether faces without a donor may be edited. Nothing is remembered between openings.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_image_model.h"
#include "optimal_group_photo/page/dialogs/ogp_one_click_options.h"
#include "page/component/common/content_dialog.h"
#include "page/component/common/custom_slider.h"
#include "utils/app_clock.h"

class OgpBaseImageGrid;
class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class ViewUtil;

struct OgpOneClickDialogInputs {
  std::vector<OgpImageModel> photos;  // in the project's order
  QString projectFolder;
  std::optional<std::int64_t> currentImageId;
  std::optional<std::int64_t> presetBaseId;  // opened from a photo's menu
};

class APP_EXPORT OgpOneClickDialog final : public ContentDialog {
  Q_OBJECT

 public:
  static constexpr int kMaxWidth = 440;
  static constexpr int kMaxHeight = 640;

  // `options` from ogpInitialOneClickOptions of the same photos; `view` shows the locked sliders' hint.
  OgpOneClickDialog(OgpOneClickDialogInputs inputs, OgpOneClickOptions options, ViewUtil& view,
                    std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);

  const OgpOneClickOptions& options() const { return _options; }
  // Called with the run's options when "开始合成" is pressed, just before the dialog closes.
  void setOnStart(std::function<void(OgpAutoBestGroupOptions)> onStart) { _onStart = std::move(onStart); }
  CustomSlider* slider(const QString& caption) const;
  QCheckBox* autoBaseCheck() const { return _autoBase; }
  QCheckBox* identityCheck() const { return _identity; }
  QCheckBox* autoEditCheck() const { return _autoEdit; }
  QLabel* description() const { return _description; }
  QWidget* baseSection() const { return _baseSection; }
  OgpBaseImageGrid* baseGrid() const { return _grid; }
  QScrollArea* panel() const { return _panel; }
  QPushButton* cancelButton() const { return _cancel; }
  QPushButton* startButton() const { return _start; }

 private:
  struct SliderSlot {
    CustomSlider* slider = nullptr;
    double OgpOneClickOptions::*value = nullptr;
    QString label;
    QString help;
    bool lockable = false;  // locked while identity enhancement is on
    bool isRange = false;   // the replace range; the others are 0..1 percentages
  };
  std::unique_ptr<QWidget> _buildBody();
  QWidget* _buildBaseSection(QWidget* parent);
  QCheckBox* _addCheckRow(QWidget* parent, const QString& text, int pixelSize, const QString& help, bool checked,
                          std::function<void(bool)> onToggled);
  void _addSlider(QWidget* parent, SliderSlot slot);
  CustomSliderConfig _configFor(const SliderSlot& slot);
  void _refresh();

  OgpOneClickDialogInputs _inputs;
  OgpOneClickOptions _options;
  ViewUtil& _view;
  std::shared_ptr<AppClock> _clock;
  std::function<void(OgpAutoBestGroupOptions)> _onStart;
  std::vector<SliderSlot> _sliders;
  QLabel* _description = nullptr;
  QScrollArea* _panel = nullptr;
  QCheckBox* _autoBase = nullptr;
  QWidget* _baseSection = nullptr;
  OgpBaseImageGrid* _grid = nullptr;
  QCheckBox* _identity = nullptr;
  QCheckBox* _autoEdit = nullptr;
  QPushButton* _cancel = nullptr;
  QPushButton* _start = nullptr;
};

// Opens the dialog over the window of `context` and completes once it has closed: with the run's options
// after "开始合成", none after "取消", Escape, or when there is no photo (then no dialog opens).
APP_EXPORT QCoro::Task<std::optional<OgpAutoBestGroupOptions>> ogpAskAutoBestOneClickOptions(
    QWidget* context, OgpOneClickDialogInputs inputs, ViewUtil& view, std::shared_ptr<AppClock> clock = systemAppClock());
