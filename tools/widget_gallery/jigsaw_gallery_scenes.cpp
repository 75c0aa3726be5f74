#include "jigsaw_gallery_scenes.h"

#include <QDir>
#include <QImageReader>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QFuture>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw/page/jigsaw_grid_template_preview.h"
#include "jigsaw/page/jigsaw_template_selector.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// Owns what the preview reads: the controller, decoded photos (decoded at once, so the picture is whole)
// and the photo files.
class JigsawPreviewHost : public QWidget {
 public:
  explicit JigsawPreviewHost(const std::function<QImage(QSize)>& samplePhoto)
      : controller(deps()), images([](const QString& path, QSize size) {
          QImageReader reader(path);
          const QSize natural = reader.size();
          reader.setScaledSize(QSize(size.width(), natural.height() * size.width() / std::max(1, natural.width())));
          return QtFuture::makeReadyFuture(reader.read());
        }) {
    const QList<QSize> sizes = {{1600, 1000}, {900, 1200}, {1200, 1200}, {1000, 1400}};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
      const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
      samplePhoto(sizes[i]).save(path);
      paths.append(path);
    }
    controller.changeJigsawType(2);
    for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
      if (t.id == QLatin1String("grid_5_9")) controller.selectTemplate(t);
    controller.addPhotos(paths);
    controller.drainStartedWork(std::chrono::seconds(5));
    controller.applyAutoScale(45);
    controller.changeIndex(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new JigsawGridTemplatePreview(controller, images, FilePickers{}, this));
  }

 private:
  static JigsawToolDeps deps() {
    JigsawToolDeps deps;
    deps.readImageSize = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      const QSize size = QImageReader(path).size();
      co_return bridge::ImageDimensions{uint32_t(size.width()), uint32_t(size.height())};
    };
    return deps;
  }

  QTemporaryDir folder;
  JigsawToolController controller;
  DecodedImageCache images;
};

class JigsawSelectorHost : public QWidget {
 public:
  JigsawSelectorHost() : controller(JigsawToolDeps{}) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF232326));
    setPalette(palette);
    controller.changeJigsawType(2);
    for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
      if (t.id == QLatin1String("grid_4_6")) controller.selectTemplate(t);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new JigsawTemplateSelector(controller, {}, this));
  }

 private:
  JigsawToolController controller;
};

}  // namespace

std::unique_ptr<QWidget> jigsawTemplateSelectorScene() { return std::make_unique<JigsawSelectorHost>(); }

std::unique_ptr<QWidget> jigsawGridPreviewScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawPreviewHost>(samplePhoto);
}
