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

#include <cstdint>
#include <functional>

#include "app_export.h"
#include "service/ai_model/missing_model_files.h"

// A tool's projects root folder name and the prefix of its id-based project folders.
struct AppProjectTool {
  const char* rootName;
  const char* idPrefix;  // "" for a tool with name-based folders only
};

namespace app_project_tools {
inline constexpr AppProjectTool kFaceCluster{"projects", "fc_"};
inline constexpr AppProjectTool kGroupPhotoRoster{"gpr_projects", "gpr_"};
inline constexpr AppProjectTool kInpaint{"ip_projects", "ip_"};
inline constexpr AppProjectTool kOptimalGroupPhoto{"ogp_projects", "ogp_"};
inline constexpr AppProjectTool kPortraitMatting{"pm_projects", "pm_"};
inline constexpr AppProjectTool kPortraitRetouch{"pr_projects", "pr_"};
inline constexpr AppProjectTool kPickPhoto{"pp_projects", "pp_"};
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

  // Generic forms of the per-tool members below.
  static QCoro::Task<QString> projectsRoot(AppProjectTool tool);
  static QCoro::Task<QString> projectPathById(AppProjectTool tool, int64_t id);
  static QCoro::Task<QString> projectPathByName(AppProjectTool tool, QString name);
  // The id-based folder if it exists, else the name-based one if it exists, else the id-based path.
  static QCoro::Task<QString> resolveProjectPath(AppProjectTool tool, int64_t id, QString name);
  static QCoro::Task<> ensureProjectsRoot(AppProjectTool tool);
  static QCoro::Task<> deleteProjectDirById(AppProjectTool tool, int64_t id);
  static QCoro::Task<> deleteProjectDirByName(AppProjectTool tool, QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteProjectDirAtPath(AppProjectTool tool, QString path);

  // Face clustering.
  static QCoro::Task<QString> getDefaultProjectsRoot();
  static QCoro::Task<QString> getFcProjectPathById(int64_t id);
  static QCoro::Task<QString> getProjectPath(QString name);
  static QCoro::Task<QString> resolveFcProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensureProjectsRootExists();
  static QCoro::Task<> deleteFcProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deleteFcProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteFcProjectDirAtPathIfExists(QString path);
  static bool isFcProjectIdBasedPath(const QString& path);

  // Group photo roster.
  static QCoro::Task<QString> getDefaultGprProjectsRoot();
  static QCoro::Task<QString> getGprProjectPathById(int64_t id);
  static QCoro::Task<QString> getGprProjectPath(QString name);
  static QCoro::Task<QString> resolveGprProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensureGprProjectsRootExists();
  static QCoro::Task<> deleteGprProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deleteGprProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteGprProjectDirAtPathIfExists(QString path);
  static bool isGprProjectIdBasedPath(const QString& path);
  static QCoro::Task<QString> getGprIdPhotosDir(QString projectDir);

  // Inpaint.
  static QCoro::Task<QString> getDefaultIpProjectsRoot();
  static QCoro::Task<QString> getIpProjectPathById(int64_t id);
  static QCoro::Task<QString> getIpProjectPath(QString name);
  static QCoro::Task<QString> resolveIpProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensureIpProjectsRootExists();
  static QCoro::Task<> deleteIpProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deleteIpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteIpProjectDirAtPathIfExists(QString path);
  static bool isIpProjectIdBasedPath(const QString& path);
  static QString ipProjectEditsDir(const QString& projectDir);
  // Also the working-copy folder of portrait matting and best group photo projects.
  static QString ipProjectCacheDir(const QString& projectDir);
  static QCoro::Task<> ensureIpProjectSubdirs(QString projectDir);

  // Best group photo.
  static QCoro::Task<QString> getDefaultOgpProjectsRoot();
  static QCoro::Task<QString> getOgpProjectPathById(int64_t id);
  static QCoro::Task<QString> getOgpProjectPath(QString name);
  static QCoro::Task<QString> resolveOgpProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensureOgpProjectsRootExists();
  static QCoro::Task<> deleteOgpProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deleteOgpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deleteOgpProjectDirAtPathIfExists(QString path);
  static bool isOgpProjectIdBasedPath(const QString& path);

  // Portrait matting.
  static QCoro::Task<QString> getDefaultPmProjectsRoot();
  static QCoro::Task<QString> getPmProjectPathById(int64_t id);
  static QCoro::Task<QString> getPmProjectPath(QString name);
  static QCoro::Task<QString> resolvePmProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensurePmProjectsRootExists();
  static QCoro::Task<> deletePmProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deletePmProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deletePmProjectDirAtPathIfExists(QString path);
  static bool isPmProjectIdBasedPath(const QString& path);
  static QCoro::Task<> ensurePmProjectSubdirs(QString projectDir);

  // Portrait retouch.
  static QCoro::Task<QString> getDefaultPrProjectsRoot();
  static QCoro::Task<QString> getPrProjectPathById(int64_t id);
  static QCoro::Task<QString> getPrProjectPath(QString name);
  static QCoro::Task<QString> resolvePrProjectPath(int64_t id, QString name);
  static QCoro::Task<> ensurePrProjectsRootExists();
  static QCoro::Task<> deletePrProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deletePrProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<> deletePrProjectDirAtPathIfExists(QString path);
  static bool isPrProjectIdBasedPath(const QString& path);

  // Client photo selection.
  static QCoro::Task<QString> getDefaultPpProjectsRoot();
  static QCoro::Task<QString> getPpProjectPathById(int64_t id);
  static QCoro::Task<QString> getPpProjectPath(QString name);
  static QCoro::Task<QString> resolvePpProjectDataPath(int64_t id, QString name);
  static QCoro::Task<> ensurePpProjectsRootExists();
  static QCoro::Task<> deletePpProjectDataDirByIdIfExists(int64_t id);
  static QCoro::Task<> deletePpProjectDataDirByNameIfExists(QString name, SharedFolderCheck isShared = {});
  static QCoro::Task<QString> getPpProjectWatermarkDir(int64_t id, QString name);
  static QCoro::Task<> ensurePpProjectDataDirs(int64_t id, QString name);
  static QCoro::Task<QString> getPickPresetWatermarkDir(int64_t presetId);

  // Smart pick (name-based folders only).
  static QCoro::Task<QString> getDefaultSpProjectsRoot();
  static QCoro::Task<QString> getSpProjectPath(QString name);
  static QCoro::Task<> ensureSpProjectsRootExists();

  // Model files (app_model_paths.cpp): the installed copy (<resources>/models), the downloaded copy
  // (R/vexilo_ai/model) and the encrypted bundle (<resources>/vxai.bin).
  static QString getInstalledModelsDir();
  static QCoro::Task<QString> getDownloadedModelsDir();
  static QString getVxaiBinPath();
  // The installed copy of a relative model path when it exists, else its downloaded path (unchecked).
  static QCoro::Task<QString> resolveModelFile(QString relativePath);
  // The files of one model folder still to download (URL -> downloaded path): an installed copy counts
  // unless a recorded positive size differs from its length; a downloaded copy counts only when a
  // recorded positive size equals its length.
  static QCoro::Task<MissingModelFiles> checkModelFiles(QStringList urls, QString folderName);

  // The safe folder name of a project name.
  static QString sanitizeProjectDirName(const QString& name);
  // Whether the path's last component is the prefix followed by one or more ASCII digits.
  static bool isIdBasedProjectDir(const QString& path, const QString& prefix);
  // Deletes whatever is at the path (no root check) and creates it empty, with its parents.
  static QCoro::Task<> prepareFreshProjectDirectory(QString path);

 private:
  // Deletes the folder when it lies strictly inside the root; failures are only logged.
  static QCoro::Task<> deleteProjectDirWithinRoot(QString root, QString folder);
};
