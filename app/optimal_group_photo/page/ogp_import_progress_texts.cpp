/*
 * Derives the import dialog's wording from plain values, with no widget or stored state involved.
 * ogpImportRowTexts picks one status for the row's status text and possibly another for its hint,
 * then has ogpRowHint word the latter. ogpHintCounter works on a finished hint, splitting it
 * around its counter and computing the box width from the digits alone.
 */
#include "optimal_group_photo/page/ogp_import_progress_texts.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int kOgpCounterBoxMin = 40;
constexpr int kOgpCounterBoxMax = 88;

double ogpLimitPercent(double value) { return std::max(0.0, std::min(100.0, value)); }

QString ogpRowHint(const OgpImportImageItem& item, OgpImportRowStatus status) {
  const QString label = item.label.trimmed();
  switch (status) {
    case OgpImportRowStatus::queued: return QStringLiteral("排队等待");
    case OgpImportRowStatus::waiting: return QStringLiteral("等待导入");
    case OgpImportRowStatus::failed: return label.isEmpty() ? QStringLiteral("失败") : label;
    case OgpImportRowStatus::finished: return label.isEmpty() ? QStringLiteral("已完成") : label;
    case OgpImportRowStatus::running: return label;
  }
  return label;
}

}  // namespace

QString ogpImportContentTitle(int registered, int finished, int failed) {
  if (registered == 0) return QStringLiteral("正在准备照片…");
  // finished includes the failed ones: 10 registered, 6 finished and 2 failed give 4 imported and
  // 2 failed.
  const QString title = QStringLiteral("共 %1 张照片，已导入 %2 张").arg(registered).arg(finished - failed);
  return failed > 0 ? title + QStringLiteral("，失败 %1 张").arg(failed) : title;
}

QString ogpFormatImportPercent(double value) { return QString::number(ogpLimitPercent(value), 'f', 1) + u'%'; }

OgpImportRowTexts ogpImportRowTexts(const OgpImportImageItem& item) {
  OgpImportRowTexts texts;
  // progress is a fraction, so 0.456 becomes 45.6; values below 0 or above 1 end at 0 or 100.
  texts.percent = ogpLimitPercent(100 * item.progress);
  // An item also counts as queued when only its label says so, even with isQueued unset.
  const bool queued = item.isQueued || item.label.contains(QStringLiteral("排队"));
  const bool waiting = item.progress == 0 && !item.isFinished && !queued;
  // Failure is tested before the end, so an item carrying both flags shows as failed.
  if (item.isFailed) {
    texts.status = OgpImportRowStatus::failed;
    texts.statusText = QStringLiteral("失败");
  } else if (item.isFinished) {
    texts.status = OgpImportRowStatus::finished;
    texts.statusText = QStringLiteral("100%");
  } else if (queued) {
    texts.status = OgpImportRowStatus::queued;
    texts.statusText = QStringLiteral("排队中");
  } else if (waiting) {
    texts.status = OgpImportRowStatus::waiting;
    texts.statusText = QStringLiteral("等待中");
  } else {
    texts.status = OgpImportRowStatus::running;
    texts.statusText = ogpFormatImportPercent(texts.percent);
  }
  // The hint ranks queued and waiting above a failure or an end, as the row is drawn.
  const OgpImportRowStatus hintStatus = queued ? OgpImportRowStatus::queued
                                        : waiting ? OgpImportRowStatus::waiting
                                                  : texts.status;
  // The two can differ: a failed item whose label still contains "排队" has the status "失败" beside
  // the hint "排队等待".
  texts.hint = ogpRowHint(item, hintStatus);
  return texts;
}

std::optional<OgpHintCounter> ogpHintCounter(const QString& hint) {
  // Leading white space belongs to the match, so it ends up in neither the text before nor the
  // counter.
  static const QRegularExpression pattern(QStringLiteral("\\s*(\\d+)/(\\d+)"));
  const QRegularExpressionMatch match = pattern.match(hint);
  if (!match.hasMatch()) return std::nullopt;
  const auto digits = std::max(match.capturedLength(1), match.capturedLength(2));
  // Both numbers are given the longer one's digits, plus one for the slash, at 7 pixels each and 6
  // spare. "3/12" gives (2 * 2 + 1) * 7 + 6 = 41, and "10/12" the same; "3/9" gives 27, raised to
  // 40, and six digits give 97, cut to 88.
  const int width = static_cast<int>((2 * digits + 1) * 7 + 6);
  return OgpHintCounter{hint.left(match.capturedStart(0)), match.captured(1) + u'/' + match.captured(2),
                        hint.mid(match.capturedEnd(0)), std::max(kOgpCounterBoxMin, std::min(kOgpCounterBoxMax, width))};
}
