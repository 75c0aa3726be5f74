// SVG art from outside rendered on every path that draws it, directly: the text handed to librsvg, the
// art's own size, the rasteriser and the export's background. Each sees a template with an internal
// entity, an external entity and nested entities; none of them is expanded or read.
#include <gtest/gtest.h>

#include <functional>

#include "support/entity_svg_texts.h"
#include "jigsaw/data/svg_art_edit.h"
#include "jigsaw/service/jigsaw_svg_image.h"
#include "jigsaw/service/jigsaw_svg_rasterizer.h"

namespace {

using test_support::EntitySvgText;
using test_support::EntitySvgTexts;
using test_support::showsEntitySvgArt;

// The shared texts and the extra one below go through the same checks, and the scoped trace names
// the one that fails.
TEST(JigsawEntitySvg, TheTextForRenderingKeepsNoDeclarationsAndReadsNoFile) {
  EntitySvgTexts texts;
  QList<EntitySvgText> cases = texts.cases();
  // A parser that resolved this entity would put the file's text into the desc element, and the
  // check for "root:" further down looks for that.
  cases.append({QStringLiteral("external entity in the text"),
                QStringLiteral("<!DOCTYPE svg [<!ENTITY p SYSTEM \"file:///etc/passwd\">]>"
                               "<svg xmlns=\"http://www.w3.org/2000/svg\"><desc>&p;</desc></svg>")});
  for (const EntitySvgText& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    const auto safe = svgTextForRendering(c.text);
    ASSERT_TRUE(safe.has_value()) << safe.error().toStdString();
    EXPECT_TRUE(safe->startsWith(QStringLiteral("<svg"))) << safe->toStdString();
    EXPECT_FALSE(safe->contains(QStringLiteral("<!"))) << "no DOCTYPE or declaration is left";
    EXPECT_FALSE(safe->contains(QStringLiteral("777")));
    EXPECT_FALSE(safe->contains(QStringLiteral("root:")));
    // The word twice in a row would show that a nested entity had been replaced by its repeated
    // content.
    EXPECT_FALSE(safe->contains(QStringLiteral("laughslaughs")));
    // Dropping the DOCTYPE shortens the text, while expanding entities would lengthen it.
    EXPECT_LT(safe->size(), c.text.size()) << "nothing expanded";
  }
}

TEST(JigsawEntitySvg, EveryRenderingPathDrawsTheArtAtItsViewBoxWithoutExpandingEntities) {
  struct Path {
    const char* name;
    std::function<QImage(const QString&)> render;
  };
  // Each entry wraps a drawing call with its own signature so that all return an 80 × 80 image for
  // one check. A rasteriser error becomes a null QImage.
  const QList<Path> paths = {
      {"rasteriser", [](const QString& text) { return rasterizeJigsawSvg(text, 80, 80).value_or(QImage()); }},
      {"export background",
       [](const QString& text) {
         // This path draws onto an existing canvas, so the canvas is filled first; a new QImage
         // holds uninitialised pixels.
         QImage canvas(80, 80, QImage::Format_ARGB32_Premultiplied);
         canvas.fill(Qt::white);
         drawJigsawSvgBackground(canvas, text);
         return canvas;
       }},
      {"export image",
       [](const QString& text) {
         JigsawSvgImageInput input;
         input.artText = text;
         input.frame.width = 80;
         input.frame.height = 80;
         return renderJigsawSvgImage(input);
       }},
  };
  EntitySvgTexts texts;
  for (const EntitySvgText& c : texts.cases()) {
    SCOPED_TRACE(c.name.toStdString());
    const auto size = jigsawSvgIntrinsicSize(c.text);
    ASSERT_TRUE(size.has_value()) << size.error().toStdString();
    // The art measures 40 × 40, so the 80 × 80 renderings below draw it at twice its own size.
    EXPECT_EQ(*size, QSizeF(40, 40)) << "the art's own size";
    for (const Path& path : paths) {
      SCOPED_TRACE(path.name);
      EXPECT_TRUE(showsEntitySvgArt(path.render(c.text)));
    }
  }
}

}  // namespace
