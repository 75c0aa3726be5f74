// One tile of the target person list: the person's avatar and, by the list's mode, a delete button (while
// the persons may still be edited), or the matched photo count, the matched person's name line and a click
// that leads to that person (after clustering).
#pragma once

#include <QFrame>

#include <memory>

#include "app_export.h"
#include "face_cluster/data/fc_target_person_models.h"
#include "page/component/face/face_box_avatar_widget.h"

class QLabel;
class QToolButton;

class APP_EXPORT FcTargetPersonTile : public QFrame {
  Q_OBJECT

 public:
  static constexpr double kAvatarSize = 140;
  static constexpr int kMinDecodeWidth = 300;

  struct Mode {
    bool editable = false;   // a delete button in the corner
    bool clustered = false;  // the badge and, below the avatar, the name line or "未匹配"
  };

  // `nameLine` is shown for a clustered, matched person.
  FcTargetPersonTile(const TargetPersonModel& person, Mode mode, std::unique_ptr<QWidget> nameLine,
                     FaceBoxAvatarWidget::DimensionsReader readDimensions = {}, QWidget* parent = nullptr);

  const TargetPersonModel& person() const { return _person; }
  // A click leads to the matched person: clustered and matched.
  bool isClickable() const;
  bool isHovered() const { return _hovered; }
  QToolButton* deleteButton() const { return _delete; }
  QLabel* badge() const { return _badge; }
  QLabel* unmatchedLabel() const { return _unmatched; }
  QWidget* nameLine() const { return _nameLine; }

 Q_SIGNALS:
  void deleteRequested();
  void clicked();

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* _buildAvatarArea(FaceBoxAvatarWidget::DimensionsReader readDimensions);

  TargetPersonModel _person;
  Mode _mode;
  bool _hovered = false;
  QToolButton* _delete = nullptr;
  QLabel* _badge = nullptr;
  QLabel* _unmatched = nullptr;
  QWidget* _nameLine = nullptr;
};
