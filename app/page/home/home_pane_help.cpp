/*
 * Starts opening a help document as a coroutine that the caller doesn't wait for; a standard
 * exception ends as a log warning.
 */
#include "page/home/home_pane_help.h"

#include <qcoro/qcorotask.h>

#include <QDebug>
#include <QPointer>
#include <QWidget>
#include <exception>

#include "page/component/common/view_util_system.h"

namespace {

// Arguments are taken by value because the coroutine may outlive the call that started it.
QCoro::Task<> openLogged(QPointer<QWidget> context, CloudServiceContext cloud, QString docId) {
  try {
    auto opening = ViewUtilSystem::openHelperDocById(context, cloud, docId);
    co_await opening;
  } catch (const std::exception& error) {
    qWarning().noquote() << "help document" << docId << "not opened:" << error.what();
  }
}

}  // namespace

void openHomePaneHelpDocument(QWidget* context, CloudServiceContext cloud, QString docId) {
  openLogged(QPointer<QWidget>(context), std::move(cloud), std::move(docId));
}
