/*
 * Waits for the reveal attempt and falls back to an info bar naming the folder.
 */
#include "optimal_group_photo/page/actions/ogp_reveal_file.h"

#include <QDir>
#include <QFileInfo>

#include "utils/view_util.h"

QString ogpRevealFailedText(const QString& path) {
  return QStringLiteral("无法打开文件管理器，文件位于：") + QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QCoro::Task<> ogpRevealFileOrSay(QPointer<QWidget> page, std::shared_ptr<ViewUtil> view, QString path,
                                 OgpRevealAttempt reveal) {
  auto revealing = reveal(path);
  const bool shown = co_await revealing;
  // Checked after the wait, since the page can close meanwhile; the shared pointer keeps the view
  // alive until then.
  if (shown || !page || !view) co_return;
  view->showInfoBar({ogpRevealFailedText(path), QString(), InfoBarSeverity::Warning, std::nullopt});
}
