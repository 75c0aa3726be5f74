// The account's 24-pixel avatar at the right of the title bar: a staff login shows the staff member's
// picture (or initials on white for a default picture), an account its avatar, no account a faint disc.
// The pointer entering it is reported so the home frame can open the user menu.
#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "app_export.h"
#include "entity/photog.h"
#include "page/home/title_bar/cloud_image_factory.h"

class APP_EXPORT HomeAvatar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kSize = 24;

  HomeAvatar(const std::optional<Photog>& photog, CloudImageFactory images, QWidget* parent = nullptr);

  // Redraws for another account (or none); the widget itself stays, so what points at it stays put.
  void setPhotog(const std::optional<Photog>& photog);

  // The initials drawn for a staff member's default picture; empty otherwise.
  const QString& initials() const { return _initials; }

 Q_SIGNALS:
  void entered();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CloudImageFactory _images;
  QPointer<QWidget> _image;
  QString _initials;
  bool _faintDisc = false;
  bool _whiteDisc = false;
};
