/*
 * Splits the projects by clustering state, then loads recent photos for the unclustered ones and,
 * after that, covers for the clustered ones. Results go to the sink as they arrive.
 */
#include "face_cluster/service/fc_card_preview_loader.h"

#include <utility>

#include "utils/project_cover_loader.h"

// Named, not anonymous: the loading coroutine's frame holds the covers' type (GCC's -Wsubobject-linkage in
// unity batches).
namespace fc_card_preview_detail {

struct ProjectCovers {
  std::vector<FaceModel> faces;
  FcCoverAvatars avatars;
};

// Holds sources by reference across its awaits, so the caller must keep them alive until it ends.
// The faces are passed on as a copy because they are returned too.
QCoro::Task<ProjectCovers> readCovers(const FcCardPreviewSources& sources, Project project) {
  std::vector<FaceModel> faces = co_await sources.coverFaces(project.id);
  auto resolving = sources.coverAvatars(faces, project.path);
  FcCoverAvatars avatars = co_await resolving;
  co_return ProjectCovers{std::move(faces), std::move(avatars)};
}

}  // namespace fc_card_preview_detail

QCoro::Task<> loadFcCardPreviews(std::vector<Project> projects, FcCardPreviewSources sources, FcCardPreviewSink sink) {
  std::vector<std::int64_t> unclustered;
  std::vector<Project> clustered;
  for (const Project& project : projects) {
    if (project.isClustered) {
      clustered.push_back(project);
    } else {
      unclustered.push_back(project.id);
    }
  }

  // These lambdas refer to the coroutine's own parameters, which live in its frame until the
  // awaits below finish.
  std::function<QCoro::Task<>(std::vector<std::int64_t>)> loadSlice =
      [&sources, &sink](std::vector<std::int64_t> ids) -> QCoro::Task<> {
    auto reading = sources.recentImages(ids);
    FcRecentImages images = co_await reading;
    sink.recentImages(ids, std::move(images));
  };
  // With slices of six, eight ids make one query of 6 and one of 2. A failure here ends the pass
  // before any cover is read.
  auto slicing = runInBatches(std::move(unclustered), loadSlice);
  co_await slicing;

  using fc_card_preview_detail::ProjectCovers;
  std::function<QCoro::Task<ProjectCovers>(Project)> loadCovers = [&sources](Project project) {
    return fc_card_preview_detail::readCovers(sources, std::move(project));
  };
  std::function<void(const Project&, ProjectCovers)> deliver = [&sink](const Project& project, ProjectCovers covers) {
    sink.covers(project.id, std::move(covers.faces), std::move(covers.avatars));
  };
  auto grouping = runWithConcurrency(std::move(clustered), loadCovers, deliver);
  co_await grouping;
}
