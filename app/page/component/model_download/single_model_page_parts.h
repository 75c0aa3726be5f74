// What every single-model page does the same way: it keeps the work it starts while it lives, shows its info
// bars, asks "确定关闭吗？" before a close stops its run, swaps its empty area for a fresh one, takes drops on
// its photo area and puts its controls in a dark side panel.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

#include "app_export.h"
#include "page/component/common/desktop_image_drop_target.h"
#include "page/component/model_download/single_model_empty_area.h"
#include "utils/view_util.h"

class QVBoxLayout;
class QWidget;
class SingleModelImports;

// The page's running work; finished tasks are dropped as new ones come.
class APP_EXPORT SingleModelPageTasks {
 public:
  void keep(QCoro::Task<> task);

 private:
  std::vector<QCoro::Task<>> _tasks;
};

APP_EXPORT void showSingleModelInfoBar(ViewUtil& view, InfoBarSeverity severity, const QString& title,
                                       const QString& text);

// "确定关闭吗？" with the content over the page; true when the user confirms.
APP_EXPORT QCoro::Task<bool> askSingleModelClose(QWidget* page, QString content);

// Hides and drops the old area, builds the new one into the holder's layout. An area that already shows what
// the readiness shows now, for the same download key, stays: the progress panel and the prompt follow the
// download themselves, and building them again on every progress step would flicker and drop a click.
APP_EXPORT void replaceSingleModelEmptyArea(QWidget*& area, QWidget* holder, const SingleModelEmptyAreaParts& parts,
                                            const SingleModelEmptyAreaSpec& spec);

// The photo area as a drop target whose drops go to the imports while `alive` holds.
APP_EXPORT DesktopImageDropTarget* singleModelDropTarget(QWidget* content, SingleModelImports& imports,
                                                         std::shared_ptr<bool> alive,
                                                         DesktopImageDropTarget::TopmostProbe isTopmost,
                                                         QWidget* parent);

// The side panel of the width (named "sidePanel", dark) and its column.
APP_EXPORT QVBoxLayout* singleModelSidePanel(QWidget* parent, int width, QWidget*& panel);
