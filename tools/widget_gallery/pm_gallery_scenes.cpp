/*
 * Builds the tool's dialogs, swatch grid and painted backgrounds from fixed sample data, each at a
 * set size. Most scenes are a widget with its inputs; the print-sheet dialog also needs a settings
 * store on disk, so a host widget opens one, writes settings for the turned variant, and then
 * creates the dialog on top. The tile that dialog shows is drawn and encoded here, with no photo
 * file involved.
 */
#include "pm_gallery_scenes.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QBuffer>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "gallery_run_to_end.h"

#include "portrait_matting/data/pm_background_presets.h"
#include "portrait_matting/page/pm_background_swatch_grid.h"
#include "portrait_matting/page/pm_id_photo_layout_export_dialog.h"
#include "portrait_matting/page/pm_id_photo_spec_dialog.h"
#include "portrait_matting/page/pm_matting_background.h"
#include "portrait_matting/page/pm_sync_settings_dialog.h"
#include "utils/app_key_value_store.h"

namespace {

// Presets 0, 3, 7 and 13 behind a drawn head and shoulders.
class BackgroundStrip : public QWidget {
 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int presets[] = {0, 3, 7, 13};
    for (int i = 0; i < 4; ++i) {
      // Tiles start at x 8, 168, 328 and 488, with 10 pixels between them. With a height of 200
      // and a margin of 8 above and below, this is what the 216-pixel height of the scene comes
      // from.
      const QRectF tile(i * 160 + 8, 8, 150, 200);
      pmPaintMattingBackground(painter, tile, pmBackgroundPresetAt(presets[i]), 10);
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0xE0, 0xB0, 0x90));
      painter.drawEllipse(QPointF(tile.center().x(), tile.top() + 70), 32, 40);
      painter.setBrush(QColor(0x30, 0x40, 0x60));
      // The shoulders start at 120 and are 80 high, so they end exactly on the tile's lower edge.
      painter.drawRoundedRect(QRectF(tile.center().x() - 60, tile.top() + 120, 120, 80), 30, 30);
    }
  }
};

// A one-inch ID photo: a head and shoulders on blue.
QByteArray sampleTileJpeg() {
  // The size matches the specification used in the dialog: 25 by 35 mm at 300 dots per inch is 295
  // by 413 pixels.
  QImage tile(295, 413, QImage::Format_RGB32);
  tile.fill(QColor(0x43, 0x8E, 0xDB));
  QPainter painter(&tile);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0xE0, 0xB0, 0x90));
  painter.drawEllipse(QPointF(147, 150), 70, 90);
  painter.setBrush(QColor(0x30, 0x40, 0x60));
  // The rectangle reaches down to 450, past the image's 413, so its lower round corners are cut
  // off and the body runs out of the picture.
  painter.drawRoundedRect(QRectF(27, 270, 240, 180), 60, 60);
  // The painter must let go of the image before it is encoded.
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  tile.save(&buffer, "JPG", 92);
  return bytes;
}

// Holds the settings store the dialog reads and writes, in a folder of its own, for as long as it shows.
class LayoutDialogHost : public QWidget {
 public:
  explicit LayoutDialogHost(bool turned) {
    // The host is a parameter because a coroutine keeps its parameters in its frame, while
    // captures live in the lambda object. The store has to be open before anything below uses
    // `_store`.
    galleryRunToEnd([](LayoutDialogHost& host) -> QCoro::Task<> {
      auto opening = AppKeyValueStore::open(host._folder.path(), QStringLiteral("settings"));
      host._store = co_await opening;
    }(*this));
    // Written before the dialog exists, so that it finds these settings when it reads the store. 4
    // columns by 2 rows give 8 places.
    if (turned) {
      IdPhotoLayoutSettings settings;
      settings.orientation = IdPhotoLayoutOrientation::landscape;
      settings.autoLayout = false;
      settings.photoRotated = true;
      settings.cols = 4;
      settings.rows = 2;
      _store->write(QString::fromLatin1(kIdPhotoLayoutSettingsKey), settings.toPersistMap());
    }
    const IdPhotoSpec spec = IdPhotoSpec::fromJson(QJsonObject{{"id", "one_inch"}, {"name", "一寸"}, {"category", "standard"},
                                                               {"widthPx", 295}, {"heightPx", 413}, {"widthMm", 25},
                                                               {"heightMm", 35}});
    std::vector<IdPhotoLayoutPreviewItem> items;
    // The paths can stay empty, as `loadTile` ignores its item and returns the same drawn tile for
    // all three.
    for (int i = 0; i < 3; ++i) items.push_back({.imageId = i + 1, .path = QString(), .spec = spec});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new PmIdPhotoLayoutExportDialog(
        PmIdPhotoLayoutDialogDeps{
            .items = std::move(items),
            .initialIndex = 0,
            .loadTile = [](IdPhotoLayoutPreviewItem) -> QCoro::Task<std::optional<QByteArray>> { co_return sampleTileJpeg(); },
            .onExport = [](IdPhotoLayoutSettings) -> QCoro::Task<> { co_return; },
            .store = *_store,
            .view = nullptr,
        },
        this));
  }
  // The dialog stores its settings as it goes, before the store does.
  ~LayoutDialogHost() override { qDeleteAll(findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)); }

 private:
  // Declared before the store, so the store is destroyed first and its folder is still there at
  // that moment.
  QTemporaryDir _folder;
  std::unique_ptr<AppKeyValueStore> _store;
};

}  // namespace

std::unique_ptr<QWidget> pmLayoutExportDialogScene(bool turned) {
  auto host = std::make_unique<LayoutDialogHost>(turned);
  host->resize(1280, 760);
  return host;
}

std::unique_ptr<QWidget> pmSyncSettingsDialogScene() {
  auto dialog = std::make_unique<PortraitMattingSyncSettingsDialog>(2, [](PmSyncMattingSettings) {});
  dialog->resize(360, 330);
  return dialog;
}

std::unique_ptr<QWidget> pmBackgroundGridScene() {
  auto host = std::make_unique<QWidget>();
  host->setObjectName(QStringLiteral("pmGridHost"));
  host->setAttribute(Qt::WA_StyledBackground);
  // The selector names the host alone; a bare background rule would pass down to the grid as well.
  host->setStyleSheet(QStringLiteral("#pmGridHost { background: #232325; }"));
  auto* layout = new QVBoxLayout(host.get());
  auto* grid = new PmBackgroundSwatchGrid;
  grid->setSelectedIndex(7);
  // The grid's height depends on its width, so both are fixed from the same 280. The host then
  // adds 20 in each direction.
  grid->setFixedSize(280, grid->heightForWidth(280));
  layout->addWidget(grid);
  host->resize(300, grid->height() + 20);
  return host;
}

std::unique_ptr<QWidget> pmMattingBackgroundsScene() {
  auto strip = std::make_unique<BackgroundStrip>();
  strip->resize(656, 216);
  return strip;
}

std::unique_ptr<QWidget> pmSpecDialogScene() {
  // Millimetres are left out, so these entries carry pixel sizes alone.
  const auto spec = [](const char* id, const char* name, const char* category, int width, int height) {
    return QJsonObject{{"id", id}, {"name", name}, {"category", category}, {"widthPx", width}, {"heightPx", height}};
  };
  // Five specifications fall into four categories, with two of them under "standard", the tab that
  // opens. The id passed to the dialog must be one of these.
  IdPhotoSpecsConfig config = IdPhotoSpecsConfig::parseConfigPayload(
      QJsonArray{spec("1", "一寸", "standard", 295, 413), spec("2", "二寸", "standard", 413, 579),
                 spec("3", "护照", "document", 390, 567), spec("4", "英语等级考试", "exam", 240, 320),
                 spec("5", "签证（美国）", "visa", 600, 600)});
  auto dialog = std::make_unique<PmIdPhotoSpecDialog>(config, QStringLiteral("standard"), QStringLiteral("1"));
  dialog->setStyleSheet(QStringLiteral("QDialog { background: #2A2A2D; } QLineEdit { color: white; }"));
  dialog->resize(400, 520);
  return dialog;
}
