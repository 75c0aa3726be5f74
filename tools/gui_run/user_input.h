// Clicks and typing as a user makes them: the pointer moved over a point of a shown widget, the left button pressed and
// released there, each event handed to the widget's window as the window system hands it over, so that Qt
// delivers it to whatever lies under the pointer (a dialog over the widget takes it, a hidden widget gets none).
#pragma once

#include <QPoint>
#include <Qt>
#include <QString>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

class QCheckBox;
class QRadioButton;
class QWidget;

// A widget's class and object name, for messages; "nothing" for none.
QString describeWidget(const QWidget* widget);

// Why a click at `at` would not reach the widget (not shown, another widget over it); none when it would.
std::optional<QString> clickRefusal(QWidget& widget, std::optional<QPoint> at = std::nullopt);

// `at` in the widget's own coordinates, its centre when none. An error, and no click, when the widget is not
// shown or another widget lies over that point.
std::expected<void, QString> clickAsUser(QWidget& widget, std::optional<QPoint> at = std::nullopt);

// The same, tried again while another widget (a passing info bar, a dialog fading out) lies over the point;
// an error when the widget goes or the safety time-out passes first.
std::expected<void, QString> clickAsUserWhenFree(QWidget& widget, std::chrono::milliseconds safety,
                                                 std::optional<QPoint> at = std::nullopt);

// A drag as a user makes it: the pointer moved to `from` in the widget, the left button pressed there (with
// `modifiers` held), moved in `steps` even steps to `to` and released. `from` == `to` makes it a click. The
// same refusals as a click at `from`.
std::expected<void, QString> dragAsUser(QWidget& widget, QPoint from, QPoint to, int steps,
                                        Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// The left button pressed at `at` of the widget (its centre when none) and held while `whileHeld` runs, then
// released there. The same refusals as a click.
std::expected<void, QString> holdAsUser(QWidget& widget, const std::function<void()>& whileHeld,
                                        std::optional<QPoint> at = std::nullopt);

// A click of the right button, with the same refusals as a left click.
std::expected<void, QString> rightClickAsUser(QWidget& widget, std::optional<QPoint> at = std::nullopt);

// A key pressed and released as the window system hands it to the window of `inWindow`, which gives it to
// the widget with the keyboard focus.
void pressKeyAsUser(QWidget& inWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// A wheel turn of `delta` (120 a notch; negative turns towards the user) at `at` in `widget` (its centre when
// none), as Qt passes one on from the window system: to the widget under the pointer and, while none accepts
// it, to its parents. An error when nothing of the window lies under the pointer there.
std::expected<void, QString> wheelAsUser(QWidget& widget, int delta, std::optional<QPoint> at = std::nullopt);

// Text typed as a user types it: a click into the field, Ctrl+A over what it holds, then each character as a
// key press handed to the field's window; a list of completions it opened is closed with Escape. An error when the click fails or the field takes no keyboard focus.
std::expected<void, QString> typeAsUser(QWidget& field, const QString& text);

// Where a check box takes clicks: its box (one without text takes them nowhere else).
QPoint checkBoxIndicatorCentre(QCheckBox& box);
// Where a radio button takes clicks: its circle.
QPoint radioButtonIndicatorCentre(QRadioButton& button);
