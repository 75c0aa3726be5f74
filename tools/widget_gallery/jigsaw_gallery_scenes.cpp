/*
 * Builds ready-to-show widgets that stage the jigsaw's previews, panels and dialogs with generated
 * photos and canned answers in place of downloads and PSD parsing. Each scene function returns a
 * host widget that holds a JigsawToolController, brings it to the wanted state in its constructor
 * and then adds the widget that shows it. Hosts that show photos derive from JigsawPreviewHost,
 * which writes four PNG files to a temporary folder and gives their paths to its controller. Photo
 * reads and imports run as coroutines, so hosts call drainStartedWork before they rely on the
 * results.
 */
#include "jigsaw_gallery_scenes.h"

#include <QDir>
#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QFuture>

#include "jigsaw/controller/jigsaw_tool_controller.h"
#include "jigsaw/data/template_presets.h"
#include "jigsaw/data/svg_template.h"
#include "jigsaw/page/jigsaw_grid_template_preview.h"
#include "jigsaw/page/jigsaw_long_image_preview.h"
#include "jigsaw/page/jigsaw_long_progress_dialog.h"
#include "jigsaw/page/jigsaw_tool_dialog.h"
#include "jigsaw/page/jigsaw_psd_template_panel.h"
#include "jigsaw/page/jigsaw_psd_template_preview.h"
#include "jigsaw/page/jigsaw_size_dialog.h"
#include "page/component/common/common_dialog.h"
#include "jigsaw/page/jigsaw_svg_template_preview.h"
#include "jigsaw/page/jigsaw_template_selector.h"
#include "page/component/common/decoded_image_cache.h"

namespace {

// Holds a plain slot, a clipped one and a rotated one. The circle at 600,400 with radius 230 spans
// 370 to 830 across and 170 to 630 down, exactly the rectangle it clips, so the two must move
// together. The rotation centre 990,330 is the middle of slot-2: 860 + 260 / 2 and 140 + 380 / 2.
const char kGalleryArt[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1200\" height=\"800\" viewBox=\"0 0 1200 800\">"
    "<defs><clipPath id=\"slot-1\"><circle cx=\"600\" cy=\"400\" r=\"230\"/></clipPath></defs>"
    "<rect width=\"1200\" height=\"800\" fill=\"#f4e9dc\"/>"
    "<path d=\"M0 700 Q 300 600 600 700 T 1200 700 V 800 H 0 Z\" fill=\"#d9b99b\"/>"
    "<rect id=\"slot-0\" x=\"60\" y=\"120\" width=\"300\" height=\"420\" fill=\"#c8c8c8\"/>"
    "<rect clip-path=\"url(#slot-1)\" x=\"370\" y=\"170\" width=\"460\" height=\"460\" fill=\"#c8c8c8\"/>"
    "<g transform=\"rotate(8 990 330)\"><rect id=\"slot-2\" x=\"860\" y=\"140\" width=\"260\" height=\"380\" "
    "fill=\"#c8c8c8\"/></g></svg>";

// Decodes at once, so the picture is whole when it is taken.
QFuture<QImage> galleryDecode(const QString& path, QSize size) {
  QImageReader reader(path);
  const QSize natural = reader.size();
  // Only the requested width counts; the height follows from the photo's own ratio. A 1600 × 1000
  // photo asked for at width 400 is read at 400 × 250, since 1000 * 400 / 1600 is 250. The max
  // keeps the divisor at 1 or more when the reader cannot tell the size.
  reader.setScaledSize(QSize(size.width(), natural.height() * size.width() / std::max(1, natural.width())));
  return QtFuture::makeReadyFuture(reader.read());
}

// Owns what the preview reads: the controller, decoded photos (decoded at once, so the picture is whole)
// and the photo files.
class JigsawPreviewHost : public QWidget {
 public:
  // With `grid` true this host is itself the grid scene. Derived hosts pass false and get the
  // photo files, the controller and an empty layout for their own widget.
  explicit JigsawPreviewHost(const std::function<QImage(QSize)>& samplePhoto, bool grid = true)
      : controller(deps()), images(galleryDecode) {
    const QList<QSize> sizes = {{1600, 1000}, {900, 1200}, {1200, 1200}, {1000, 1400}};
    QStringList paths;
    for (int i = 0; i < sizes.size(); ++i) {
      // JigsawDialogHost rebuilds these file names for indexes 0 to 3, so the name pattern and the
      // number of sizes must stay in step with it.
      const QString path = folder.filePath(QStringLiteral("photo%1.png").arg(i));
      samplePhoto(sizes[i]).save(path);
      paths.append(path);
    }
    // Type 2 goes with grid and SVG templates here, 1 with the long image and 3 with PSD
    // templates. An id missing from the presets would select nothing in the loop below.
    controller.changeJigsawType(2);
    for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
      if (t.id == QLatin1String("grid_5_9")) controller.selectTemplate(t);
    controller.addPhotos(paths);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (!grid) return;
    // Photo sizes arrive through readImageSize, so the started work is drained before the photos
    // are scaled and the second one, index 1, is selected.
    controller.drainStartedWork(std::chrono::seconds(5));
    controller.applyAutoScale(45);
    controller.changeIndex(1);
    layout->addWidget(new JigsawGridTemplatePreview(controller, images, FilePickers{}, this));
  }

 protected:
  // Static, since it is called from constructor initialiser lists before the object is complete.
  // JigsawDialogHost calls it again for a controller of its own.
  static JigsawToolDeps deps() {
    JigsawToolDeps deps;
    deps.readImageSize = [](QString path) -> QCoro::Task<bridge::ImageDimensions> {
      const QSize size = QImageReader(path).size();
      co_return bridge::ImageDimensions{uint32_t(size.width()), uint32_t(size.height())};
    };
    deps.fetchSvgText = [](QString) -> QCoro::Task<std::expected<QString, QString>> {
      co_return QString::fromUtf8(kGalleryArt);
    };
    return deps;
  }

  // Members are destroyed in reverse order, so the folder, whose destructor removes the photo
  // files, goes after the image cache and the controller.
  QTemporaryDir folder;
  JigsawToolController controller;
  DecodedImageCache images;
};

// The SVG preview with its art given in the layout, so no download is needed.
class JigsawSvgHost : public JigsawPreviewHost {
 public:
  explicit JigsawSvgHost(const std::function<QImage(QSize)>& samplePhoto) : JigsawPreviewHost(samplePhoto, false) {
    // The address is a placeholder: fetchSvgText ignores it and answers with kGalleryArt. The
    // drain below comes after the selection, so it covers the template as well as the photo sizes.
    controller.selectTemplate(SvgTemplate{1, "gallery", "http://gallery.invalid/art.svg", 3, 0}.toJigsawTemplate());
    controller.drainStartedWork(std::chrono::seconds(5));
    // Removed from the back, so that the first removal does not shift the second index; dropping 2
    // first would move photo 3 to index 2. Photos 0 and 1 remain for three slots, which leaves one
    // slot empty.
    controller.removePhoto(3);
    controller.removePhoto(2);
    controller.applyAutoScale(50);
    controller.changeIndex(1);
    layout()->addWidget(new JigsawSvgTemplatePreview(controller, images, FilePickers{}, {}, this));
  }
};

// The vertical long image of the four photos with the second selected.
class JigsawLongHost : public JigsawPreviewHost {
 public:
  explicit JigsawLongHost(const std::function<QImage(QSize)>& samplePhoto) : JigsawPreviewHost(samplePhoto, false) {
    controller.drainStartedWork(std::chrono::seconds(5));
    controller.changeJigsawType(1);
    controller.changeBgColor(QColor::fromRgba(0xFFF4E9DC));
    controller.changeIndex(1);
    layout()->addWidget(new JigsawLongImagePreview(controller, images, FilePickers{}, this));
  }
};

// A PSD template of three slots drawn here: a warm preview, an oval mask and a rounded one; two photos, the
// first selected, the third slot empty.
class JigsawPsdHost : public JigsawPreviewHost {
 public:
  explicit JigsawPsdHost(const std::function<QImage(QSize)>& samplePhoto) : JigsawPreviewHost(samplePhoto, false) {
    controller.drainStartedWork(std::chrono::seconds(5));
    QImage preview(1200, 800, QImage::Format_RGB32);
    preview.fill(QColor::fromRgba(0xFFF4E9DC));
    // The unnamed painter ends with this statement, so the band is finished before the image is
    // saved.
    QPainter(&preview).fillRect(0, 650, 1200, 150, QColor::fromRgba(0xFFD9B99B));
    preview.save(folder.filePath("poster.preview.png"));
    PsdLayout layout{folder.filePath("poster.psd"), folder.filePath("poster.preview.png"), 1200, 800, {}};
    const QList<QRectF> slots = {{60, 120, 340, 460}, {430, 170, 360, 360}, {820, 140, 320, 420}};
    for (int i = 0; i < slots.size(); ++i) {
      // Each mask has its slot's own size. A new QImage holds undefined pixels, so it is cleared
      // to transparent before the shape is filled with opaque white, and the alpha channel carries
      // the outline. The middle slot is 360 × 360, so its ellipse comes out as a circle.
      QImage mask(slots[i].size().toSize(), QImage::Format_ARGB32);
      mask.fill(Qt::transparent);
      QPainter painter(&mask);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setBrush(Qt::white);
      painter.setPen(Qt::NoPen);
      if (i == 1) painter.drawEllipse(mask.rect());
      else painter.drawRoundedRect(mask.rect(), 40, 40);
      painter.end();
      const QString maskPath = folder.filePath(QStringLiteral("poster.slot_%1.mask.png").arg(i));
      mask.save(maskPath);
      layout.slots.append(PsdPhotoSlot{slots[i], maskPath, {}});
    }
    controller.changeJigsawType(3);
    controller.selectTemplate(JigsawTemplate{"psd_poster", "poster", 3, TemplateType::psd, layout});
    controller.removePhoto(3);
    controller.removePhoto(2);
    controller.applyAutoScale(50);
    controller.changeIndex(0);
    // The local `layout` hides QWidget::layout(), hence the explicit this.
    this->layout()->addWidget(new JigsawPsdTemplatePreview(controller, images, FilePickers{}, this));
  }
};

// The size dialog's frame and body for a grid template of 2400 × 1200.
class JigsawSizeDialogHost : public QWidget {
 public:
  JigsawSizeDialogHost() : controller(JigsawToolDeps{}) {
    controller.changeJigsawType(2);
    controller.selectTemplate(TemplatePresets::getTemplatesByCount(2).front());
    controller.setJigsawSize(2400, 1200);
    CommonDialogOptions options;
    options.width = JigsawSizeDialogContent::kWidth;
    options.height = JigsawSizeDialogContent::kHeight;
    options.title = QStringLiteral("尺寸设置");
    options.headerColor = QColor::fromRgba(0xFF272729);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CommonDialog(std::move(options),
                                       std::make_unique<JigsawSizeDialogContent>(controller, nullptr), this));
  }

 private:
  JigsawToolController controller;
};

// The PSD panel with two imported templates (their previews drawn here), the second selected.
class JigsawPsdPanelHost : public QWidget {
 public:
  explicit JigsawPsdPanelHost(const std::function<QImage(QSize)>& samplePhoto) : controller(deps(samplePhoto)) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF232326));
    setPalette(palette);
    for (const char* name : {"婚礼海报.psd", "毕业季相册封面.psd"}) {
      // The file carries only the PSD signature; parsePsd below ignores the path and supplies the
      // image itself.
      QFile file(folder.filePath(name));
      file.open(QIODevice::WriteOnly);
      file.write("8BPS");
      file.close();
      // pickPsdFile answers with this path, so it has to be set before importPsdTemplate runs.
      // Draining after each import gives it time to finish before the next round changes the path.
      picked = file.fileName();
      controller.drainStartedWork(std::chrono::seconds(5));
      QCoro::Task<> importing = controller.importPsdTemplate();
      controller.drainStartedWork(std::chrono::seconds(5));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new JigsawPsdTemplatePanel(controller, this));
  }

 private:
  JigsawToolDeps deps(const std::function<QImage(QSize)>& samplePhoto) {
    JigsawToolDeps made;
    made.psdStore.templateFolder = [this]() -> QCoro::Task<QString> {
      QDir().mkpath(folder.filePath("psd"));
      co_return folder.filePath("psd");
    };
    // The copy of samplePhoto frees the lambda from the caller's reference. Captures live in the
    // lambda object, not in the coroutine frame; this body has no co_await and so runs through in
    // one go, but one added here would need the lambda to outlive the wait.
    made.psdStore.parsePsd = [samplePhoto](QString) -> QCoro::Task<bridge::PsdTemplateParseResult> {
      QByteArray png;
      QBuffer buffer(&png);
      buffer.open(QIODevice::WriteOnly);
      samplePhoto(QSize(600, 400)).save(&buffer, "PNG");
      co_return bridge::PsdTemplateParseResult{600, 400, {}, std::vector<uint8_t>(png.begin(), png.end())};
    };
    made.psdStore.pickPsdFile = [this]() -> QCoro::Task<std::optional<QString>> {
      std::optional<QString> answer = picked;
      co_return answer;
    };
    return made;
  }

  // `folder` and `picked` come before the controller because its deps capture this and read them,
  // so they are constructed first and destroyed last.
  QTemporaryDir folder;
  std::optional<QString> picked;
  JigsawToolController controller;
};

// The whole jigsaw dialog on a dimmed window: `arrange` sets the controller up after the four photos were
// added (none when `withPhotos` is false).
class JigsawDialogHost : public JigsawPreviewHost {
 public:
  // The dialog takes a shared controller, so this host makes a second one and uses the base for
  // the photo files and the layout. `arrange` runs after the photo reads are drained and before
  // the dialog is built, so the dialog opens in the arranged state. It may be empty, as in the
  // scene without photos.
  JigsawDialogHost(const std::function<QImage(QSize)>& samplePhoto, bool withPhotos,
                   const std::function<void(JigsawToolController&)>& arrange)
      : JigsawPreviewHost(samplePhoto, false), shared(std::make_shared<JigsawToolController>(deps())) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0B0B0C));
    setPalette(palette);
    QStringList paths;
    for (int i = 0; i < 4; ++i) paths.append(folder.filePath(QStringLiteral("photo%1.png").arg(i)));
    if (withPhotos) shared->addPhotos(paths);
    shared->drainStartedWork(std::chrono::seconds(5));
    if (arrange) arrange(*shared);
    JigsawDialogDeps dialogDeps;
    dialogDeps.decodeImage = galleryDecode;
    dialogDeps.fetchSvg = [](QString) -> QCoro::Task<std::expected<QString, QString>> {
      co_return QString::fromUtf8(kGalleryArt);
    };
    layout()->setContentsMargins(40, 30, 40, 30);
    layout()->addWidget(new JigsawToolDialog(shared, std::move(dialogDeps), this));
  }
  // Runs before the members and the base are destroyed, so work still reading photos gets time to
  // end while the folder exists.
  ~JigsawDialogHost() override { shared->drainStartedWork(std::chrono::seconds(5)); }

 private:
  std::shared_ptr<JigsawToolController> shared;
};

// The long-image progress dialog in the middle of its merge step.
class JigsawLongProgressHost : public QWidget {
 public:
  JigsawLongProgressHost() : controller(JigsawToolDeps{}) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFF0B0B0C));
    setPalette(palette);
    controller.updateExportProgress(QStringLiteral("正在合并图片 2/4"), 42.5);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new JigsawLongProgressDialog(controller, this), 0, Qt::AlignCenter);
  }

 private:
  JigsawToolController controller;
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

std::unique_ptr<QWidget> jigsawSvgPreviewScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawSvgHost>(samplePhoto);
}

std::unique_ptr<QWidget> jigsawTemplateSelectorScene() { return std::make_unique<JigsawSelectorHost>(); }

// The second constructor argument keeps its default of true, which makes the base host build the
// grid preview itself.
std::unique_ptr<QWidget> jigsawGridPreviewScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawPreviewHost>(samplePhoto);
}

std::unique_ptr<QWidget> jigsawLongPreviewScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawLongHost>(samplePhoto);
}

std::unique_ptr<QWidget> jigsawPsdPreviewScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawPsdHost>(samplePhoto);
}

std::unique_ptr<QWidget> jigsawDialogEmptyScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawDialogHost>(samplePhoto, false, nullptr);
}

// Sets no type, so the scene rests on the one a new controller starts with.
std::unique_ptr<QWidget> jigsawDialogLongScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawDialogHost>(samplePhoto, true, [](JigsawToolController& controller) {
    controller.changeIndex(1);
  });
}

std::unique_ptr<QWidget> jigsawDialogTemplateScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawDialogHost>(samplePhoto, true, [](JigsawToolController& controller) {
    controller.changeJigsawType(2);
    for (const JigsawTemplate& t : TemplatePresets::allGridTemplates())
      if (t.id == QLatin1String("grid_4_1")) controller.selectTemplate(t);
    controller.changeBgColor(QColor::fromRgba(0xFF0078D4));
    controller.setHandsFreeMode(true);
  });
}

std::unique_ptr<QWidget> jigsawDialogPsdScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawDialogHost>(samplePhoto, true,
                                            [](JigsawToolController& controller) { controller.changeJigsawType(3); });
}

std::unique_ptr<QWidget> jigsawLongProgressScene() { return std::make_unique<JigsawLongProgressHost>(); }

std::unique_ptr<QWidget> jigsawSizeDialogScene() { return std::make_unique<JigsawSizeDialogHost>(); }

std::unique_ptr<QWidget> jigsawPsdPanelScene(const std::function<QImage(QSize)>& samplePhoto) {
  return std::make_unique<JigsawPsdPanelHost>(samplePhoto);
}
