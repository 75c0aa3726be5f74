// The embedded-preview view of RAW photos: the loading ring, the faded-in preview, the failed look for a
// missing preview or a path that is not RAW, reloads only for another path or decode width, and answers
// that come after the view moved on or went away.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "page/component/common/fade_in_image_widget.h"
#include "page/component/common/pr_embedded_raw_jpeg_fade_in.h"
#include "page/component/common/progress_ring.h"
#include "support/answer_gate.h"
#include "support/encoded_image.h"

namespace {

using test_support::jpegOf;

class PrEmbeddedRawJpegFadeInTest : public ::testing::Test {
 protected:
  // Stands in for the reading of the RAW file. A request is written down before it waits at the
  // gate, so asked counts held requests too. The path is taken by value, which gives the suspended
  // coroutine its own copy.
  PrEmbeddedRawJpegFadeIn::Extract extractor() {
    return [this](QString path) -> QCoro::Task<QByteArray> {
      asked.push_back(path);
      co_await gate.pass();
      // A path without an entry ends in an exception, which the view has to turn into its failed
      // look.
      if (!previews.contains(path)) throw std::runtime_error("no embedded preview");
      co_return previews.value(path);
    };
  }
  std::unique_ptr<PrEmbeddedRawJpegFadeIn> make(const QString& path, int cacheWidth = 120) {
    return std::make_unique<PrEmbeddedRawJpegFadeIn>(
        PrEmbeddedRawJpegInputs{.path = path, .cacheWidth = cacheWidth, .fit = ImageFit::Cover, .width = 160, .height = 120},
        extractor());
  }
  bool ringShown(const PrEmbeddedRawJpegFadeIn& view) const {
    const auto* ring = view.findChild<ProgressRing*>();
    // The views are never shown in a window, so isVisible() would be false in any case;
    // isVisibleTo() tells whether the ring would appear with its view. A view without a ring
    // counts as not showing one.
    return ring != nullptr && ring->isVisibleTo(&view);
  }

  // Tests that do not close the gate get the answer while the view is being made and can check the
  // final state at once.
  AnswerGate gate;
  // The colours tell whose preview is shown. One extension is in capitals and one in small
  // letters, and both have to be taken as RAW.
  QMap<QString, QByteArray> previews{{QStringLiteral("/shoot/A.NEF"), jpegOf(QSize(240, 160), Qt::red)},
                                     {QStringLiteral("/shoot/B.cr3"), jpegOf(QSize(240, 160), Qt::blue)}};
  std::vector<QString> asked;
};

TEST_F(PrEmbeddedRawJpegFadeInTest, TheRingShowsUntilThePreviewArrivesAndFadesIn) {
  // Closed before the view is made, because its request starts right away and the loading state
  // would otherwise be over.
  gate.close();
  auto view = make(QStringLiteral("/shoot/A.NEF"));
  EXPECT_EQ(view->state(), PrEmbeddedRawJpegFadeIn::State::Loading);
  EXPECT_TRUE(ringShown(*view));
  EXPECT_EQ(view->image(), nullptr);
  EXPECT_EQ(view->size(), QSize(160, 120));
  gate.open();
  ASSERT_EQ(view->state(), PrEmbeddedRawJpegFadeIn::State::Shown);
  EXPECT_FALSE(ringShown(*view));
  ASSERT_NE(view->image(), nullptr);
  // The 240 × 160 picture becomes 120 × 80, which puts (60, 40) at its centre. JPEG is lossy, so
  // the colour is checked against a bound and not for equality.
  EXPECT_EQ(view->image()->image().width(), 120) << "decoded at the decode width";
  EXPECT_EQ(view->image()->image().pixelColor(60, 40).red() > 200, true);
}

TEST_F(PrEmbeddedRawJpegFadeInTest, NoPreviewOrAPathThatIsNotRawShowsTheFailedLook) {
  struct Case {
    const char* name;
    QString path;
    // Zero means the path was turned down by its extension, before the extractor was asked.
    std::size_t asks;
  };
  const std::vector<Case> cases = {
      {"not RAW", QStringLiteral("/shoot/A.jpg"), 0},
      {"no extension", QStringLiteral("/shoot/A"), 0},
      {"RAW without a preview", QStringLiteral("/shoot/C.dng"), 1},
  };
  for (const Case& item : cases) {
    asked.clear();
    auto view = make(item.path);
    EXPECT_EQ(view->state(), PrEmbeddedRawJpegFadeIn::State::Failed) << item.name;
    EXPECT_FALSE(ringShown(*view)) << item.name;
    EXPECT_EQ(asked.size(), item.asks) << item.name;
    view->resize(160, 120);
    const QImage drawn = view->grab().toImage();
    EXPECT_NE(drawn.pixelColor(5, 5).alpha(), 0) << item.name << ": the dim box";
  }
}

TEST_F(PrEmbeddedRawJpegFadeInTest, OnlyAnotherPathOrDecodeWidthLoadsAgain) {
  auto view = make(QStringLiteral("/shoot/A.NEF"));
  ASSERT_EQ(asked.size(), 1u);
  view->setInputs({.path = QStringLiteral("/shoot/A.NEF"), .cacheWidth = 120, .fit = ImageFit::Contain, .width = 200, .height = 100});
  EXPECT_EQ(asked.size(), 1u) << "fit and box only lay out again";
  EXPECT_EQ(view->state(), PrEmbeddedRawJpegFadeIn::State::Shown);
  EXPECT_EQ(view->size(), QSize(200, 100));
  // Only the decode width differs from the call before, and that alone has to bring a second
  // request.
  view->setInputs({.path = QStringLiteral("/shoot/A.NEF"), .cacheWidth = 60, .fit = ImageFit::Contain, .width = 200, .height = 100});
  EXPECT_EQ(asked.size(), 2u);
  ASSERT_NE(view->image(), nullptr);
  EXPECT_EQ(view->image()->image().width(), 60);
}

TEST_F(PrEmbeddedRawJpegFadeInTest, ALateAnswerForAPathNoLongerShownIsDropped) {
  gate.close();
  auto view = make(QStringLiteral("/shoot/A.NEF"));
  view->setInputs({.path = QStringLiteral("/shoot/B.cr3"), .cacheWidth = 120, .fit = ImageFit::Cover, .width = 160, .height = 120});
  // Both requests are waiting: moving on to B does not take A's back, so A's answer does arrive
  // and has to be ignored.
  ASSERT_EQ(gate.heldCount(), 2u);
  gate.open();
  ASSERT_EQ(view->state(), PrEmbeddedRawJpegFadeIn::State::Shown);
  ASSERT_NE(view->image(), nullptr);
  EXPECT_GT(view->image()->image().pixelColor(60, 40).blue(), 200) << "B's preview, not A's that answered first";

  gate.close();
  auto leaving = make(QStringLiteral("/shoot/A.NEF"));
  // Becomes null by itself when the view is destroyed, so it can be asked after the reset without
  // touching the view.
  const QPointer<PrEmbeddedRawJpegFadeIn> gone(leaving.get());
  leaving.reset();
  gate.open();  // the answer finds no view and touches nothing
  EXPECT_TRUE(gone.isNull());
}

}  // namespace
