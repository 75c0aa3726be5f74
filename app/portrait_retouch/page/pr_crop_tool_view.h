// The crop panel: a working copy of the photo's crop (rectangle, angle, quarter turns, mirrors) edited
// through the aspect presets, typed pixel sizes, turn and mirror buttons and the angle slider. Nothing
// reaches the photo's state until "确认"; the overlay follows through "pr_crop_rect_update".
#pragma once

#include <QWidget>
#include <functional>
#include <memory>

#include "app_export.h"
#include "portrait_retouch/data/pr_adjust_state.h"
#include "portrait_retouch/page/pr_crop_events.h"
#include "portrait_retouch/page/pr_panel_section.h"
#include "utils/app_clock.h"
#include "utils/event_bus.h"

class CustomSlider;
class QComboBox;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

struct PrCropToolCallbacks {
  std::function<void(CropConfirmResult)> onConfirm;
  std::function<void()> onCancel;
};

class APP_EXPORT PrCropToolView : public QWidget {
  Q_OBJECT

 public:
  PrCropToolView(PrAdjustStatePtr state, int imageWidth, int imageHeight, PrCropToolCallbacks callbacks,
                 EventBus& bus, std::shared_ptr<AppClock> clock = systemAppClock(), QWidget* parent = nullptr);
  ~PrCropToolView() override;

  // New inputs: a different state object or another image size starts again from the stored crop.
  void setInputs(PrAdjustStatePtr state, int imageWidth, int imageHeight);
  const PrCropValues& working() const { return _crop; }
  PrCropAspectPreset aspectPreset() const { return _aspectPreset; }
  bool ratioLocked() const { return _ratioLocked; }
  PrSectionHeader* sectionHeader(const QString& key) const;
  CustomSlider* angleSlider() const { return _angleSlider; }

 private:
  PrPixelSize effectiveSize() const;
  void syncFromState();
  void buildCropSection(QVBoxLayout* column);
  void buildRotateSection(QVBoxLayout* column);
  QWidget* buildBottomBar();
  void replaceAngleSlider();
  void refresh();
  void updateTextFields();
  void emitCropUpdate();
  void onAspectPresetChanged(PrCropAspectPreset preset);
  void onSizeSubmitted(bool width);
  void onAngleChanged(double value);
  void applyTransform(const std::function<void(PrCropValues&)>& change);
  void onCropRectUpdate(const QVariant& payload);

  PrAdjustStatePtr _state;
  int _imageWidth;
  int _imageHeight;
  PrCropToolCallbacks _callbacks;
  EventBus& _bus;
  std::shared_ptr<AppClock> _clock;
  PrCropValues _crop;
  PrCropAspectPreset _aspectPreset = PrCropAspectPreset::Original;
  bool _ratioLocked = true;
  PrSectionMap _expandedSections{{QStringLiteral("crop"), true}, {QStringLiteral("rotate"), true}};
  PrSectionHeader* _cropHeader = nullptr;
  PrSectionHeader* _rotateHeader = nullptr;
  QWidget* _cropBody = nullptr;
  QWidget* _rotateBody = nullptr;
  QVBoxLayout* _angleHolder = nullptr;
  QComboBox* _aspect = nullptr;
  QLineEdit* _width = nullptr;
  QLineEdit* _height = nullptr;
  QToolButton* _lock = nullptr;
  CustomSlider* _angleSlider = nullptr;
  QString _angleSliderKey;
  EventSubscription _onCropRectUpdate;
};
