/*
 * Turns the controller's state into plain data for the title bar: what is visible, the filter
 * texts, the status line and the actions on offer. It reads the controller without changing it and
 * keeps nothing between calls, so the bar asks for a new model after a change. The session state
 * alone picks the status and actions once there are photos.
 */
#include "smart_pick/page/detail/sp_title_bar_model.h"

#include <algorithm>

#include "smart_pick/controller/sp_project_detail_controller.h"

namespace {

// Keep this in the enum's numeric order, starting at 0: the title bar casts the drop-down's index
// to the kind and back. Here index 2 is blur.
constexpr SpPhotoFilterKind kFilterKinds[] = {SpPhotoFilterKind::all,          SpPhotoFilterKind::closedEye,
                                              SpPhotoFilterKind::blur,         SpPhotoFilterKind::overexposure,
                                              SpPhotoFilterKind::underexposure, SpPhotoFilterKind::duplicate};

bool unreadableByAnalysis(const SpImage& photo) { return photo.analysisState == SpImageAnalysisState::unreadable; }

}  // namespace

QString spFilterKindLabel(SpPhotoFilterKind kind) {
  switch (kind) {
    case SpPhotoFilterKind::all:
      return QStringLiteral("全部");
    case SpPhotoFilterKind::closedEye:
      return QStringLiteral("闭眼");
    case SpPhotoFilterKind::blur:
      return QStringLiteral("模糊");
    case SpPhotoFilterKind::overexposure:
      return QStringLiteral("过曝");
    case SpPhotoFilterKind::underexposure:
      return QStringLiteral("欠曝");
    case SpPhotoFilterKind::duplicate:
      return QStringLiteral("重复");
  }
  // Reached only by a value outside the enum's named kinds; the label is then empty.
  return {};
}

SpTitleBarModel spTitleBarModel(const SpProjectDetailController& controller) {
  const std::vector<SpImage>& photos = controller.images();
  const auto count = static_cast<std::int64_t>(photos.size());
  SpTitleBarModel model;
  // The defaults stand for an empty project: tools and filter row hidden, no status and no
  // actions.
  if (count == 0) return model;
  const SpPickSessionState state = controller.project().pickSessionState;
  model.showsTools = true;
  model.settingsRefused = state == SpPickSessionState::running;
  model.settingsTooltip = model.settingsRefused ? QStringLiteral("挑图进行中，请先停止挑图后再修改检测设置")
                                                : QStringLiteral("检测设置");
  model.showsFilterRow = spFilterChoosable(state, photos);
  // Filled even while the row is hidden, so the items are ready when it appears.
  for (SpPhotoFilterKind kind : kFilterKinds) {
    model.filterItems << spFilterKindLabel(kind) + QStringLiteral(" (") +
                             QString::number(controller.filterPhotoCount(kind)) + u')';
  }
  switch (state) {
    case SpPickSessionState::notStarted:
      model.status = QString::number(count) + QStringLiteral(" 张照片");
      model.actions = {SpTitleAction::startPick};
      break;
    case SpPickSessionState::running:
      model.status = QStringLiteral("正在分析（%1 / %2）").arg(controller.pickDoneCount()).arg(count);
      // The title bar takes stopPick as the first action as its cue for the progress ring, and as
      // the sole action for leaving the numbers uncoloured.
      model.actions = {SpTitleAction::stopPick};
      break;
    case SpPickSessionState::completed:
      model.status = QStringLiteral("%1 张照片，共 %2 张正常").arg(count).arg(controller.project().normalPhotoCount);
      // Added only when the count is not zero: 12 photos with 9 normal and 1 unreadable read "12
      // 张照片，共 9 张正常，1 张无法读取".
      if (const auto unreadable = std::count_if(photos.begin(), photos.end(), unreadableByAnalysis)) {
        model.status += QStringLiteral("，%1 张无法读取").arg(unreadable);
      }
      model.actions = {SpTitleAction::reanalyze, SpTitleAction::exportPhotos};
      break;
  }
  return model;
}
