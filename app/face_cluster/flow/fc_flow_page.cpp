/*
 * Both helpers end in showNotice, so a page implements a single notice function however the notice
 * was built.
 */
#include "face_cluster/flow/fc_flow_page.h"

void FcFlowPage::notify(InfoBarSeverity severity, const QString& title, const QString& content) {
  InfoBarOptions notice;
  notice.severity = severity;
  notice.title = title;
  notice.content = content;
  showNotice(notice);
}

void FcFlowPage::warn(const QString& content) { notify(InfoBarSeverity::Warning, QStringLiteral("提示"), content); }
