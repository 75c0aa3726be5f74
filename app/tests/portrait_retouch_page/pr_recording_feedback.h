// The page's feedback as a double: every info bar and overlay recorded as text, with the bars' severities.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "portrait_retouch/page/state/pr_page_feedback.h"

namespace pr_test {

class RecordingFeedback final : public PrPageFeedback {
 public:
  QStringList shown;
  std::vector<InfoBarSeverity> severities;  // one per info bar, in order
  int held = 0;
  void infoBar(InfoBarSeverity severity, const QString& title, const QString& content) override {
    shown << (title.isEmpty() ? content : title + QStringLiteral("|") + content);
    severities.push_back(severity);
  }
  void showLoading(const QString& text) override {
    ++held;
    shown << QStringLiteral("loading ") + text;
  }
  std::function<void(int, int)> showProgress(const QString& text) override {
    ++held;
    shown << QStringLiteral("progress ") + text;
    return [this](int done, int total) { lastProgress = QStringLiteral("%1/%2").arg(done).arg(total); };
  }
  void releaseLoading() override { --held; }
  QString lastProgress;
};

}  // namespace pr_test
