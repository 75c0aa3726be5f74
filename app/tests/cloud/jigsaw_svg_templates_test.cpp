// The jigsaw's SVG templates as the stand-in serves them: the list read and grouped, each template's file
// fetched and its slots read, and the template whose file is gone.
#include "cloud_stand_in.h"
#include "cloud_test_fixture.h"
#include "jigsaw/data/svg_template_parser.h"
#include "jigsaw/service/jigsaw_svg_fetch.h"
#include "jigsaw/service/svg_template_service.h"

namespace cloud_test {
namespace {

class JigsawSvgTemplatesTest : public CloudTest {
 protected:
  CloudServiceContext _context = standInContext();
};

TEST_F(JigsawSvgTemplatesTest, TheListGroupsByCountAndEveryListedFileParsesOrFailsQuietly) {
  SvgTemplateService service(_context);
  const SvgTemplateGroups groups = runUntilDone(service.list());
  EXPECT_EQ(groups.keys(), (QList<int>{0, 2, 6}));
  ASSERT_EQ(groups.value(2).size(), 2);
  EXPECT_EQ(groups.value(2)[0].title, QStringLiteral("双窗 "));  // trimmed first, then the comma
  EXPECT_EQ(groups.value(0).value(0).id, 0);  // the ill-typed entry keeps its defaults

  struct Expected {
    int count;
    int index;
    qsizetype slots;
  };
  for (const Expected& e : {Expected{2, 0, 2}, Expected{6, 0, 6}}) {
    const SvgTemplate listed = groups.value(e.count)[e.index];
    const auto text = runUntilDone(fetchJigsawSvgText(listed.url));
    ASSERT_TRUE(text.has_value()) << listed.url.toStdString();
    const auto parsed = parseSvgTemplate(*text, listed.photoCount);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(parsed->slots.size(), e.slots) << listed.url.toStdString();
  }
  // The nested groups' transforms place the ellipse at (600 + 0.5·100, 600 + 0.5·160).
  const auto shapes = parseSvgTemplate(*runUntilDone(fetchJigsawSvgText(groups.value(6)[0].url)), 6);
  EXPECT_EQ(shapes->slots[3].bounds, QRectF(650, 680, 500, 400));
  EXPECT_EQ(shapes->width, 1200);

  const auto missing = runUntilDone(fetchJigsawSvgText(groups.value(2)[1].url));
  // The stand-in answers 404 with a JSON body: it is fetched, and it is no SVG.
  EXPECT_TRUE(!missing || !parseSvgTemplate(*missing, 2).has_value() || parseSvgTemplate(*missing, 2)->slots.isEmpty());
}

}  // namespace
}  // namespace cloud_test
