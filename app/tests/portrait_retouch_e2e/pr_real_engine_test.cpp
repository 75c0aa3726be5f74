// The retouch data layers end to end on a real database, real folders and the real engine library with the
// generated retouch contract models: a project with two photos, a state saved to one photo's sidecar and
// read back, a preview session opened and rendered with its values, and the export of the saved state,
// read by an outside decoder.
#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "bridge_client/engine_lib.h"
#include "bridge_client/engine_preview_buffer.h"
#include "bridge_client/engine_retouch_api.h"
#include "bridge_client/engine_system_api.h"
#include "pr_real_engine_fixture.h"
#include "data/app_database.h"
#include "portrait_retouch/data/pr_image_repository.h"
#include "portrait_retouch/data/pr_project_repository.h"
#include "portrait_retouch/data/pr_xmp_util.h"
#include "portrait_retouch/service/pr_retouching_service.h"
#include "python_run.h"
#include "utils/app_documents_path.h"

namespace test_support {
namespace {

// Takes one photo through the whole chain: a drawn JPEG is added to a project, its edits go to the
// sidecar, and the state read back from there, not the one in memory, feeds both the preview and
// the export. A fault in saving or loading would therefore show up in the rendered results too.
// The preview session must be opened before it is updated, and it is keyed by the photo's database
// id, as the sidecar is.
class PrRealEngineTest : public PrRealEngineFixture {
 protected:
  // A 3000 × 2000 grey photo with a skin-coloured disc the contract detector takes for a face.
  QString writePhoto(const QString& name) {
    QImage image(3000, 2000, QImage::Format_RGB888);
    image.fill(QColor(90, 100, 110));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(240, 170, 140));
    painter.drawEllipse(QPointF(1500, 900), 200, 200);
    // Painting has to end before the image is saved, so that the painter has let go of it.
    painter.end();
    const QString path = folder.filePath(name);
    // EXPECT is used because gtest's ASSERT macros need a function returning void, and this one
    // returns the path.
    EXPECT_TRUE(image.save(path, "JPG", 90));
    return path;
  }
};

TEST_F(PrRealEngineTest, AProjectsSavedStateIsPreviewedAndExported) {
  PrProjectRepository projects(*_database);
  PrImageRepository images(*_database);
  const std::int64_t projectId = runUntilDone(projects.createProject(QStringLiteral("人像精修")));
  const PrProject project = *runUntilDone(projects.getProject(projectId));
  const QString first = writePhoto(QStringLiteral("一.jpg"));
  const QString second = writePhoto(QStringLiteral("二.jpg"));
  const std::int64_t firstId = runUntilDone(images.addImage(projectId, first, QFileInfo(first).size()));
  runUntilDone(images.addImage(projectId, second, QFileInfo(second).size()));
  ASSERT_EQ(runUntilDone(images.getProjectImages(projectId)).size(), 2u);

  const PrAdjustStatePtr edited = PrAdjustState::initial()->copyWith({.skinWhiteningDegree = 0.5,
                                                                      .exposure = 0.8,
                                                                      .cropLeft = 0.1,
                                                                      .cropTop = 0.1,
                                                                      .cropRight = 0.9,
                                                                      .cropBottom = 0.9});
  runUntilDone(PrXmpUtil::save(project.path, firstId, edited));
  const PrAdjustStatePtr saved = runUntilDone(PrXmpUtil::load(project.path, firstId));
  EXPECT_EQ(saved->exposure, 0.8);
  EXPECT_EQ(saved->cropRight, 0.9);

  PrEngineClientRetouchCalls calls(engineClient());
  PrRetouchingService service(calls, packAlreadyLoaded);
  // This first picture, taken before the edits are sent, is the baseline for the brightness check.
  const std::optional<QImage> opened =
      decodeRetouchPreviewBuffer(runUntilDone(service.initPreviewSession(firstId, first)));
  const std::optional<QImage> rendered =
      decodeRetouchPreviewBuffer(runUntilDone(service.updatePreview(firstId, PrRetouchParams::fromState(*saved))));
  ASSERT_TRUE(opened && rendered);
  // The long side is brought to 2000, and 2000 × 2 / 3 gives 1333. The crop takes 0.8 of both
  // sides, 2400 × 1600, which has the same shape, so this size would not tell a cropped preview
  // from an uncropped one.
  EXPECT_EQ(rendered->size(), QSize(2000, 1333));
  // The pixel lies in the plain background, far from the disc, so skin edits aimed at the face
  // should not decide the result. The fill has a grey value of about 98, and the margin of 10
  // keeps small encoding differences from passing as brightening.
  EXPECT_GT(qGray(rendered->pixel(50, 50)), qGray(opened->pixel(50, 50)) + 10) << "the saved exposure brightens";

  const QString output = QDir(project.path).filePath(QStringLiteral("成片.jpg"));
  EXPECT_EQ(runUntilDone(service.retouchFromAdjustState(first, output, saved)), output);
  // Pillow's open reads little more than the header; load forces a full decode, so a truncated
  // export fails here.
  const QString size =
      runPython3Snippet(QStringLiteral("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\nim.load()\n"
                                       "print('%d %d' % im.size)\n"),
                        {output});
  const QStringList sides = size.trimmed().split(u' ');
  // Stops the test before the indexing below if the script printed anything but two numbers.
  ASSERT_EQ(sides.size(), 2);
  // The cropped area is 2400 pixels wide, so the export has to be scaled down to meet this bound.
  EXPECT_LE(std::max(sides[0].toInt(), sides[1].toInt()), 2000);
  EXPECT_GT(sides[0].toInt(), sides[1].toInt()) << "the crop keeps the photo's landscape shape";
  runUntilDone(service.releasePreviewSession(firstId));
}

}  // namespace
}  // namespace test_support
