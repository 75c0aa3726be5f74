// One face in the photo sidebar: its avatar, optionally a small badge over the avatar's lower edge, and the
// person's name line below it. A face that leads to another person shows the click cursor and reports a
// primary click.
#pragma once

#include <QFont>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "data/face/face_model.h"
#include "page/component/face/face_box_avatar_widget.h"

class QLabel;

// A label of the sidebar: pixel size, colour (a style sheet colour) and weight.
APP_EXPORT QLabel* fcSidebarLabel(const QString& text, int pixelSize, const QString& colour, QFont::Weight weight,
                                  QWidget* parent);

struct FcSidebarFaceBadge {
  QString text;
  QRgb background = 0;
};

class APP_EXPORT FcSidebarFaceCell : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kNameGap = 10;
  static constexpr int kMinDecodeWidth = 400;

  // `onTap` empty: the face does not react to clicks.
  FcSidebarFaceCell(FaceModel face, int avatarSize, std::unique_ptr<QWidget> nameLine,
                    FaceBoxAvatarWidget::DimensionsReader readDimensions, std::optional<FcSidebarFaceBadge> badge,
                    std::function<void()> onTap, QWidget* parent = nullptr);

  const FaceModel& face() const { return _face; }
  bool isClickable() const { return static_cast<bool>(_onTap); }
  FaceBoxAvatarWidget* avatar() const { return _avatar; }
  QWidget* nameLine() const { return _nameLine; }
  // Empty without a badge.
  QString badgeText() const;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  FaceModel _face;
  std::function<void()> _onTap;
  FaceBoxAvatarWidget* _avatar = nullptr;
  QWidget* _nameLine = nullptr;
  QLabel* _badge = nullptr;
  bool _pressed = false;
};

// The large faint icon of the sidebar's empty states: a photo, or a stack of photos.
class APP_EXPORT FcSidebarPhotoIcon : public QWidget {
 public:
  static constexpr int kSize = 60;
  explicit FcSidebarPhotoIcon(bool stacked, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _stacked;
};
