#include "page/component/common/view_util_system.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDebug>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QUrl>
#include <qcoro/qcorodbuspendingcall.h>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcoroprocess.h>
#include <qcoro/qcorosignal.h>

#include "page/component/common/overlay_view_util.h"
#include "service/api/helper_docs_cache.h"

namespace {

// Opens a folder in the desktop's file manager through xdg-open, whose exit status says whether a program
// took it (the toolkit's own opener starts it detached and cannot tell); without xdg-open, the toolkit's.
// A file manager that xdg-open keeps in the foreground holds the answer until it closes: it did open.
QCoro::Task<bool> openInFileManager(QString folderPath) {
  const QString url = QUrl::fromLocalFile(folderPath).toString();
  QProcess opener;
  opener.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  opener.setStandardOutputFile(QProcess::nullDevice());
  const QString program = QStringLiteral("xdg-open");  // no literal inside the awaited call: GCC 12 fails on it
  auto starting = qCoro(opener).start(program, QStringList{url});
  const bool started = co_await starting;
  if (!started) co_return QDesktopServices::openUrl(QUrl(url));
  co_await qCoro(&opener, &QProcess::finished);
  co_return opener.exitStatus() == QProcess::NormalExit && opener.exitCode() == 0;
}

}  // namespace

QCoro::Task<bool> ViewUtilSystem::showFolder(QString folderPath) {
  auto opening = openInFileManager(folderPath);
  if (co_await opening) co_return true;
  qDebug().noquote() << "打开文件夹失败: " + folderPath;
  co_return false;
}

QCoro::Task<> ViewUtilSystem::openFolder(const QString& folderPath) {
  auto showing = showFolder(folderPath);
  co_await showing;
}

QCoro::Task<bool> ViewUtilSystem::revealFile(QString filePath) {
  QDBusMessage showItems = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  showItems << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
  const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(showItems);
  if (reply.type() != QDBusMessage::ErrorMessage) co_return true;
  // No file manager offers selection on this desktop: open the enclosing folder instead.
  auto opening = openInFileManager(QFileInfo(filePath).absolutePath());
  if (co_await opening) co_return true;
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
