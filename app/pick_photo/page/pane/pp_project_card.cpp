/*
 * Turns one listed project into a card: sizes scaled from the design, a cover, a date line, a
 * phase badge and a menu. buildPpProjectCard joins these by handing PpProjectCardData and the
 * metrics to the shared listed card, with the menu supplied through its leadingMenu hook. The
 * cover reads the controller's loaded images when it is built and falls back to a placeholder.
 */
#include "pick_photo/page/pane/pp_project_card.h"

#include <QFont>
#include <QLabel>

#include "page/component/common/app_style.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/cover_tiles.h"
#include "pick_photo/page/project/pp_pick_phase_badge.h"
#include "utils/date_format_util.h"

namespace {

constexpr double kPlaceholderIconSize = 50;

}  // namespace

// The strip follows the cell's height and the scale its width. A 330 × 333 cell gives a strip of
// 333 * 65 / 222 = 97.5 and a scale of 330 / 220 = 1.5.
ProjectCardMetrics ppProjectCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics = ProjectCardMetrics::fixed();
  metrics.size = cell;
  metrics.infoHeight = cell.height() * kPpCardDesignStrip / kPpCardDesignHeight;
  metrics.scale = cell.width() / kPpCardDesignWidth;
  metrics.ground = QColor::fromRgb(app_style::kPageBackground);  // the home page's ground under the pane
  return metrics;
}

QStringList ppCoverFiles(const std::vector<PpImage>& covers) {
  QStringList files;
  for (const PpImage& image : covers) {
    // An empty retouched path counts as none, so the photo's own path is used.
    files << (image.retouchedPath && !image.retouchedPath->isEmpty() ? *image.retouchedPath : image.path);
  }
  return files;
}

std::unique_ptr<QWidget> PpProjectCardData::buildCover(QSizeF size) const {
  const QSize area = size.toSize();
  QStringList files;
  if (_controller) {
    // Covers not loaded yet (no entry while the project holds photos) and no covers look the same.
    const auto found = _controller->projectImages().find(_project.id);
    if (found != _controller->projectImages().end()) files = ppCoverFiles(found->second);
  }
  if (files.isEmpty()) {
    // The icon keeps its share of the design width: a cover 330 wide gets 50 * 330 / 220 = 75.
    auto placeholder = faintCoverBox(area, kPlaceholderIconSize * area.width() / kPpCardDesignWidth);
    placeholder->setObjectName(QStringLiteral("placeholderCover"));
    return placeholder;
  }
  // The project's full photo count goes along with the few cover files, since the mosaic cannot
  // tell from the files how many photos there are.
  auto mosaic = buildProjectMosaicCover(files, _project.imageCount, area, _coverImages);
  mosaic->setObjectName(QStringLiteral("photoCover"));
  return mosaic;
}

std::unique_ptr<QWidget> PpProjectCardData::buildDetails(double scale, double width) const {
  const QString text = QStringLiteral("创建于 ") + DateFormatUtil::format(_project.createdAt, _now);
  auto label = std::make_unique<CardTextLabel>();
  label->setObjectName(QStringLiteral("createdAt"));
  QFont font = label->font();
  font.setPixelSize(project_card_sizes::px(12 * scale));
  label->setFont(font);
  label->setToolTip(text);
  label->setFixedWidth(static_cast<int>(width));
  // The text is cut with the metrics of the scaled font set above, so it fits the fixed width. The
  // tooltip keeps the uncut text.
  label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, static_cast<int>(width)));
  return label;
}

std::unique_ptr<QWidget> PpProjectCardData::buildStripEnd(double /*scale*/) const {
  auto badge = std::make_unique<PpPickPhaseBadge>(_project.pickPhase);
  badge->setObjectName(QStringLiteral("phaseBadge"));
  return badge;
}

std::vector<ProjectCardMenuAction> ppProjectCardMenu(const PpProject& project, const PpProjectCardHooks& hooks) {
  // Each action holds its own copies of the hook and the project, because it can be pressed after
  // this function's arguments are gone. An empty hook makes the entry do nothing.
  const auto run = [project](const std::function<void(const PpProject&)>& hook) {
    return [hook, project] {
      if (hook) hook(project);
    };
  };
  std::vector<ProjectCardMenuAction> menu{{.text = QStringLiteral("项目设置"), .onPressed = run(hooks.settings)}};
  if (project.pickPhase == pp_pick_phase::kPicked) {
    menu.push_back({.text = QStringLiteral("标记为已完成"), .onPressed = run(hooks.markDone)});
  }
  return menu;
}

std::unique_ptr<ProjectCard> buildPpProjectCard(PpProjectController& controller, int projectIndex, QSizeF cell,
                                                PpProjectCardHooks hooks) {
  // The shared card's hooks are moved out first, then the rest goes into a shared constant that
  // the menu callback keeps. The menu reads only settings and markDone from it, so its emptied
  // card member does not matter. A leadingMenu set by the caller is replaced.
  ProjectCardHooks<PpProject> card = std::move(hooks.card);
  card.leadingMenu = [extra = std::make_shared<const PpProjectCardHooks>(std::move(hooks))](const PpProject& project) {
    return ppProjectCardMenu(project, *extra);
  };
  return buildListedProjectCard<PpProjectCardData>(controller, projectIndex, ppProjectCardMetrics(cell),
                                                   std::move(card));
}
