// The one-click best group photo: picks a base shot, finds its defective faces, and for each either a good
// face of the same person from another shot or an automatic expression edit. Reads only.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app_export.h"
#include "optimal_group_photo/data/ogp_face_model.h"
#include "optimal_group_photo/data/ogp_image_model.h"

class OgpClusterRepository;

struct APP_EXPORT OgpAutoBestPair {
  OgpFaceModel source;
  OgpFaceModel target;
};

struct APP_EXPORT OgpAutoBestGroupPlan {
  OgpImageModel baseImage;
  std::vector<OgpAutoBestPair> pairs;
  std::vector<OgpFaceModel> autoEditTargets;
  int defectCount = 0;  // 0: the base shot needs no fixing
};

// Where donor faces come from; the cluster repository's queries in the app, tables in tests.
class OgpDonorSource {
 public:
  virtual ~OgpDonorSource() = default;
  // The cluster's faces on the project's other photos, by face id.
  virtual QCoro::Task<std::vector<OgpFaceModel>> sameCluster(std::int64_t clusterId, std::int64_t baseImageId,
                                                             std::int64_t projectId) = 0;
  // Faces of the other photos like a face without a cluster, most similar first.
  virtual QCoro::Task<std::vector<OgpFaceModel>> similar(std::int64_t baseImageId, std::int64_t projectId,
                                                         OgpFaceModel face) = 0;
};

// The cluster repository as a donor source.
class APP_EXPORT OgpRepositoryDonorSource : public OgpDonorSource {
 public:
  explicit OgpRepositoryDonorSource(OgpClusterRepository& clusters) : _clusters(&clusters) {}
  QCoro::Task<std::vector<OgpFaceModel>> sameCluster(std::int64_t clusterId, std::int64_t baseImageId,
                                                     std::int64_t projectId) override;
  QCoro::Task<std::vector<OgpFaceModel>> similar(std::int64_t baseImageId, std::int64_t projectId,
                                                 OgpFaceModel face) override;

 private:
  OgpClusterRepository* _clusters;
};

class APP_EXPORT OgpAutoBestGroupLogic {
 public:
  using FaceLoader = std::function<QCoro::Task<std::vector<OgpFaceModel>>(std::int64_t imageId)>;
  using Progress = std::function<void(double fraction, const QString& text)>;

  // None for no photos, no faces, or a preferred base photo that is not among the photos.
  static QCoro::Task<std::optional<OgpAutoBestGroupPlan>> buildPlan(bool allowAutoEdits, OgpDonorSource& donors,
                                                                    FaceLoader loadFaces,
                                                                    std::optional<std::int64_t> preferredBaseImageId,
                                                                    Progress onProgress, std::int64_t projectId,
                                                                    std::vector<OgpImageModel> images);
};

// Open eyes first, then a frontal nose, then the detector's confidence.
APP_EXPORT double ogpFaceQualityScore(const OgpFaceModel& face);
APP_EXPORT bool ogpDonorAcceptableForAutoBest(const OgpFaceModel& face);
