// The project card's information strip as the window shows it: over an opaque ground the card's kept picture
// holds the strip, so a repaint of the card paints none of the strip's widgets yet shows their texts, and
// the picture follows the widgets when one of them hides or shows and when the card is hovered; over a
// translucent look the strip's widgets paint themselves, as before.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "page/component/common/container_with_more.h"
#include "page/component/project_card/card_text_label.h"
#include "page/component/project_card/project_card.h"
#include "support/active_test_window.h"
#include "support/pump_until.h"

namespace {

const QColor kGround(0x10, 0x10, 0x12);

// A card with a name, a details line and a label at the strip's end, over a plain cover.
class StripData final : public ProjectCardData {
 public:
  QString name() const override { return QStringLiteral("毕业照 Graduation"); }
  std::unique_ptr<QWidget> buildCover(QSizeF size) const override {
    auto cover = std::make_unique<QWidget>();
    cover->resize(size.toSize());
    return cover;
  }
  std::unique_ptr<QWidget> buildDetails(double /*scale*/, double width) const override {
    auto line = std::make_unique<CardTextLabel>(QStringLiteral("创建于 刚刚"));
    line->setObjectName(QStringLiteral("details"));
    line->setFixedWidth(static_cast<int>(width));
    QPalette light = line->palette();  // faded by the card from the colours it has when built
    light.setColor(QPalette::WindowText, Qt::white);
    line->setPalette(light);
    return line;
  }
  std::unique_ptr<QWidget> buildStripEnd(double /*scale*/) const override {
    auto end = std::make_unique<QLabel>(QStringLiteral("已选片"));
    end->setObjectName(QStringLiteral("stripEnd"));
    return end;
  }
};

// Counts the paint events each watched widget receives.
class PaintCounts final : public QObject {
 public:
  void watch(QWidget* widget) {
    widget->installEventFilter(this);
    counts[widget] = 0;
  }
  std::map<QObject*, int> counts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++counts[watched];
    return false;
  }
};

class ProjectCardStripLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = test_support::showActiveTestWindowOver(kGround, QSize(400, 400));
    ASSERT_NE(window, nullptr);
    QPalette light = window->palette();
    light.setColor(QPalette::WindowText, Qt::white);  // the app's light text on its dark page
    window->setPalette(light);
  }
  void TearDown() override { test_support::closeTestWindow(window); }

  ProjectCard* showCard(std::optional<QColor> cardGround) {
    ProjectCardMetrics metrics;
    metrics.size = QSizeF(220, 260);
    metrics.ground = cardGround;
    card = new ProjectCard(metrics, std::make_shared<StripData>(), ProjectCardActions{}, window.get());
    card->move(20, 20);
    card->show();
    EXPECT_TRUE(test_support::pumpUntil([this] { return card->nameLabel()->isVisible(); }));
    QCoreApplication::processEvents();
    return card;
  }
  QWidget* part(const char* name) const { return card->findChild<QWidget*>(QString::fromLatin1(name)); }
  // The window's picture over `widget`'s place.
  QImage seenOver(const QWidget* widget) const {
    return window->grab(QRect(widget->mapTo(window.get(), QPoint(0, 0)), widget->size()))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  // How far the picture's pixels stand from its top left one: text in it stands out, an empty strip not.
  static int ink(const QImage& seen) {
    const QRgb base = seen.pixel(0, 0);
    int most = 0;
    for (int y = 0; y < seen.height(); ++y) {
      for (int x = 0; x < seen.width(); ++x) {
        const QRgb pixel = seen.pixel(x, y);
        most = std::max({most, std::abs(qRed(pixel) - qRed(base)), std::abs(qGreen(pixel) - qGreen(base)),
                         std::abs(qBlue(pixel) - qBlue(base))});
      }
    }
    return most;
  }
  void hover(bool over) const {
    const QPoint at = over ? card->mapTo(window.get(), card->rect().center()) : QPoint(2, 2);
    QTest::mouseMove(window->windowHandle(), at);
    EXPECT_TRUE(test_support::pumpUntil([this, over] { return card->container()->isHovered() == over; }));
    QCoreApplication::processEvents();
  }

  std::unique_ptr<QWidget> window;
  ProjectCard* card = nullptr;
};

TEST_F(ProjectCardStripLookTest, TheStripIsPaintedFromTheCardsPictureOnlyOverAnOpaqueGround) {
  struct Case {
    const char* name;
    std::optional<QColor> ground;
    bool widgetsPaint;
  };
  const Case cases[] = {
      {"opaque ground: the picture holds the strip", kGround, false},
      {"translucent look: the strip's widgets paint themselves", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delete card;
    showCard(c.ground);
    PaintCounts paints;
    for (QWidget* widget : {static_cast<QWidget*>(card->nameLabel()), part("details"), part("stripEnd")}) {
      ASSERT_NE(widget, nullptr);
      EXPECT_TRUE(widget->isVisible()) << "the strip's widgets stay in place for look-ups and tooltips";
      paints.watch(widget);
    }
    card->repaint();
    for (const auto& [widget, count] : paints.counts) {
      SCOPED_TRACE(widget->objectName().toStdString());
      EXPECT_EQ(count > 0, c.widgetsPaint);
    }
    EXPECT_GT(ink(seenOver(card->nameLabel())), 100) << "the name shows";
    EXPECT_GT(ink(seenOver(part("details"))), 60) << "the details line shows";
    EXPECT_GT(ink(seenOver(part("stripEnd"))), 100) << "the strip's end shows";
  }
}

TEST_F(ProjectCardStripLookTest, TheCardsPictureFollowsTheStripsWidgetsAndTheHover) {
  showCard(kGround);
  hover(false);  // wherever an earlier test left the pointer
  QWidget* end = part("stripEnd");
  ASSERT_NE(end, nullptr);
  const QRect endPlace(end->mapTo(window.get(), QPoint(0, 0)), end->size());
  const auto seenAtEnd = [&] { return window->grab(endPlace).toImage().convertToFormat(QImage::Format_RGB32); };
  ASSERT_GT(ink(seenAtEnd()), 100);

  const int composed = card->looksComposed();
  end->hide();
  ASSERT_TRUE(test_support::pumpUntil([&] { return card->looksComposed() > composed; }));
  EXPECT_LT(ink(seenAtEnd()), 8) << "a hidden widget leaves the strip empty where it stood";
  end->show();
  QCoreApplication::processEvents();
  EXPECT_GT(ink(seenAtEnd()), 100) << "and shows again with it";

  const QRgb before = seenAtEnd().pixel(0, 0);
  hover(true);
  EXPECT_TRUE(card->container()->moreButton()->isVisible()) << "the menu button shows over the hovered card";
  const QImage hovered = seenAtEnd();
  EXPECT_GT(qGray(hovered.pixel(0, 0)), qGray(before)) << "the hovered card's strip is lighter";
  EXPECT_GT(ink(hovered), 100) << "with its texts still shown";
  EXPECT_GT(ink(seenOver(card->nameLabel())), 100);
  hover(false);
  EXPECT_EQ(seenAtEnd().pixel(0, 0), before) << "no hovered look left behind";
}

}  // namespace
