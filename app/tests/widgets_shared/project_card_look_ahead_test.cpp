// Project cards built ahead of the view, as the wall builds them beyond its visible rows: between frames they
// compose their kept picture while out of view, so the frame that scrolls one into view only copies it, and
// the picture shown is the one a card composed by its own paint shows. A card in view is left to its paint,
// and a card whose project changes out of view composes the new one.
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>
#include <vector>

#include "page/component/common/lazy_project_list_grid.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/project_card.h"
#include "support/active_test_window.h"
#include "support/pump_until.h"

namespace {

const QColor kAheadGround(0x10, 0x10, 0x12);
constexpr int kAheadCards = 40;

// A card with its own name and details line over a plain cover.
class AheadCardData final : public ProjectCardData {
 public:
  explicit AheadCardData(QString name) : _name(std::move(name)) {}
  QString name() const override { return _name; }
  std::unique_ptr<QWidget> buildCover(QSizeF size) const override {
    auto cover = std::make_unique<QWidget>();
    cover->resize(size.toSize());
    return cover;
  }
  std::unique_ptr<QWidget> buildDetails(double /*scale*/, double width) const override {
    auto line = std::make_unique<CardTextLabel>(QStringLiteral("创建于 ") + _name);
    line->setFixedWidth(static_cast<int>(width));
    return line;
  }

 private:
  QString _name;
};

ProjectCardMetrics aheadCardMetrics(QSizeF cell) {
  ProjectCardMetrics metrics;
  metrics.size = cell;
  metrics.ground = kAheadGround;  // opaque: the picture holds the strip
  return metrics;
}

QString aheadCardName(int index) { return QStringLiteral("项目 %1 Project").arg(index); }

class ProjectCardLookAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = test_support::showActiveTestWindowOver(kAheadGround, QSize(960, 640));
    ASSERT_NE(window, nullptr);
    QPalette light = window->palette();
    light.setColor(QPalette::WindowText, Qt::white);
    window->setPalette(light);
    grid = new LazyProjectListGrid(
        kAheadCards, 260,
        [](int index, QSizeF cell) -> std::unique_ptr<QWidget> {
          return std::make_unique<ProjectCard>(aheadCardMetrics(cell), std::make_shared<AheadCardData>(aheadCardName(index)),
                                               ProjectCardActions{});
        },
        window.get());
    grid->setGeometry(0, 0, 700, 640);
    grid->show();
    QTest::mouseMove(window->windowHandle(), QPoint(950, 630));  // over no card: none is hovered
    settle();
  }
  void TearDown() override { test_support::closeTestWindow(window); }

  // Paints what is pending and lets the event loop go idle, as between two frames.
  static void settle() {
    for (int pass = 0; pass < 3; ++pass) QCoreApplication::processEvents();
  }
  ProjectCard* cardAt(int index) const { return qobject_cast<ProjectCard*>(grid->card(index)); }
  QRect placeOf(const QWidget* widget) const {
    return QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size());
  }
  bool inView(const QWidget* widget) const {
    return placeOf(widget).intersects(placeOf(grid->scrollArea()->viewport()));
  }
  QImage seen(const QRect& place) const {
    return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
  }
  // A third of a wheel notch towards the user over the grid (a fine-stepped wheel), given to the widget under
  // the pointer and on to its parents until one takes it, as the window passes a wheel turn on.
  void wheelDown() const {
    const QPoint at = placeOf(grid->scrollArea()->viewport()).center();
    QWidget* under = window->childAt(at);
    ASSERT_NE(under, nullptr);
    for (QWidget* receiver = under; receiver != nullptr;
         receiver = receiver->isWindow() ? nullptr : receiver->parentWidget()) {
      const QPoint there = receiver->mapFrom(window.get(), at);
      QWheelEvent wheel(there, receiver->mapToGlobal(there), QPoint(), QPoint(0, -40), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      wheel.ignore();
      QCoreApplication::sendEvent(receiver, &wheel);
      if (wheel.isAccepted()) return;
    }
    ADD_FAILURE() << "no widget took the wheel";
  }
  // The first card built below the view.
  int firstCardBelowTheView() const {
    const int viewBottom = placeOf(grid->scrollArea()->viewport()).bottom();
    for (const int index : grid->builtIndexes()) {
      if (placeOf(grid->card(index)).top() > viewBottom) return index;
    }
    return -1;
  }
  // Scrolls by wheel until the card is wholly in view, painting each step.
  void wheelIntoView(const QWidget* card) const {
    const QRect view = placeOf(grid->scrollArea()->viewport());
    for (int notch = 0; notch < 40 && !view.contains(placeOf(card)); ++notch) {
      wheelDown();
      settle();
    }
    ASSERT_TRUE(view.contains(placeOf(card)));
  }
  // The same card composed by its own paint: a card of the same project shown in view on its own, beside the
  // grid.
  QImage composedByPaint(const ProjectCard& like, const QString& name) const {
    auto reference = std::make_unique<ProjectCard>(like.metrics(), std::make_shared<AheadCardData>(name),
                                                   ProjectCardActions{}, window.get());
    reference->move(720, 0);
    reference->show();
    settle();
    return seen(placeOf(reference.get()));
  }

  std::unique_ptr<QWidget> window;
  LazyProjectListGrid* grid = nullptr;
};

TEST_F(ProjectCardLookAheadTest, CardsOutOfViewComposeBetweenFramesAndAreOnlyCopiedWhenScrolledIntoView) {
  int ahead = 0;
  for (const int index : grid->builtIndexes()) {
    const ProjectCard* card = cardAt(index);
    ASSERT_NE(card, nullptr);
    SCOPED_TRACE(index);
    EXPECT_GE(card->looksComposed(), 1) << (inView(card) ? "composed by its paint" : "composed ahead, out of view");
    if (!inView(card)) ++ahead;
  }
  ASSERT_GT(ahead, 0) << "the grid builds cards beyond the view";

  const int index = firstCardBelowTheView();
  ASSERT_GE(index, 0);
  ProjectCard* card = cardAt(index);
  const int composed = card->looksComposed();
  wheelIntoView(card);
  ASSERT_EQ(cardAt(index), card) << "still the card built ahead";
  EXPECT_EQ(card->looksComposed(), composed) << "the frames that scrolled it in copied its picture";
  const QImage shown = seen(placeOf(card));
  EXPECT_EQ(shown, composedByPaint(*card, aheadCardName(index))) << "the picture composed ahead is the one a paint composes";
}

TEST_F(ProjectCardLookAheadTest, ACardWhoseProjectChangesOutOfViewComposesTheNewOneAhead) {
  const int index = firstCardBelowTheView();
  ASSERT_GE(index, 0);
  ProjectCard* card = cardAt(index);
  const int composed = card->looksComposed();
  const QString renamed = QStringLiteral("改名后的项目 Renamed");
  card->setContent(std::make_shared<AheadCardData>(renamed), ProjectCardActions{});
  settle();
  EXPECT_EQ(card->looksComposed(), composed + 1) << "composed again while still out of view";
  wheelIntoView(card);
  ASSERT_EQ(cardAt(index), card);
  EXPECT_EQ(card->looksComposed(), composed + 1);
  EXPECT_EQ(seen(placeOf(card)), composedByPaint(*card, renamed)) << "and it shows the new project";
}

}  // namespace
