// The clone stamp overlay wired to the detail controller as the page wires it: its strokes commit through the
// controller, and the controller's stroke list comes back into the overlay on every change.
#include <QTest>
#include <gtest/gtest.h>

#include "ogp_detail_controller_fixture.h"
#include "optimal_group_photo/preview/ogp_clone_stamp_overlay.h"
#include "optimal_group_photo_preview/ogp_preview_test_images.h"
#include "optimal_group_photo_preview/ogp_preview_test_pointer.h"

namespace ogp_import_test {
namespace {

constexpr QRgb kOgpCommitTestBase = qRgb(30, 60, 210);

TEST_F(DetailControllerTest, AnEraserStrokeOfTheOverlayCommitsThroughTheControllerWithoutARenderUntilUndo) {
  const std::vector<std::int64_t> ids = addPhotos(1);
  open();
  OgpCloneStampOverlay overlay;
  overlay.resize(60, 40);
  // The images stay the same objects across updates, as the page keeps its decoded rasters.
  OgpCloneStampOverlayInputs first;
  first.enabled = true;
  first.tool = OgpRetouchTool::eraser;
  first.width = 60;
  first.height = 40;
  first.previewImage = ogpTestSolid(60, 40, qRgb(200, 40, 40));
  first.eraserBaseImage = ogpTestSolid(60, 40, kOgpCommitTestBase);
  first.brushRadiusPx = 5;
  first.brushHardness = 1;
  first.nextStrokeCommitSeq = controller->nextStrokeCommitSeq(ids[0]);
  first.onCommitStroke = [this](OgpRetouchStroke stroke) { return controller->commitCloneStampStroke(std::move(stroke)); };
  const auto withStrokes = [&] {
    OgpCloneStampOverlayInputs inputs = first;
    inputs.retouchStrokes = controller->cloneStampStrokesFor(ids[0]);
    inputs.nextStrokeCommitSeq = controller->nextStrokeCommitSeq(ids[0]);
    return inputs;
  };
  overlay.setInputs(first);
  QObject::connect(controller.get(), &OgpProjectDetailController::changed, &overlay,
                   [&] { overlay.setInputs(withStrokes()); });
  const std::int64_t renders = overlay.committedRenderGeneration();

  ogpTestDrag(overlay, {{10, 20}, {50, 20}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->cloneStampStrokesFor(ids[0]).empty(); }, 10000));
  const std::vector<OgpRetouchStroke> strokes = controller->cloneStampStrokesFor(ids[0]);
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0].kind, kOgpStrokeKindEraser);
  EXPECT_EQ(strokes[0].commitSeq, 1);
  EXPECT_EQ(overlay.inputs().retouchStrokes, strokes);
  EXPECT_EQ(overlay.committedRenderGeneration(), renders) << "the appended stroke needs no render";
  EXPECT_EQ(overlay.committedPicture().pixel(15, 20), kOgpCommitTestBase);

  await(controller->undo());
  EXPECT_TRUE(overlay.inputs().retouchStrokes.empty());
  EXPECT_GT(overlay.committedRenderGeneration(), renders);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay.committedRenderRunning(); }, 10000));
  EXPECT_TRUE(overlay.committedPicture().isNull());
}

}  // namespace
}  // namespace ogp_import_test
