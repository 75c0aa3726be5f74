// The face-clustering project card: the shared listed project card with the project's counts and creation
// time, the badge "已分片" on clustered projects, and a cover of person avatars (clustered) or recent photos.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QSizeF>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "app_export.h"
#include "face_cluster/service/fc_card_preview_loader.h"
#include "face_cluster/data/fc_project.h"
#include "page/component/project_card/listed_project_card.h"
#include "page/component/project_card/project_card.h"

class FcProjectController;

enum class FcCardCoverKind { Placeholder, AvatarGrid, PhotoGrid };

// What a card's cover shows: persons for a clustered project, photos otherwise, and the placeholder while
// that material has not arrived (a project with nothing to show never waits) or when there is none.
APP_EXPORT FcCardCoverKind fcCardCoverKind(const Project& project, const FcRecentImages& previewImages,
                                           const std::map<std::int64_t, std::vector<FaceModel>>& coverFaces);

// The avatar cover: up to nine cover files in a 3 × 3 grid over the card's width, missing ones faint.
APP_EXPORT std::unique_ptr<QWidget> buildFcAvatarCover(const FcCoverAvatars& avatars, QSize area);
// The photo cover: up to nine photos decoded 132 pixels wide, each covering its tile.
APP_EXPORT std::unique_ptr<QWidget> buildFcPhotoCover(const std::vector<ImageModel>& photos, QSize area);

class APP_EXPORT FcProjectCardData final : public ListedProjectCardData<Project, FcProjectController> {
 public:
  using ListedProjectCardData::ListedProjectCardData;

  std::unique_ptr<QWidget> buildCover(QSizeF size) const override;
  std::unique_ptr<QWidget> buildDetails(double scale, double width) const override;
  QString badge() const override;
};

using FcProjectCardHooks = ProjectCardHooks<Project>;

// The card of the project at `projectIndex` of the controller's list, for a cell of `cell`.
APP_EXPORT std::unique_ptr<ProjectCard> buildFcProjectCard(FcProjectController& controller, int projectIndex,
                                                           QSizeF cell, FcProjectCardHooks hooks);
