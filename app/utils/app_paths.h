// Where the app keeps things on disk under the documents root R (see app_documents_path.h):
//   R/vexilo_ai/db                       the database ("vexilo_ai.db") and its "backups"
//   R/vexilo_ai/model                    downloaded model files
//   R/vexilo_ai/<tool projects root>     one folder per project: "<prefix><id>", or the safe form of the
//                                        project name for older projects and every smart-pick project
//   R/vexilo_ai/pp_pick_preset_watermark/<preset id>
// AppPaths holds no state. Operations that need R are asynchronous and throw AppFileSystemException when R
// cannot be found. The delete operations never leave the tool's projects root and never fail.
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <array>
#include <cstdint>
#include <functional>

#include "app_export.h"

// Subfolders of a project folder.
namespace app_project_subdirs {
inline constexpr const char* kIdPhotos = "id_photos";
inline constexpr const char* kEdits = "edits";
// The working copies of inpaint, portrait matting and best group photo projects.
inline constexpr const char* kCache = "cache";
inline constexpr const char* kWatermark = "watermark";
}  // namespace app_project_subdirs

// A tool's projects root folder name, the prefix of its id-based project folders, and the subfolders that
// ensureProjectDirs() makes in each of its project folders.
struct AppProjectTool {
  const char* rootName;
  const char* idPrefix;  // "" for a tool with name-based folders only
  std::array<const char*, 2> subdirs{};  // unused entries are null
};

namespace app_project_tools {
inline constexpr AppProjectTool kFaceCluster{"projects", "fc_"};
inline constexpr AppProjectTool kGroupPhotoRoster{"gpr_projects", "gpr_", {app_project_subdirs::kIdPhotos}};
inline constexpr AppProjectTool kInpaint{"ip_projects", "ip_", {app_project_subdirs::kEdits, app_project_subdirs::kCache}};
inline constexpr AppProjectTool kOptimalGroupPhoto{"ogp_projects", "ogp_"};
inline constexpr AppProjectTool kPortraitMatting{"pm_projects", "pm_", {app_project_subdirs::kCache}};
inline constexpr AppProjectTool kPortraitRetouch{"pr_projects", "pr_"};
inline constexpr AppProjectTool kPickPhoto{"pp_projects", "pp_", {app_project_subdirs::kWatermark}};
inline constexpr AppProjectTool kSmartPick{"sp_projects", ""};
}  // namespace app_project_tools

class APP_EXPORT AppPaths {
 public:
  // Answers whether a name-based project folder is also another project's folder (two names can have
  // the same safe form); such a folder is kept when its project is deleted. The tools' repositories
  // supply it; without one, the folder is deleted.
  using SharedFolderCheck = std::function<QCoro::Task<bool>(const QString& folder)>;

  AppPaths() = delete;

  // R/vexilo_ai, R/vexilo_ai/db and R/vexilo_ai/db/backups (not created here).
  static QCoro::Task<QString> getAppDataDir();
  static QCoro::Task<QString> getDatabaseDir();
  static QCoro::Task<QString> getDatabaseBackupsDir();

  // A tool's projects root and project folders.
  static QCoro::Task<QString> projectsRoot(AppProjectTool tool);
  static QCoro::Task<QString> projectPathById(AppProjectTool tool, int64_t id);
  static QCoro::Task<QString> projectPathByName(AppProjectTool tool, QString name);
  // The id-based folder if it exists, else the name-based one if it exists, else the id-based path.
  static QCoro::Task<QString> resolveProjectPath(AppProjectTool tool, int64_t id, QString name);
  static QCoro::Task<> ensureProjectsRoot(AppProjectTool tool);
  // Creates the project folder and the tool's subfolders in it.
  static QCoro::Task<> ensureProjectDirs(AppProjectTool tool, QString projectDir);
  // A subfolder of a project folder (see app_project_subdirs).
  static QString projectSubdir(const QString& projectDir, const char* subdir);
  static QCoro::Task<> deleteProjectDirById(AppProjectTool tool, int64_t id);
  static QCoro::Task<> deleteProjectDirByName(AppProjectTool tool, QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteProjectDirAtPath(AppProjectTool tool, QString path);
  // Whether the path is one of the tool's id-based project folders; never for a tool without id-based ones.
  static bool isIdBasedProjectDir(AppProjectTool tool, const QString& path);

  // R/vexilo_ai/pp_pick_preset_watermark/<preset id>: the watermark files of a client selection preset.
  static QCoro::Task<QString> getPickPresetWatermarkDir(int64_t presetId);

  // Model files (app_model_paths.cpp): the installed copy (<resources>/models), the downloaded copy
  // (R/vexilo_ai/model) and the encrypted bundle (<resources>/vxai.bin).
  static QString getInstalledModelsDir();
  static QCoro::Task<QString> getDownloadedModelsDir();
  static QString getVxaiBinPath();
  // The installed copy of a relative model path when it exists, else its downloaded path (unchecked).
  static QCoro::Task<QString> resolveModelFile(QString relativePath);

  // The safe folder name of a project name.
  static QString sanitizeProjectDirName(const QString& name);
  // Whether the path's last component is the prefix followed by one or more ASCII digits.
  static bool isIdBasedProjectDir(const QString& path, const QString& prefix);
  // Deletes whatever is at the path (no root check) and creates it empty, with its parents.
  static QCoro::Task<> prepareFreshProjectDirectory(QString path);

 private:
  // Deletes the folder when it lies strictly inside the root, both with their links resolved; failures are
  // only logged.
  static QCoro::Task<> deleteProjectDirWithinRoot(QString root, QString folder);
};
