// Names and tags that a user or a guest typed are drawn as typed on the pick screens: a package named with
// markup shows the markup, never bold text. Each screen that shows such a text is built in a shown window
// with one, and every label showing it must draw it literally.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTextDocument>

#include <functional>
#include <memory>

#include "page/component/common/decoded_image_cache.h"
#include "pick_photo/data/pp_upsell_packages.h"
#include "pick_photo/page/grid/pick_photo_grid_cell.h"
#include "pick_photo/page/grid/pp_pick_shoot_time_cache.h"
#include "pick_photo/page/package/pp_package_card.h"
#include "pick_photo/page/package/pp_upsell_package_pick_tile.h"
#include "pick_photo/page/presets/pp_pick_preset_row.h"
#include "pick_photo/page/remark/photo_remark_dialog.h"
#include "support/manual_clock.h"

namespace {

const QString kMarkedUp = QStringLiteral("精修10张 <b>套餐</b>");

// What a label draws of its text: the widest line as plain text, or as rich text when the label reads it so.
int drawnWidth(const QLabel& label, Qt::TextFormat format) {
  if (format == Qt::PlainText) {
    int widest = 0;
    for (const QString& line : label.text().split(u'\n'))
      widest = std::max(widest, QFontMetrics(label.font()).horizontalAdvance(line));
    return widest;
  }
  QTextDocument document;
  document.setDefaultFont(label.font());
  document.setHtml(label.text());
  return static_cast<int>(document.idealWidth());
}

class PpUserTextShownPlainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window.resize(700, 500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  static PpUpsellPackageFields markedPackage() {
    PpUpsellPackageFields fields;
    fields.id = 4;
    fields.name = kMarkedUp;
    fields.photoCount = 10;
    fields.services = {kMarkedUp};
    fields.priceCents = 9900;
    return fields;
  }
  LocalPhoto markedPhoto() const {
    LocalPhoto photo;
    photo.imageId = 3;
    photo.path = QStringLiteral("/nowhere/a.jpg");
    photo.fileName = QStringLiteral("<i>a</i>.jpg");
    photo.tags = kMarkedUp;
    photo.width = 400;
    photo.height = 600;
    return photo;
  }

  QWidget window;
  DecodedImageCache images;
  PpPickShootTimeCache shootTimes{[](const QString&) { return QtFuture::makeReadyFuture<std::int64_t>(0); }};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
};

TEST_F(PpUserTextShownPlainTest, MarkupInANameOrTagIsDrawnAsTyped) {
  const struct {
    const char* screen;
    std::function<std::unique_ptr<QWidget>(QWidget*)> build;
  } screens[] = {
      {"package card",
       [](QWidget* parent) { return std::make_unique<PpPackageCard>(markedPackage(), PpPackageCardBehaviour{}, parent); }},
      {"package the guest picks",
       [](QWidget* parent) {
         PpProjectUpsellPackage package;
         static_cast<PpUpsellPackageFields&>(package) = markedPackage();
         return std::make_unique<PpUpsellPackagePickTile>(package, false, [] {}, parent);
       }},
      {"pick preset",
       [](QWidget* parent) {
         PpPickPresetRowData row;
         row.name = kMarkedUp;
         return std::make_unique<PpPickPresetRow>(row, parent);
       }},
      {"tags on a grid cell",
       [this](QWidget* parent) {
         PpGridCellInputs inputs;
         inputs.photo = markedPhoto();
         return std::make_unique<PickPhotoGridCell>(inputs, PpGridCellHooks{}, images, shootTimes, clock, parent);
       }},
      {"file name in the remark dialog",
       [this](QWidget* parent) {
         PpRemarkSeams seams;
         seams.settings = [] { return std::optional<PpProjectSettings>(PpProjectSettings{}); };
         seams.updateTagsAndRemark = [](const LocalPhoto&) -> QCoro::Task<> { co_return; };
         seams.showSaved = [](const QString&) {};
         return std::make_unique<PhotoRemarkDialog>(markedPhoto(), seams, images, parent);
       }},
  };
  for (const auto& screen : screens) {
    std::unique_ptr<QWidget> shown = screen.build(&window);
    shown->setGeometry(10, 10, 660, 460);
    shown->show();
    QCoreApplication::processEvents();
    int showing = 0;
    for (QLabel* label : shown->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->text().contains(u'<')) continue;
      ++showing;
      const bool plain = label->textFormat() == Qt::PlainText ||
                         (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
      EXPECT_TRUE(plain) << screen.screen << ": " << label->text().toStdString();
      // Drawn literally, the markup takes room: the label is as wide as the whole text, tags and all.
      EXPECT_GE(label->sizeHint().width(), drawnWidth(*label, Qt::PlainText)) << screen.screen << ": " << label->text().toStdString();
      EXPECT_GT(drawnWidth(*label, Qt::PlainText), drawnWidth(*label, Qt::RichText)) << screen.screen;
    }
    EXPECT_GT(showing, 0) << screen.screen << " shows no label with the marked-up text";
  }
}

}  // namespace
