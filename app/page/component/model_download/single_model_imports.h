// How a single-model page takes photos in: refused with "请先下载模型后再导入照片" until its models are there,
// dropped items expanded to their .jpg, .jpeg and .png files (a drop holding a folder replaces the photos),
// the picked files, or a picked folder walked under the loading overlay ("目录不存在：" when it is missing),
// and "未找到任何相应的图片文件" (or the page's own text) when nothing is found. The page decides how the found photos join its list.
#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

#include "app_export.h"
#include "utils/drop_import_paths.h"
#include "utils/file_pickers.h"
#include "utils/view_util.h"

class DetachedTasks;
class QWidget;
class SingleModelReadiness;

// How found photos join a page's list.
enum class SingleModelImportKind {
  Replace,       // a folder, dropped or picked: they become the list
  DroppedFiles,  // they join it
  PickedFiles,   // they join it
};

struct SingleModelImportsDeps {
  const SingleModelReadiness& readiness;  // both outlive the imports
  const FilePickers& pickers;
  std::function<void(InfoBarSeverity severity, const QString& title, const QString& text)> notify;
  // The photos found, never empty.
  std::function<void(const QStringList& paths, SingleModelImportKind kind)> accept;
  QString nothingFound;                          // such as SingleModelImports::kNothingFound
  QString typeGroup = QStringLiteral("JPEGs");  // the picker's type group of the menu's "选择照片"
  QString folderLoading;                         // empty: "正在从 <folder> 中加载图片..."
};

class APP_EXPORT SingleModelImports {
 public:
  static constexpr const char* kNothingFound = "未找到任何相应的图片文件";

  explicit SingleModelImports(SingleModelImportsDeps deps);
  // Answers still in flight find the imports gone and hand nothing on.
  ~SingleModelImports();
  SingleModelImports(const SingleModelImports&) = delete;
  SingleModelImports& operator=(const SingleModelImports&) = delete;

  // True, with the warning, while the models are not complete.
  bool refuse() const;
  QCoro::Task<> drop(std::vector<DropItem> items);
  // The file picker for several files of the type group (jpg, jpeg, png).
  QCoro::Task<> pickFiles(QString typeGroup);
  QCoro::Task<> pickFolder();
  // The import box's menu, "选择文件夹" and "选择照片" (the page's type group), at `at` of `box`; `keep` holds
  // the import it starts.
  void showMenu(QWidget* box, QPoint at, std::function<void(QCoro::Task<>)> keep);

 private:
  void found(const QStringList& paths, SingleModelImportKind kind) const;

  SingleModelImportsDeps _deps;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

// Keeps the engine's release of a page's model running after the page (none: it runs on its own).
APP_EXPORT void keepModelRelease(DetachedTasks* endWork, QCoro::Task<QString> release);
