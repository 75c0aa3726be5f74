// What a cell keeps for scrolling: its picture dressed in its face looks as the cell painted layer by layer
// does, for every face; a dressed picture is made once and found again only for the same picture, face and
// size; the lines of text are laid out once, cut to their width, measured over the fonts their glyphs come
// from, and found by their own text.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include "smart_pick/page/grid/sp_cell_faces.h"
#include "smart_pick/page/grid/sp_cell_pictures.h"
#include "smart_pick/page/grid/sp_cell_texts.h"
#include "smart_pick/page/grid/sp_photo_cell_painter.h"

namespace {

// The 10 pixel offset leaves a border of page on each side of the 220 by 220 canvases below.
// Whole-number position and size matter: toSize() gives exactly 200 by 200, and a picture drawn at
// the top left lands on whole pixels without resampling.
constexpr QRectF kCell(10, 10, 200, 200);

// Two flat colours split at a third of the width (133 pixels of 400), so a shifted or differently
// fitted photo changes pixels. The temporary painter ends with its statement, before the image is
// returned.
QImage photoPicture(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(70, 130, 90));
  QPainter(&image).fillRect(QRect(0, 0, size.width() / 3, size.height()), QColor(200, 180, 40));
  return image;
}

// Every call builds a new image, even from an equal source, so a test that needs the same picture
// twice has to keep the result. Giving the page colour makes the picture opaque, with the page in
// its cut corners.
QImage readyPicture(const QImage& source) {
  return spMakeCellPicture(source, {.deviceSize = kCell.size().toSize(),
                                    .ratio = 1,
                                    .wholePhoto = false,
                                    .radius = kSpCellRadius,
                                    .ground = kSpCellGround,
                                    .page = kSpPageGround});
}

// The largest difference of any channel between two pictures of one size.
int largestDifference(const QImage& a, const QImage& b) {
  int largest = 0;
  // The loops run over the size of the first image, so the second must be at least as large. Alpha
  // is not compared.
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      largest = std::max({largest, std::abs(p.red() - q.red()), std::abs(p.green() - q.green()),
                          std::abs(p.blue() - q.blue())});
    }
  }
  return largest;
}

// Counts pixels that differ at all, even by one level in one channel. The thresholds in the tests
// are therefore about how much area changed, not how strongly.
int changedPixels(const QImage& a, const QImage& b) {
  int changed = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return changed;
}

// Analysed and without any mark, so whatever a case shows beyond the plain look comes from its own
// change.
SpImage samplePhoto() {
  SpImage photo;
  photo.id = 1;
  photo.path = QStringLiteral("/shots/DSC_0042.jpg");
  photo.width = 6000;
  photo.height = 4000;
  photo.fileSize = 9 * 1024 * 1024;
  photo.analysisState = SpImageAnalysisState::done;
  return photo;
}

TEST(SpCellFacesTest, ACellFromItsDressedPictureLooksAsTheCellPaintedLayerByLayer) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*change)(SpImage&);
    bool pickRunning;
    bool showInfo;
    bool hovered;
  };
  const auto none = [](SpImage&) {};
  const Case cases[] = {
      {"plain, the information bar on", none, false, true, false},
      {"plain, the bar off", none, false, false, false},
      {"hovered", none, false, true, true},
      {"an issue and its chip", [](SpImage& p) { p.aiBlur = true; }, false, true, false},
      {"two issues, hovered, the bar off", [](SpImage& p) { p.mClosedEye = p.aiDuplicate = true; }, false, false,
       true},
      {"queued while a pick runs", [](SpImage& p) { p.analysisState = SpImageAnalysisState::queued; }, true, true,
       false},
      {"a long name cut to the bar",
       [](SpImage& p) { p.path = QStringLiteral("/shots/a_very_long_file_name_from_the_wedding_day_0042.jpg"); },
       false, true, false},
  };
  const QImage picture = readyPicture(photoPicture({400, 300}));
  // One cache serves all the cases, so a look kept from an earlier case and wrongly returned for a
  // different face shows up as a pixel difference.
  SpCellFaces faces;
  SpCellTexts texts;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh photo for each case keeps the marks of one from carrying over to the next.
    SpImage photo = samplePhoto();
    c.change(photo);
    SpPhotoCellLook look{.photo = &photo,
                         .thumbnail = photoPicture({400, 300}),
                         .picture = &picture,
                         .texts = &texts,
                         .pickRunning = c.pickRunning,
                         .wholePhoto = false,
                         .showInfo = c.showInfo,
                         .hovered = c.hovered};
    // The precondition of the comparison: a dressed picture already holds the glyph, and the words
    // go on top of it. Where the two overlap, the layer order could show and the paths need not
    // match.
    ASSERT_TRUE(spCellWordsClearOfFace(kCell, photo, c.showInfo, texts));
    // The lambda writes to the shared look, so each call sets the dressed picture again; null
    // selects painting layer by layer.
    const auto paint = [&](const QImage* dressed) {
      QImage canvas(220, 220, QImage::Format_RGB32);
      canvas.fill(QColor::fromRgb(kSpPageGround));
      QPainter painter(&canvas);
      look.dressed = dressed;
      paintSpPhotoCell(painter, kCell, look);
      return canvas;
    };
    const QImage layered = paint(nullptr);
    const QImage* dressed = faces.dressed(picture, spCellFace(look), kCell.size());
    ASSERT_NE(dressed, nullptr);
    const QImage fromDressed = paint(dressed);
    // One level of 255 is left for rounding, since the two paths may blend in a different order.
    EXPECT_LE(largestDifference(layered, fromDressed), 1);
    // The two paths would also agree if neither drew anything. This canvas holds the picture alone
    // and rules that out.
    QImage bare(220, 220, QImage::Format_RGB32);
    bare.fill(QColor::fromRgb(kSpPageGround));
    QPainter(&bare).drawImage(kCell.topLeft(), picture);
    EXPECT_GT(changedPixels(bare, fromDressed), 20) << "the face and the words are drawn over the picture";
  }
}

TEST(SpCellFacesTest, ADressedPictureIsFoundAgainOnlyForTheSamePictureFaceAndSize) {
  SpCellFaces faces;
  const QImage picture = readyPicture(photoPicture({400, 300}));
  const SpCellFace face{.issue = false, .hovered = false, .veil = {}, .showInfo = true};
  const QImage* first = faces.dressed(picture, face, kCell.size());
  ASSERT_NE(first, nullptr);
  // A deep copy, so the later pixel comparisons do not depend on what the cache does with its own
  // image.
  const QImage firstPixels = first->copy();
  // The same pointer, not just equal pixels, shows that the kept picture was returned.
  EXPECT_EQ(faces.dressed(picture, face, kCell.size()), first) << "made once, then copied";
  EXPECT_EQ(faces.count(), 1);

  // Each case differs from the first look in one thing only, so a key that ignores that thing
  // returns the first picture and fails.
  struct Case {
    const char* what;
    QImage picture;
    SpCellFace face;
  };
  const Case cases[] = {
      {"marked", picture, {.issue = true, .hovered = false, .veil = {}, .showInfo = true}},
      {"hovered", picture, {.issue = false, .hovered = true, .veil = {}, .showInfo = true}},
      {"veiled", picture, {.issue = false, .hovered = false, .veil = QStringLiteral("排队中"), .showInfo = true}},
      {"another veil", picture, {.issue = false, .hovered = false, .veil = QStringLiteral("挑图中"), .showInfo = true}},
      {"the bar off", picture, {.issue = false, .hovered = false, .veil = {}, .showInfo = false}},
      {"a new picture of the cell", readyPicture(photoPicture({300, 400})), face},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage* made = faces.dressed(c.picture, c.face, kCell.size());
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, first);
    EXPECT_GT(changedPixels(*made, firstPixels), 50) << "the new look is drawn, not the kept one";
  }
  // The pointers are compared only with the first look, so this count is what tells the two veils
  // apart: 1 + 6 = 7 entries, and 6 if both veils shared one.
  EXPECT_EQ(faces.count(), 1 + static_cast<int>(std::size(cases)));
  EXPECT_EQ(faces.dressed(picture, face, kCell.size()), first) << "the first look is still kept";
  EXPECT_EQ(faces.dressed(QImage(), face, kCell.size()), nullptr) << "no picture, nothing to dress";
}

TEST(SpCellTextsTest, ALineIsLaidOutOnceCutToItsWidthAndFoundByItsText) {
  SpCellTexts texts;
  const QString name = QStringLiteral("DSC_0042.jpg");
  const SpCellLine wide = texts.line(SpCellTextStyle::name, name, 500);
  EXPECT_EQ(wide.text.text(), name) << "a line that fits is not cut";
  EXPECT_NEAR(wide.advance, texts.metrics(SpCellTextStyle::name).horizontalAdvance(name), 0.01);
  EXPECT_EQ(texts.keptLines(), 1);
  EXPECT_EQ(texts.line(SpCellTextStyle::name, name, 500).text.text(), name);
  EXPECT_EQ(texts.keptLines(), 1) << "found, not laid out again";

  struct Case {
    const char* what;
    SpCellTextStyle style;
    QString text;
    double width;
    bool cut;
  };
  // Each case changes the text, the width or the style of the first line and must add one entry.
  // The second keeps name and style and only narrows the width from 500 to 30, so the width
  // belongs to the key too.
  for (const Case& c : {
           Case{"a renamed file", SpCellTextStyle::name, QStringLiteral("DSC_0043.jpg"), 500, false},
           Case{"narrower than the name", SpCellTextStyle::name, name, 30, true},
           Case{"in another style", SpCellTextStyle::detail, name, 500, false},
           Case{"a chip, without a limit", SpCellTextStyle::chip, QStringLiteral("模糊"), -1, false},
       }) {
    SCOPED_TRACE(c.what);
    const SpCellLine line = texts.line(c.style, c.text, c.width);
    EXPECT_GT(line.ascent, 0);
    // Glyphs taken from a fallback font can make a line taller than the style's own font, hence a
    // lower bound rather than equality.
    EXPECT_GE(line.height, texts.metrics(c.style).height() - 0.01) << "at least the style's own line";
    EXPECT_GT(line.height, line.ascent);
    if (c.cut) {
      EXPECT_NE(line.text.text(), c.text);
      EXPECT_TRUE(line.text.text().endsWith(QChar(0x2026))) << "an ellipsis ends it";
      EXPECT_LE(line.advance, c.width);
    } else {
      EXPECT_EQ(line.text.text(), c.text);
      EXPECT_NEAR(line.advance, texts.metrics(c.style).horizontalAdvance(c.text), 0.01);
    }
  }
  // The first line and the four cases: 1 + 4 = 5. Asking for metrics adds no line.
  EXPECT_EQ(texts.keptLines(), 5);
}

// A very low masonry tile would bring its words up under the glyph: such a cell is painted layer by layer.
TEST(SpCellFacesTest, WordsReachingTheGlyphKeepTheCellPaintedLayerByLayer) {
  SpCellTexts texts;
  SpImage photo = samplePhoto();
  struct Case {
    const char* what;
    QRectF cell;
    bool marked;
    bool showInfo;
    bool clear;
  };
  // The heights bracket the limit for each set of words: a chip alone fits in 50 but not in 35,
  // while a chip over the bar does not fit even in 70. At a height of 45 the bar alone decides the
  // answer.
  for (const Case& c : {
           Case{"a square cell with the bar and a chip", {0, 0, 200, 200}, true, true, true},
           Case{"a low tile with the bar", {0, 0, 200, 45}, false, true, false},
           Case{"a low tile without the bar", {0, 0, 200, 45}, false, false, true},
           Case{"a low tile with a chip over the bar", {0, 0, 200, 70}, true, true, false},
           Case{"a low tile with a chip alone", {0, 0, 200, 50}, true, false, true},
           Case{"too low even for a chip alone", {0, 0, 200, 35}, true, false, false},
       }) {
    SCOPED_TRACE(c.what);
    // Assigned in both directions because the photo is shared: a marked case must not leave its
    // chip to the next one.
    photo.aiBlur = c.marked;
    EXPECT_EQ(spCellWordsClearOfFace(c.cell, photo, c.showInfo, texts), c.clear);
  }
}

}  // namespace
