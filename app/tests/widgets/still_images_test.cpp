/*
 * Checks how still pictures are fitted into boxes and how the runner and backdrop widgets behave
 * with and without their picture files. The fit cases call the geometry function directly. The
 * widget test points the app's resources folder at a temporary directory, builds widgets while it
 * is empty, then writes pictures and builds new ones. The last test pins down that the animation
 * player is reported as unavailable here.
 */
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include "page/component/common/animation_runtime.h"
#include "page/component/common/backdrop_animation.h"
#include "page/component/common/image_fit.h"
#include "page/component/common/runner_animation.h"
#include "run_until_done.h"
#include "utils/app_install_paths.h"
#include "widgets/widget_fixture.h"

namespace {

TEST(ImageFitTest, SizesAndPlacesByFitAndAlignment) {
  struct Case {
    const char* name;
    ImageFit fit;
    Qt::Alignment alignment;
    QRectF expected;
  };
  const QSizeF image(200, 100);
  const QRectF box(0, 0, 100, 100);
  // The image is 2:1 and the box square, so the fits differ: Contain scales by 0.5 to 100 × 50 and
  // centres it at y = 25, while Cover keeps 200 × 100 and lets 100 units overflow, split by the
  // alignment (x = -50 centred, -100 right).
  const std::vector<Case> cases = {
      {"fill", ImageFit::Fill, Qt::AlignCenter, {0, 0, 100, 100}},
      {"contain", ImageFit::Contain, Qt::AlignCenter, {0, 25, 100, 50}},
      {"cover centred", ImageFit::Cover, Qt::AlignCenter, {-50, 0, 200, 100}},
      {"cover right", ImageFit::Cover, Qt::AlignRight | Qt::AlignVCenter, {-100, 0, 200, 100}},
      {"fit height left", ImageFit::FitHeight, Qt::AlignLeft | Qt::AlignVCenter, {0, 0, 200, 100}},
      {"fit width", ImageFit::FitWidth, Qt::AlignCenter, {0, 25, 100, 50}},
      {"none bottom", ImageFit::None, Qt::AlignHCenter | Qt::AlignBottom, {-50, 0, 200, 100}},
      {"scale down", ImageFit::ScaleDown, Qt::AlignCenter, {0, 25, 100, 50}},
  };
  for (const Case& item : cases) EXPECT_EQ(fittedRect(image, box, item.fit, item.alignment), item.expected) << item.name;
  EXPECT_EQ(fittedRect(QSizeF(20, 10), box, ImageFit::ScaleDown), QRectF(40, 45, 20, 10));  // never enlarged
}

class TempResources final : public AppInstallPaths {
 public:
  explicit TempResources(QString folder) : _folder(std::move(folder)) {}
  QString resourcesFolder() const override { return _folder; }

 private:
  QString _folder;
};

class StillImagesTest : public WidgetFixture {
 protected:
  void writeImage(const QString& relativePath, QSize size) {
    const QString path = QDir(resources.path()).filePath(relativePath);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(path));
  }

  // The declaration order matters: the directory must exist before its path is read, and the paths
  // object before it is installed. Destruction runs in reverse, so the override goes before the
  // folder does.
  QTemporaryDir resources;
  TempResources paths{resources.path()};
  ScopedAppInstallPaths installed{paths};
};

TEST_F(StillImagesTest, StillsShowWhenPresentAndEmptyBoxesOtherwise) {
  // These widgets are built before any picture is written; the runner still keeps its 70 × 70 box,
  // so a missing file does not shift a layout.
  RunnerAnimation missingRunner(70);
  EXPECT_FALSE(missingRunner.hasStill());
  EXPECT_EQ(missingRunner.size(), QSize(70, 70));
  BackdropAnimation missingBackdrop(ImageFit::Cover, Qt::AlignCenter);
  EXPECT_FALSE(missingBackdrop.hasStill());

  writeImage(QStringLiteral("assets/animations/runner-static.png"), QSize(140, 140));
  writeImage(QStringLiteral("assets/images/login_bg.jpg"), QSize(400, 200));
  RunnerAnimation runner(70);
  EXPECT_TRUE(runner.hasStill());
  BackdropAnimation splash(ImageFit::FitHeight, Qt::AlignRight | Qt::AlignVCenter, window.get());
  splash.setGeometry(0, 0, 600, 300);
  ASSERT_TRUE(splash.hasStill());
  // A 400 × 200 picture fitted to a height of 300 is 600 × 300, which fills this box exactly.
  EXPECT_EQ(splash.stillRect(), QRectF(0, 0, 600, 300));
  splash.resize(800, 300);
  // The picture keeps its size as the height is unchanged, and right alignment puts the spare 800
  // - 600 = 200 on the left.
  EXPECT_EQ(splash.stillRect(), QRectF(200, 0, 600, 300));
}

TEST(AnimationRuntimeTest, IsDecidedOnceAsUnavailable) {
  EXPECT_FALSE(isAnimationPlayerReady());
  EXPECT_FALSE(test_support::runUntilDone(ensureAnimationPlayerInitialized()));
  // The second call checks that asking again gives the same answer as the first.
  EXPECT_FALSE(test_support::runUntilDone(ensureAnimationPlayerInitialized()));
  EXPECT_FALSE(isAnimationPlayerReady());
}

}  // namespace
