/*
 * Sets up the shared project list for the inpaint tool: the constructor hands the base its two
 * failure texts, and the controller follows three change notices from onInit until onClose.
 */
#include "inpaint/controller/ip_project_controller.h"

IpProjectController::IpProjectController(IpProjectControllerDeps deps, QObject* parent)
    : RepositoryProjectListController(std::move(deps),
                                      {.coversFailed = QStringLiteral("加载穿帮修复项目封面失败: "),
                                       .refreshFailed = QStringLiteral("刷新穿帮修复项目失败: ")},
                                      parent) {}

IpProjectController::~IpProjectController() = default;

void IpProjectController::onInit() {
  _listenAndLoadList({"ip_project_updated", "ip_images_imported", "ip_images_deleted"});
}

void IpProjectController::onClose() { _stopListening(); }
