#include "ogp_shots.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "desktop_drop.h"
#include "event_loop_wait.h"
#include "ogp_group_photos.h"
#include "optimal_group_photo/page/pane/ogp_home_pane.h"
#include "optimal_group_photo/page/pane/ogp_project_pane.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/project_card/project_name_dialog.h"
#include "page/home/app_home_frame.h"
#include "page/home/custom_app_nav_pane.h"
#include "page/home/rail_button.h"

namespace {

constexpr int kPhotos = 5;
constexpr char16_t kProjectName[] = u"毕业合影";

OgpProjectPane* shownPane(QWidget& window) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return nullptr;
  auto* pane = qobject_cast<OgpProjectPane*>(home->navPane()->currentPane());
  return pane != nullptr && pane->isVisible() ? pane : nullptr;
}

ProjectNameDialog* shownNameDialog() {
  for (QWidget* widget : QApplication::allWidgets()) {
    auto* dialog = qobject_cast<ProjectNameDialog*>(widget);
    if (dialog != nullptr && dialog->isOpen() && dialog->isVisible()) return dialog;
  }
  return nullptr;
}

// The rail's best-group entry, then the pane with its list loaded (the create card, or the empty state).
std::expected<OgpProjectPane*, QString> openPane(QWidget& window, std::chrono::milliseconds safety) {
  auto* home = window.findChild<AppHomeFrame*>();
  if (home == nullptr || home->navPane() == nullptr) return std::unexpected(QStringLiteral("no home frame to start from"));
  RailButton* rail = home->navPane()->paneButton(kOgpPaneIndex);
  if (rail == nullptr) return std::unexpected(QStringLiteral("the rail has no best group photo button"));
  rail->click();
  const auto listed = waitUntil(
      [&] {
        const OgpProjectPane* pane = shownPane(window);
        return pane != nullptr && pane->currentBody() != nullptr &&
               (pane->currentBody() == pane->emptyState() ||
                (pane->currentBody() == static_cast<QWidget*>(pane->grid()) && pane->grid()->itemCount() >= 1));
      },
      safety, QStringLiteral("the best group photo pane with its list loaded"));
  if (!listed) return std::unexpected(listed.error());
  return shownPane(window);
}

// The folder dropped on the pane, the prefilled dialog renamed and confirmed.
std::expected<void, QString> createFromDrop(QWidget& window, OgpProjectPane& pane, const QString& folder,
                                            std::chrono::milliseconds safety, const OgpShoot& shoot) {
  if (!dropFolderOn(*pane.dropTarget(), folder)) return std::unexpected(QStringLiteral("the pane refused %1").arg(folder));
  const auto asked = waitUntil([] { return shownNameDialog() != nullptr; }, safety,
                               QStringLiteral("the create dialog after the drop"));
  if (!asked) return asked;
  QPointer<ProjectNameDialog> dialog = shownNameDialog();
  if (dialog->enteredName().isEmpty()) return std::unexpected(QStringLiteral("the drop did not prefill the project name"));
  dialog->nameField()->setText(QString::fromUtf16(kProjectName));
  shoot(QStringLiteral("ogp_create_dialog"), window);
  dialog->confirmButton()->click();
  return waitUntil([&] { return !dialog || !dialog->isOpen(); }, safety, QStringLiteral("the create dialog closing"));
}

}  // namespace

std::expected<void, QString> captureOgpScreens(QWidget& window, const QString& folder,
                                               std::chrono::milliseconds safety, const OgpShoot& shoot) {
  const auto photos = writeOgpGroupPhotos(QDir(folder).filePath(QStringLiteral("合影")), kPhotos);
  if (!photos) return std::unexpected(photos.error());
  const auto pane = openPane(window, safety);
  if (!pane) return std::unexpected(pane.error());
  shoot(QStringLiteral("ogp_pane"), window);
  return createFromDrop(window, **pane, QFileInfo(photos->front()).path(), safety, shoot);
}
