/*
 * Opens a help document by its id; the await sits inside the try block, so a std::exception ends
 * in the log.
 */
#include "page/shell/help_document.h"

#include <QDebug>

#include "page/component/common/view_util_system.h"

QCoro::Task<> openHelpDocument(QPointer<QWidget> context, CloudServiceContext cloud, QString docId) {
  try {
    QCoro::Task<> opening = ViewUtilSystem::openHelperDocById(context, cloud, docId);
    co_await std::move(opening);
  } catch (const std::exception& error) {
    qWarning().noquote() << "[HELP] help documents failed to load:" << error.what();
  }
}
