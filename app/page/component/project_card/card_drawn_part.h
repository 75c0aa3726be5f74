// A part of a project card that the card draws into its kept picture (its information strip, a cover the card
// composes itself): the window's paint passes over the part, so a wall of cards that scrolls copies one picture
// per card instead of painting the part's widgets again, while those widgets stay in place, visible and laid
// out, for look-ups, tooltips and grabs of their own. The part's own widget paints nothing; its widgets are
// built once with their texts, and any later change of their places, sizes, visibility, fonts or colours is
// reported so that the card composes its picture again.
#pragma once

#include <QObject>
#include <functional>

class QPainter;
class QWidget;

// On: the window's paint passes over `widget` and all it holds; the widgets in it still paint when rendered.
// Off: the window paints it again.
void passOverInWindowPaint(QWidget& widget, bool passOver);

class CardDrawnPart final : public QObject {
 public:
  // Passes over `part` from now on and calls `changed` whenever what paint() draws may have changed; owned by
  // `part`. The owner of `changed` destroys the part before itself.
  CardDrawnPart(QWidget& part, std::function<void()> changed);

  // Draws the part's widgets as the window would, each at its place in `host`, an ancestor of the part.
  void paint(QPainter& painter, QWidget& host) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _watch(QObject& object);

  QWidget& _part;
  std::function<void()> _changed;
};
