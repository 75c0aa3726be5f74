// The ID-photo crop on screen: the crop window of a content laid out at its full size, and the settings
// panel's section with the crop switch and, while it is on, the specification picker.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

#include "app_export.h"
#include "portrait_matting/data/pm_project.h"
#include "portrait_matting/service/id_photo_specs_config.h"

class IdPhotoSpecPickerField;
class QCheckBox;
class QLabel;

// A box of the crop's size showing `child`, laid out at `contentSize`, moved by minus the crop's top-left
// corner: exactly the crop window of the content, unscaled.
APP_EXPORT std::unique_ptr<QWidget> buildIdPhotoCroppedViewport(std::unique_ptr<QWidget> child, const QRectF& crop,
                                                                QSizeF contentSize);

class APP_EXPORT PmIdPhotoCropSection : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kPickerGap = 10;

  // Without a photo or a configuration the switch is dimmed and does not react.
  PmIdPhotoCropSection(std::optional<PmImage> photo, std::optional<IdPhotoSpecsConfig> config,
                       QWidget* parent = nullptr);

  QCheckBox* checkBox() const { return _checkBox; }
  QLabel* label() const { return _label; }
  IdPhotoSpecPickerField* picker() const { return _picker; }  // null while the switch is off

 Q_SIGNALS:
  // The photo with its new crop switch or specification; its save is the page's.
  void photoChanged(const PmImage& photo);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool _reacts() const { return _photo.has_value() && _config.has_value(); }
  void _setEnabled(bool enabled);

  std::optional<PmImage> _photo;
  std::optional<IdPhotoSpecsConfig> _config;
  QCheckBox* _checkBox = nullptr;
  QLabel* _label = nullptr;
  IdPhotoSpecPickerField* _picker = nullptr;
};
