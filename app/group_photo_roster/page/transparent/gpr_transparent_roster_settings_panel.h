// The transparent roster's settings column: sliders for spacing, size, weight, shadow, row labels and the
// margin, the font family field, the two colour rows, the shadow and row-label switches and the row-label
// direction. It shows a style it is given and hands every edit back as a new style; it keeps none itself.
#pragma once

#include <QScrollArea>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"
#include "group_photo_roster/controller/gpr_transparent_roster_style.h"
#include "utils/app_clock.h"

class CustomSlider;
class FlatTripleSwitch;
class GprFontPickerField;
class QCheckBox;
class QLabel;
class QPushButton;

// What an edit changed, so the dialog knows whether the font must load again.
enum class GprRosterStyleEdit { other, fontFamily, fontWeight };

// The sliders in panel order.
enum class GprRosterSlider {
  rowSpacing,
  colSpacing,
  letterSpacing,
  fontSize,
  fontWeight,
  shadowBlur,
  shadowOffsetX,
  shadowOffsetY,
  rowNumberFontWeight,
  rowNumberColSpacing,
  sheetPadding,
};
inline constexpr int kGprRosterSliderCount = 11;

struct GprRosterSettingsShown {
  GprTransparentRosterStyle style;
  QStringList fontFamilies;
  bool loadingFonts = true;
  std::optional<QString> fontError;
};

class APP_EXPORT GprTransparentRosterSettingsPanel : public QScrollArea {
  Q_OBJECT

 public:
  static constexpr int kWidth = 268;

  using OnEdit = std::function<void(GprTransparentRosterStyle next, GprRosterStyleEdit kind)>;
  // `placedFaces`: whether any face has a seat; without, the row-label controls are disabled.
  GprTransparentRosterSettingsPanel(bool placedFaces, OnEdit onEdit, std::shared_ptr<AppClock> clock,
                                    QWidget* parent = nullptr);
  ~GprTransparentRosterSettingsPanel() override;

  void showState(const GprRosterSettingsShown& shown);

  CustomSlider* slider(GprRosterSlider which) const { return _sliders[static_cast<std::size_t>(which)]; }
  GprFontPickerField* fontField() const { return _fontField; }
  QLabel* fontErrorLabel() const { return _fontError; }
  QPushButton* fontColourSwatch() const { return _fontColour; }
  QPushButton* shadowColourSwatch() const { return _shadowColour; }
  QCheckBox* shadowBox() const { return _shadow; }
  QCheckBox* rowNumberBox() const { return _rowNumber; }
  FlatTripleSwitch* directionSwitch() const { return _direction; }

 private:
  CustomSlider* _addSlider(GprRosterSlider which, QWidget* parent);
  QPushButton* _addColourRow(const QString& text, QWidget* parent);
  QCheckBox* _addSwitch(const QString& text, bool GprTransparentRosterStyle::* field, QWidget* parent);
  QCoro::Task<> _pickColour(bool shadow);
  void _edit(GprTransparentRosterStyle next, GprRosterStyleEdit kind = GprRosterStyleEdit::other);

  bool _placed = false;
  OnEdit _onEdit;
  std::shared_ptr<AppClock> _clock;
  GprTransparentRosterStyle _style;
  std::array<CustomSlider*, kGprRosterSliderCount> _sliders{};
  GprFontPickerField* _fontField = nullptr;
  QLabel* _fontError = nullptr;
  QPushButton* _fontColour = nullptr;
  QPushButton* _shadowColour = nullptr;
  QCheckBox* _shadow = nullptr;
  QWidget* _shadowGroup = nullptr;
  QCheckBox* _rowNumber = nullptr;
  QWidget* _rowNumberGroup = nullptr;
  FlatTripleSwitch* _direction = nullptr;
  std::vector<QCoro::Task<>> _picking;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
