// The hover preview of a clustered photo: the whole photo on its white card with the faces framed, the
// faces of the shown person (or, among unclassified photos, those of nobody) in the accent colour, the
// others in white. The faces are read after the card is up and drawn when they arrive.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app_export.h"
#include "data/face_cluster/fc_face_model.h"
#include "page/face_cluster/view/fc_photo_hover_preview.h"

class APP_EXPORT FcFaceMarkedPreview : public FcPhotoHoverPreview {
  Q_OBJECT

 public:
  // `photoSize`: the recorded size the face boxes are measured in; none: no marks can be placed.
  // `shownClusterId`: none while the unclassified photos are shown.
  void setFaces(std::vector<FaceModel> faces, std::optional<QSize> photoSize, std::optional<std::int64_t> shownClusterId);
  void clearFaces();
  const std::vector<FaceModel>& faces() const { return _faces; }
  // Whether the face is marked in the accent colour.
  bool isHighlighted(const FaceModel& face) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<FaceModel> _faces;
  std::optional<QSize> _recordedSize;
  std::optional<std::int64_t> _shownClusterId;
};
