/*
 * Resolves the failed receiver to a window and queues the error bar on a zero timer, so it appears
 * on a later pass of the event loop. The window is held weakly throughout, as it may be destroyed
 * in between.
 */
#include "event_fault_notice.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "page/component/common/overlay_view_util.h"
#include "utils/app_overlay_context.h"

namespace {

constexpr int kNoticeSeconds = 5;

// The top-level widget of a widget receiver, or of the widget window a window event went to.
QWidget* windowOf(const QObject* receiver) {
  if (const auto* widget = qobject_cast<const QWidget*>(receiver)) return widget->window();
  // Native window events go to a QWindow, which is no widget, so its owner is found by comparing
  // window handles.
  if (const auto* window = qobject_cast<const QWindow*>(receiver)) {
    for (QWidget* topLevel : QApplication::topLevelWidgets()) {
      if (topLevel->windowHandle() == window) return topLevel;
    }
  }
  return appOverlayContext();
}

}  // namespace

void showEventFaultNotice(const QObject* receiver) {
  const QPointer<QWidget> context = windowOf(receiver);
  if (context.isNull()) return;
  QTimer::singleShot(0, context.data(), [context] {
    if (context.isNull()) return;
    OverlayViewUtil(context.data())
        .showInfoBar({QString::fromUtf8(kEventFaultMessage), QString::fromUtf8(kEventFaultTitle),
                      InfoBarSeverity::Error, kNoticeSeconds});
  });
}
