#include "user_input.h"

#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "event_loop_wait.h"

QString describeWidget(const QWidget* widget) {
  if (widget == nullptr) return QStringLiteral("nothing");
  const QString name = widget->objectName();
  return QString::fromLatin1(widget->metaObject()->className()) + (name.isEmpty() ? QString() : u' ' + name);
}

std::optional<QString> clickRefusal(QWidget& widget, std::optional<QPoint> at) {
  if (!widget.isVisible()) return QStringLiteral("%1 is not shown").arg(describeWidget(&widget));
  QWidget* under = QApplication::widgetAt(widget.mapToGlobal(at.value_or(widget.rect().center())));
  if (under != &widget && !widget.isAncestorOf(under))
    return QStringLiteral("%1 lies over %2").arg(describeWidget(under), describeWidget(&widget));
  if (under->window()->windowHandle() == nullptr) return QStringLiteral("%1 has no window").arg(describeWidget(&widget));
  return std::nullopt;
}

std::expected<void, QString> clickAsUser(QWidget& widget, std::optional<QPoint> at) {
  // Where the widget is drawn next: a layout still pending (a section just hidden) and the re-centring of
  // its dialog that follows would move it between the press and the release.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  return holdAsUser(widget, [] {}, at);
}

std::expected<void, QString> dragAsUser(QWidget& widget, QPoint from, QPoint to, int steps,
                                        Qt::KeyboardModifiers modifiers) {
  if (auto refused = clickRefusal(widget, from)) return std::unexpected(*refused);
  QWindow* window = QApplication::widgetAt(widget.mapToGlobal(from))->window()->windowHandle();
  const auto inWindow = [&](QPoint point) { return window->mapFromGlobal(widget.mapToGlobal(point)); };
  QTest::mouseMove(window, inWindow(from));
  QTest::mousePress(window, Qt::LeftButton, modifiers, inWindow(from));
  for (int step = 1; step <= steps; ++step) {
    // QTest's moves carry the button it holds pressed.
    QTest::mouseMove(window, inWindow(from + (to - from) * step / steps));
  }
  QTest::mouseRelease(window, Qt::LeftButton, modifiers, inWindow(to));
  return {};
}

namespace {

// How long a field clicked in a window that has just opened may take to receive the keyboard.
constexpr std::chrono::milliseconds kFocusAfterClickWithin{5000};

std::expected<void, QString> holdButton(QWidget& widget, Qt::MouseButton button, const std::function<void()>& whileHeld,
                                        std::optional<QPoint> at) {
  if (auto refused = clickRefusal(widget, at)) return std::unexpected(*refused);
  const QPoint global = widget.mapToGlobal(at.value_or(widget.rect().center()));
  QWindow* window = QApplication::widgetAt(global)->window()->windowHandle();
  const QPoint inWindow = window->mapFromGlobal(global);
  QTest::mouseMove(window, inWindow);
  QTest::mousePress(window, button, {}, inWindow);
  whileHeld();
  QTest::mouseRelease(window, button, {}, inWindow);
  return {};
}

}  // namespace

std::expected<void, QString> holdAsUser(QWidget& widget, const std::function<void()>& whileHeld,
                                        std::optional<QPoint> at) {
  return holdButton(widget, Qt::LeftButton, whileHeld, at);
}

std::expected<void, QString> rightClickAsUser(QWidget& widget, std::optional<QPoint> at) {
  return holdButton(widget, Qt::RightButton, [] {}, at);
}

std::expected<void, QString> clickAsUserWhenFree(QWidget& widget, std::chrono::milliseconds safety,
                                                 std::optional<QPoint> at) {
  const QPointer<QWidget> guarded = &widget;
  const QString what = describeWidget(&widget);
  std::optional<QString> refused;
  // Only watched here: the click itself runs the event loop, so it goes outside the wait.
  const auto free = waitUntil(
      [&] {
        if (guarded) refused = clickRefusal(*guarded, at);
        return guarded && !refused;
      },
      safety, QStringLiteral("%1 free to click").arg(what), [&]() -> std::optional<QString> {
        if (!guarded) return QStringLiteral("%1 went before it was clicked").arg(what);
        return std::nullopt;
      });
  if (!free) return std::unexpected(refused ? QStringLiteral("%1 (%2)").arg(free.error(), *refused) : free.error());
  return clickAsUser(*guarded, at);
}

std::expected<void, QString> wheelAsUser(QWidget& widget, int delta, std::optional<QPoint> at) {
  QWidget* root = widget.window();
  const QPoint point = widget.mapTo(root, at.value_or(widget.rect().center()));
  QWidget* under = root->childAt(point);
  if (under == nullptr) return std::unexpected(QStringLiteral("nothing lies under the pointer over %1").arg(describeWidget(&widget)));
  for (QWidget* receiver = under; receiver != nullptr; receiver = receiver->isWindow() ? nullptr : receiver->parentWidget()) {
    const QPoint there = receiver->mapFrom(root, point);
    QWheelEvent wheel(there, receiver->mapToGlobal(there), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.ignore();
    QCoreApplication::sendEvent(receiver, &wheel);
    if (wheel.isAccepted()) break;
  }
  QCoreApplication::processEvents();
  return {};
}

void pressKeyAsUser(QWidget& inWindow, Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QTest::keyClick(inWindow.window()->windowHandle(), key, modifiers);
}

std::expected<void, QString> typeAsUser(QWidget& field, const QString& text) {
  if (auto clicked = clickAsUser(field); !clicked) return clicked;
  // A window that has just opened takes the keyboard when the desktop activates it, which a loaded machine
  // can hold back for a moment after the click.
  const QString described = describeWidget(&field);
  const QPointer<QWidget> guarded(&field);
  if (!waitUntil([&] { return guarded.isNull() || guarded->hasFocus(); }, kFocusAfterClickWithin, QString()) ||
      guarded.isNull())
    return std::unexpected(QStringLiteral("%1 took no keyboard focus").arg(described));
  QWindow* window = field.window()->windowHandle();
  QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
  // Characters without a key of their own (the names are Chinese) come as the text of an unknown key.
  for (const QChar character : text)
    QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(character), Qt::NoModifier);
  // A list of completions that opened while typing would take the next click for itself: Escape closes it.
  if (QWidget* completions = QApplication::activePopupWidget(); completions != nullptr && completions->windowHandle())
    QTest::keyClick(completions->windowHandle(), Qt::Key_Escape);
  return {};
}

QPoint checkBoxIndicatorCentre(QCheckBox& box) {
  QStyleOptionButton option;
  option.initFrom(&box);
  return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).center();
}

QPoint radioButtonIndicatorCentre(QRadioButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  return button.style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, &button).center();
}
