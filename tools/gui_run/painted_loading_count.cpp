/*
 * Filters the events of the whole application while it lives and keeps the count and elapsed time
 * of the first matching label painted inside a loading overlay.
 */
#include "painted_loading_count.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>

#include "page/component/common/loading_overlay.h"

namespace {

bool insideLoadingOverlay(const QWidget* widget) {
  for (const QWidget* up = widget; up != nullptr; up = up->parentWidget()) {
    if (qobject_cast<const LoadingOverlay*>(up) != nullptr) return true;
  }
  return false;
}

}  // namespace

PaintedLoadingCount::PaintedLoadingCount(const QString& message, int total)
    : _prefix(message + QLatin1Char(' ')), _suffix(QStringLiteral("/%1").arg(total)) {
  _since.start();
  QCoreApplication::instance()->installEventFilter(this);
}

PaintedLoadingCount::~PaintedLoadingCount() { QCoreApplication::instance()->removeEventFilter(this); }

bool PaintedLoadingCount::eventFilter(QObject* watched, QEvent* event) {
  // Each path returns false, so the label still gets its paint; after the first count later events
  // pass unread.
  if (_first || event->type() != QEvent::Paint) return false;
  const auto* label = qobject_cast<const QLabel*>(watched);
  if (label == nullptr || !insideLoadingOverlay(label)) return false;
  const QString text = label->text();
  if (!text.startsWith(_prefix) || !text.endsWith(_suffix)) return false;
  // With a total of 5, "3/5" is left after the prefix and gives 3. Text that is no number gives 0
  // and is passed over.
  const int done = text.mid(_prefix.size()).section(u'/', 0, 0).toInt();
  if (done < 1) return false;
  _first = done;
  _after = std::chrono::milliseconds(_since.elapsed());
  return false;
}
