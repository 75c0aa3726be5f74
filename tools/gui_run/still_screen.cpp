#include "still_screen.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <optional>

#include "event_loop_wait.h"
#include "screen_shot.h"

namespace {

using namespace std::chrono_literals;

// How often the window is shot while settling, and how long its pixels must stay the same.
constexpr auto kStillShotEvery = 40ms;
constexpr auto kStillFor = 120ms;

// The nearest widget an animation belongs to, or null when it belongs to none.
const QWidget* animationWidget(const QAbstractAnimation& animation) {
  for (const QObject* owner = animation.parent(); owner != nullptr; owner = owner->parent()) {
    if (const auto* widget = qobject_cast<const QWidget*>(owner)) return widget;
  }
  return nullptr;
}

// Each running animation of the app that moves something a user can see (its widget shown, or no widget).
void forEachShownAnimation(const std::function<void(const QAbstractAnimation&)>& visit) {
  QList<QAbstractAnimation*> animations = qApp->findChildren<QAbstractAnimation*>();
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    if (shown->isVisible()) animations += shown->findChildren<QAbstractAnimation*>();
  }
  for (const QAbstractAnimation* animation : animations) {
    const QWidget* widget = animationWidget(*animation);
    if (animation->state() == QAbstractAnimation::Running && (widget == nullptr || widget->isVisible())) visit(*animation);
  }
}

// A looping animation (a spinner's, a sweeping highlight's) never ends: only one of fixed length is waited for.
bool loopsForever(const QAbstractAnimation& animation) { return animation.loopCount() < 0; }

// Why the screen cannot be still yet; nothing when it can.
std::optional<QString> unsettledReason() {
  for (QWidget* shown : QApplication::topLevelWidgets()) {
    const QWindow* handle = shown->windowHandle();
    if (shown->isVisible() && (handle == nullptr || !handle->isExposed()))
      return QStringLiteral("the window %1 is not on the screen yet").arg(shown->metaObject()->className());
  }
  std::optional<QString> moving;
  forEachShownAnimation([&](const QAbstractAnimation& animation) {
    if (loopsForever(animation) || moving) return;
    const QWidget* widget = animationWidget(animation);
    moving = QStringLiteral("an animation of %1 still runs").arg(widget ? widget->metaObject()->className() : "the app");
  });
  return moving;
}

// The window's shot with what loops forever blanked out, so that a spinner alone is not taken for change.
QImage shotWithoutLoops(QWidget& window) {
  QImage shot = screenShotOf(window);
  QPainter blank(&shot);
  forEachShownAnimation([&](const QAbstractAnimation& animation) {
    const QWidget* widget = animationWidget(animation);
    if (loopsForever(animation) && widget != nullptr) blank.fillRect(frameInShot(window, *widget), Qt::black);
  });
  return shot;
}

}  // namespace

std::expected<void, QString> waitForStillScreen(QWidget& window, std::chrono::milliseconds safety, const QString& what) {
  QImage last;
  QElapsedTimer sinceShot;
  QElapsedTimer unchanged;
  QString reason = QStringLiteral("the window kept changing");
  // The loop is woken each frame, so that a screen with nothing else to do is still shot again.
  QTimer ticker;
  ticker.start(kStillShotEvery);
  const auto still = [&] {
    if (!last.isNull() && std::chrono::milliseconds(sinceShot.elapsed()) < kStillShotEvery) return false;
    if (const auto busy = unsettledReason()) {
      reason = *busy;
      last = QImage();
      return false;
    }
    QImage shot = shotWithoutLoops(window);
    sinceShot.start();
    if (shot == last) return std::chrono::milliseconds(unchanged.elapsed()) >= kStillFor;
    last = std::move(shot);
    unchanged.start();
    reason = QStringLiteral("the window kept changing");
    return false;
  };
  const auto settled = waitUntil(still, safety, QStringLiteral("the still screen of %1").arg(what));
  if (!settled) return std::unexpected(QStringLiteral("%1 (%2)").arg(settled.error(), reason));
  return {};
}

std::expected<void, QString> waitForSettledWindows(std::chrono::milliseconds safety, const QString& what) {
  QString reason;
  QTimer ticker;
  ticker.start(kStillShotEvery);
  const auto settled = waitUntil(
      [&] {
        reason = unsettledReason().value_or(QString());
        return reason.isEmpty();
      },
      safety, QStringLiteral("the settled windows of %1").arg(what));
  if (!settled) return std::unexpected(QStringLiteral("%1 (%2)").arg(settled.error(), reason));
  return {};
}
