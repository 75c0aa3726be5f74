/*
 * Runs an attempt to show a path and, if it yields false, sends a warning that names a folder.
 */
#include "page/component/common/reveal_or_say.h"

#include <QDir>
#include <QFileInfo>


namespace {

// Parameters are taken by value so that they outlive the await.
QCoro::Task<> showOrSay(QPointer<QWidget> page, RevealSay say, QString path, QString folder, RevealAttempt attempt) {
  auto showing = attempt(path);
  const bool shown = co_await showing;
  // Checked after the await, during which the page may have been deleted.
  if (shown || !page || !say) co_return;
  say({filesLieInText(folder), QString(), InfoBarSeverity::Warning, std::nullopt});
}

}  // namespace

QString filesLieInText(const QString& folder) {
  return QStringLiteral("无法打开文件管理器，文件位于：") + QDir::toNativeSeparators(QDir::cleanPath(folder));
}

QCoro::Task<> revealFileOrSay(QPointer<QWidget> page, RevealSay say, QString path, RevealAttempt reveal) {
  const QString folder = QFileInfo(path).absolutePath();
  return showOrSay(std::move(page), std::move(say), std::move(path), folder, std::move(reveal));
}

QCoro::Task<> openFolderOrSay(QPointer<QWidget> page, RevealSay say, QString folder, RevealAttempt open) {
  // Copied first, because folder is moved from in the call below and the order of argument
  // evaluation is not fixed.
  const QString shown = folder;
  return showOrSay(std::move(page), std::move(say), std::move(folder), shown, std::move(open));
}

RevealSay revealSayOn(std::shared_ptr<ViewUtil> view) {
  // An empty function makes showOrSay end without a warning.
  if (!view) return {};
  return [view = std::move(view)](const InfoBarOptions& bar) { view->showInfoBar(bar); };
}
