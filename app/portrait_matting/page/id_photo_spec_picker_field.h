// The ID-photo specification field of the crop section: the chosen specification's label (or "选择规格" when
// none is selectable) with a chevron; a click opens the picker dialog, whose choice reaches `changed`.
#pragma once

#include <QString>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "portrait_matting/service/id_photo_specs_config.h"

class PmIdPhotoSpecDialog;

class APP_EXPORT IdPhotoSpecPickerField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kHeight = 32;

  explicit IdPhotoSpecPickerField(QWidget* parent = nullptr);

  void setConfig(IdPhotoSpecsConfig config);
  void setSelectedId(QString id);
  // The selected id's specification when it is selectable, else the first selectable one, else none.
  std::optional<IdPhotoSpec> selectedSpec() const;
  QString text() const;
  // The dialog the last click opened while it is open.
  PmIdPhotoSpecDialog* openDialog() const { return _dialog; }

 Q_SIGNALS:
  void changed(const QString& specId);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void openPicker();

  IdPhotoSpecsConfig _config;
  QString _selectedId;
  bool _hovered = false;
  PmIdPhotoSpecDialog* _dialog = nullptr;
};
