// The round avatar of a roster's single photo: which face on which photo it shows (a photo cut from the
// group photo shows its bound face there; another photo its avatar box, else the whole photo; nothing
// otherwise), and the 80-pixel tile area with the 76-pixel circle, the thin light ring while the pointer is
// over it, and the faint placeholder with a person when there is nothing to show.
#pragma once

#include <QWidget>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face/face_model.h"
#include "group_photo_roster/data/gpr_group_face.h"
#include "group_photo_roster/data/gpr_photo_records.h"

class FaceBoxAvatarWidget;

// The face and photo the avatar shows; none for the placeholder.
APP_EXPORT std::optional<FaceModel> gprRosterIdAvatarFace(const GprIdImage& photo,
                                                          const std::vector<GprGroupFace>& groupFaces,
                                                          const std::optional<GprGroupImage>& groupImage);

class APP_EXPORT GprRosterIdAvatar : public QWidget {
 public:
  static constexpr int kSide = 80;
  static constexpr int kAvatarSide = 76;

  explicit GprRosterIdAvatar(std::optional<FaceModel> face, QWidget* parent = nullptr);

  bool hovered() const { return _hovered; }
  FaceBoxAvatarWidget* avatar() const { return _avatar; }  // none: the placeholder

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  FaceBoxAvatarWidget* _avatar = nullptr;
  bool _hovered = false;
};
