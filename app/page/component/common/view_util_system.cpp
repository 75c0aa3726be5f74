#include "page/component/common/view_util_system.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorofuture.h>

#include "page/component/common/overlay_view_util.h"
#include "service/api/helper_docs_cache.h"

namespace {

// Opens a folder in the desktop's file manager; false when nothing could handle it.
bool openInFileManager(const QString& folderPath) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(folderPath));
}

}  // namespace

QCoro::Task<> ViewUtilSystem::openFolder(const QString& folderPath) {
  if (!openInFileManager(folderPath)) qDebug().noquote() << "打开文件夹失败: " + folderPath;
  co_return;
}

QCoro::Task<bool> ViewUtilSystem::revealFile(QString filePath) {
  QDBusMessage showItems = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  showItems << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
  const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(showItems);
  if (reply.type() != QDBusMessage::ErrorMessage) co_return true;
  // No file manager offers selection on this desktop: open the enclosing folder instead.
  if (openInFileManager(QFileInfo(filePath).absolutePath())) co_return true;
  qDebug().noquote() << "打开文件失败: " + filePath;
  co_return false;
}

QCoro::Task<> ViewUtilSystem::openHelperDocById(QWidget* context, const CloudServiceContext& cloud,
                                                const QString& docId) {
  const QPointer<QWidget> page(context);
  co_await HelperDocsCache::instance().ensureLoaded(cloud);  // a failed load reaches the caller
  if (page == nullptr) co_return;
  const std::optional<QString> link = HelperDocsCache::instance().urlFor(docId);
  if (link && !link->isEmpty()) {
    QDesktopServices::openUrl(QUrl(*link));
    co_return;
  }
  OverlayViewUtil(page).showInfoBar(
      InfoBarOptions{QStringLiteral("无法获取链接，请检查网络后重试"), {}, InfoBarSeverity::Warning, {}});
}
