/*
 * Plans the one-click best photo without changing anything: buildPlan loads the faces of each
 * photo, settles on a base shot, gathers the base faces worth correcting and looks for a donor for
 * each. One score, ogpFaceQualityScore, ranks both the candidate base shots and the donors, so
 * changing its weights shifts both choices. The stages run strictly in sequence, because the base
 * choice needs the largest face count over all photos and the donor search needs the base's id.
 */
#include "optimal_group_photo/service/ogp_auto_best_group_logic.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "optimal_group_photo/data/ogp_cluster_repository.h"
#include "optimal_group_photo/service/ogp_auto_face_expression_edit.h"
#include "optimal_group_photo/service/ogp_face_landmark_geom.h"
#include "optimal_group_photo/service/ogp_face_mark_issue.h"

// Reports never go back; outside the anonymous namespace because the planning coroutine holds one.
class OgpMonotonicProgress {
 public:
  explicit OgpMonotonicProgress(OgpAutoBestGroupLogic::Progress report) : _report(std::move(report)) {}
  // A fraction below the highest one so far is raised to it, while the new text still goes out:
  // after 0.1, a call with 0.08 reports 0.1. An empty callback is skipped.
  void operator()(double fraction, const QString& text) {
    _last = std::max(_last, fraction);
    if (_report) _report(_last, text);
  }

 private:
  OgpAutoBestGroupLogic::Progress _report;
  double _last = 0;
};

namespace {

constexpr double kOgpMeanScoreEpsilon = 1e-9;

struct OgpBaseCandidate {
  const OgpImageModel* image = nullptr;
  int defects = 0;
  double meanScore = 0;
  std::int64_t area = 0;
};

// A photo with an unknown width or height gets area 0 and so loses the area tie-break to one with
// a known size. Each face counts as at most one defect, however many issues it has.
OgpBaseCandidate ogpDescribeBase(const OgpImageModel& image, const std::vector<OgpFaceModel>& faces) {
  OgpBaseCandidate candidate{&image, 0, 0, image.width.value_or(0) * image.height.value_or(0)};
  double total = 0;
  for (const OgpFaceModel& face : faces) {
    if (ogpPrimaryFaceMarkIssue(face)) ++candidate.defects;
    total += ogpFaceQualityScore(face);
  }
  candidate.meanScore = faces.empty() ? 0 : total / static_cast<double>(faces.size());
  return candidate;
}

// Fewer defects win outright, then the higher mean score, then the larger area, then the smaller
// id. The epsilon keeps rounding noise in the mean from deciding before area is compared.
bool ogpBetterBase(const OgpBaseCandidate& a, const OgpBaseCandidate& kept) {
  if (a.defects != kept.defects) return a.defects < kept.defects;
  if (a.meanScore > kept.meanScore + kOgpMeanScoreEpsilon) return true;
  if (a.meanScore <= kept.meanScore - kOgpMeanScoreEpsilon) return false;
  if (a.area != kept.area) return a.area > kept.area;
  return a.image->id < kept.image->id;
}

// Just the photos showing the full count of faces compete, so a flawless shot with 4 people loses
// to a flawed one with 5. Null means that no list has exactly that size. The returned pointer
// refers into the caller's vector, which must not be resized while it is in use.
const OgpImageModel* ogpChooseBase(const std::vector<OgpImageModel>& images,
                                   const std::map<std::int64_t, std::vector<OgpFaceModel>>& faces, std::size_t most) {
  std::optional<OgpBaseCandidate> best;
  for (const OgpImageModel& image : images) {
    const std::vector<OgpFaceModel>& list = faces.at(image.id);
    if (list.size() != most) continue;
    const OgpBaseCandidate candidate = ogpDescribeBase(image, list);
    if (!best || ogpBetterBase(candidate, *best)) best = candidate;
  }
  return best ? best->image : nullptr;
}

// Faces that call for a replacement count in either mode. With automatic edits allowed, any other
// defect also makes a face a target, provided it has the points an edit needs.
bool ogpIsAutoBestTarget(const OgpFaceModel& face, bool allowAutoEdits) {
  if (ogpFaceNeedsAutoBestReplace(face)) return true;
  return allowAutoEdits && !ogpFaceAllDefectIssues(face).empty() && ogpFaceHasAutoEditLandmarks(face);
}

QCoro::Task<std::optional<OgpFaceModel>> ogpBestDonor(OgpDonorSource& donors, const OgpFaceModel& target,
                                                      std::int64_t baseImageId, std::int64_t projectId) {
  std::vector<OgpFaceModel> candidates;
  if (target.clusterId) {
    auto reading = donors.sameCluster(*target.clusterId, baseImageId, projectId);
    candidates = co_await reading;
  } else {
    auto reading = donors.similar(baseImageId, projectId, target);
    candidates = co_await reading;
  }
  // Unacceptable donors go before scoring, since a high score does not rule out a defect. The
  // empty check must follow, as the maximum of an empty list cannot be dereferenced.
  std::erase_if(candidates, [](const OgpFaceModel& face) { return !ogpDonorAcceptableForAutoBest(face); });
  if (candidates.empty()) co_return std::nullopt;
  // On equal scores the first candidate wins, so the order of the donor source matters: for a face
  // without a cluster that is the most similar one.
  co_return *std::ranges::max_element(candidates, {}, ogpFaceQualityScore);
}

}  // namespace

// The weights rank the criteria: open eyes give 1,000,000, nose position up to 10,000, and
// confidence 100 times its value. A deviation of 0.11 is half of 0.22 and gives 5,000, so with
// open eyes and confidence 0.9 the score is 1,005,090. From 0.22 on, or without usable points, the
// geometry part is 0. Confidence can still outweigh small nose differences, as 100 points equal a
// deviation of 0.0022.
double ogpFaceQualityScore(const OgpFaceModel& face) {
  const double eyes = face.hasClosedEye ? 0 : 1'000'000;
  double geometry = 0;
  if (const auto lm = ogpResolveFaceLm5(face); lm && ogpFaceLm5EyeLine(*lm)) {
    const double d = ogpFaceLm5NoseAlongDev(*lm);
    geometry = (1 - std::max(0.0, std::min(1.0, d / 0.22))) * 10'000;
  }
  return eyes + geometry + face.confidence.value_or(0) * 100;
}

bool ogpDonorAcceptableForAutoBest(const OgpFaceModel& face) {
  return ogpFaceHasReplaceLandmarks(face) && !ogpFaceHasDefectHighlightReplaceIssue(face);
}

QCoro::Task<std::vector<OgpFaceModel>> OgpRepositoryDonorSource::sameCluster(std::int64_t clusterId,
                                                                             std::int64_t baseImageId,
                                                                             std::int64_t projectId) {
  auto reading = _clusters->getReplacementCandidates(clusterId, baseImageId, projectId);
  co_return co_await reading;
}

QCoro::Task<std::vector<OgpFaceModel>> OgpRepositoryDonorSource::similar(std::int64_t baseImageId,
                                                                         std::int64_t projectId, OgpFaceModel face) {
  auto reading = _clusters->getSimilarFaceReplacementCandidates(baseImageId, projectId, std::move(face));
  co_return co_await reading;
}

// The donor source is held by reference across every suspension, so it must live until the task
// ends. The photos are taken by value, which keeps the pointer to the base valid throughout.
QCoro::Task<std::optional<OgpAutoBestGroupPlan>> OgpAutoBestGroupLogic::buildPlan(
    bool allowAutoEdits, OgpDonorSource& donors, FaceLoader loadFaces, std::optional<std::int64_t> preferredBaseImageId,
    Progress onProgress, std::int64_t projectId, std::vector<OgpImageModel> images) {
  if (images.empty()) co_return std::nullopt;
  OgpMonotonicProgress progress(std::move(onProgress));
  progress(0.01, QStringLiteral("准备分析…"));
  std::map<std::int64_t, std::vector<OgpFaceModel>> faces;
  std::size_t most = 0;
  const auto n = images.size();
  for (std::size_t i = 0; i < n; ++i) {
    auto loading = loadFaces(images[i].id);
    faces[images[i].id] = co_await loading;
    most = std::max(most, faces[images[i].id].size());
    progress(static_cast<double>(i + 1) * 0.06 / static_cast<double>(n) + 0.02,
             QStringLiteral("分析照片 %1/%2").arg(i + 1).arg(n));
  }
  if (most == 0) co_return std::nullopt;

  const OgpImageModel* base = nullptr;
  // A preferred photo is used as it is, even if others show more faces; the face count and defect
  // ranking apply just when the choice is automatic.
  if (preferredBaseImageId) {
    const auto found = std::ranges::find(images, *preferredBaseImageId, &OgpImageModel::id);
    if (found == images.end()) co_return std::nullopt;
    base = &*found;
  } else {
    base = ogpChooseBase(images, faces, most);
  }
  progress(0.1, QStringLiteral("已选定底图"));

  OgpAutoBestGroupPlan plan;
  plan.baseImage = *base;
  const std::vector<OgpFaceModel>& baseFaces = faces[base->id];
  const auto m = baseFaces.size();
  std::vector<OgpFaceModel> targets;
  for (std::size_t j = 0; j < m; ++j) {
    progress(static_cast<double>(j + 1) * 0.08 / static_cast<double>(std::max<std::size_t>(m, 1)) + 0.11,
             QStringLiteral("检查底图人脸 %1/%2").arg(j + 1).arg(m));
    if (ogpIsAutoBestTarget(baseFaces[j], allowAutoEdits)) targets.push_back(baseFaces[j]);
  }
  // Counted before the donor search, so it includes targets that end up with neither a donor nor
  // an automatic edit and can exceed the two lists together.
  plan.defectCount = static_cast<int>(targets.size());

  const auto t = targets.size();
  for (std::size_t k = 0; k < t; ++k) {
    // The search covers 0.26 up to below 0.96 and reports before each lookup: with 4 targets the
    // steps are 0.26, 0.435, 0.61 and 0.785.
    progress(static_cast<double>(k) * 0.7 / static_cast<double>(std::max<std::size_t>(t, 1)) + 0.26,
             QStringLiteral("第 %1/%2 处：查找无瑕疵人脸…").arg(k + 1).arg(t));
    const OgpFaceModel& target = targets[k];
    auto searching = ogpBestDonor(donors, target, base->id, projectId);
    const std::optional<OgpFaceModel> donor = co_await searching;
    // A real face from another shot is preferred over an edit, but the target itself also needs
    // replacement points. If neither branch fits, the face stays as it is in the base photo.
    if (donor && ogpFaceHasReplaceLandmarks(target)) {
      plan.pairs.push_back({*donor, target});
    } else if (allowAutoEdits && ogpFaceHasAutoEditLandmarks(target)) {
      plan.autoEditTargets.push_back(target);
    }
  }
  progress(0.98, QStringLiteral("分析完成"));
  co_return plan;
}
