/*
 * Binds the shared project repository to the inpaint tool and its two tables, and adds the
 * starting column values of a new project.
 */
#include "inpaint/data/ip_project_repository.h"

IpProjectRepository::IpProjectRepository(AppDatabase& database, std::shared_ptr<AppClock> clock)
    : ToolProjectRepository<IpProject>(database, app_project_tools::kInpaint, "ip_projects", "ip_images",
                                       std::move(clock)) {}

QCoro::Task<std::int64_t> IpProjectRepository::createProject(QString name) {
  // These are the columns of inpaint projects beyond the name; 0 as the selection means no photo
  // is selected.
  auto creating = createWithColumns(std::move(name), {{QStringLiteral("image_count"), 0},
                                                      {QStringLiteral("current_selected_image_id"), 0},
                                                      {QStringLiteral("brush_ratio"), IpProject::kDefaultBrushRatio}});
  co_return co_await creating;
}
