// The ID-photo crop on screen: the crop window shows exactly that part of the content, unscaled; the
// section's switch (box or text, clicked through the window) turns the crop on with a selectable
// specification, and the picker shows only while it is on; without a photo or a configuration nothing reacts.
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

#include "portrait_matting/page/id_photo_spec_picker_field.h"
#include "portrait_matting/page/pm_id_photo_crop_view.h"

namespace pm_crop_view_test {
namespace {

// Tests two widgets from the outside: a viewport built around a child label, whose rendered pixels
// are compared with a source image that encodes coordinates as colours, and a section whose
// photoChanged signal is recorded. The fixture's show() builds a new section, connects the
// recorder and waits until the window is exposed; section is null before that, so show() has to
// run ahead of the clicks. clickInWindow() sends the mouse event to the window, and Qt's own hit
// testing decides which widget receives it. The tests then compare the recorded changes with what
// the section displays.
IdPhotoSpecsConfig specs() {
  const auto spec = [](const char* id, int width, int height) {
    return QJsonObject{{"id", id}, {"name", id}, {"category", "standard"}, {"widthPx", width}, {"heightPx", height}};
  };
  return IdPhotoSpecsConfig::parseConfigPayload(QJsonArray{spec("one_inch", 295, 413), spec("two_inch", 413, 579)});
}

// Each pixel's colour names its position: red = x, green = y.
QImage positionImage(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y) {
    // The modulo keeps both values within a colour channel. The 240 × 200 image used here stays
    // below 256 on both axes, so no two pixels share a colour and a shift by one pixel shows up.
    for (int x = 0; x < size.width(); ++x) image.setPixel(x, y, qRgb(x % 256, y % 256, 0));
  }
  return image;
}

TEST(PmIdPhotoCroppedViewport, ShowsExactlyTheCropWindowOfTheContentUnscaled) {
  const QImage content = positionImage(QSize(240, 200));
  struct Case {
    QRectF crop;
  };
  // An inner window, the whole content, and a window that starts at an odd x and ends flush with
  // the right edge: 139 + 101 = 240.
  for (const Case& row : {Case{QRectF(60, 40, 100, 120)}, Case{QRectF(0, 0, 240, 200)}, Case{QRectF(139, 0, 101, 200)}}) {
    SCOPED_TRACE(row.crop.left());
    auto child = std::make_unique<QLabel>();
    child->setPixmap(QPixmap::fromImage(content));
    auto window = buildIdPhotoCroppedViewport(std::move(child), row.crop, QSizeF(content.size()));
    EXPECT_EQ(window->size(), row.crop.size().toSize());
    const QImage shown = window->grab().toImage();
    ASSERT_EQ(shown.size(), row.crop.size().toSize());
    for (const QPoint at : {QPoint(0, 0), QPoint(shown.width() - 1, shown.height() - 1), QPoint(shown.width() / 2, 7)}) {
      // In the first case (0, 0) must show content pixel (60, 40) and the last pixel (99, 119)
      // must show (159, 159). Building a QColor from a QRgb ignores alpha, so red, green and blue
      // are what is compared.
      EXPECT_EQ(QColor(shown.pixel(at)), QColor(content.pixel(at + row.crop.topLeft().toPoint())))
          << at.x() << "," << at.y();
    }
  }
}

class PmIdPhotoCropSectionTest : public ::testing::Test {
 protected:
  void show(std::optional<PmImage> photo, std::optional<IdPhotoSpecsConfig> config) {
    section = std::make_unique<PmIdPhotoCropSection>(std::move(photo), std::move(config));
    // Cleared before the signal is connected, so the list holds just what this section emits.
    changes.clear();
    QObject::connect(section.get(), &PmIdPhotoCropSection::photoChanged,
                     [this](const PmImage& changed) { changes.push_back(changed); });
    section->resize(280, 80);
    section->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(section.get()));
    QApplication::processEvents();
  }
  void clickInWindow(QWidget* target) const {
    // ASSERT_ macros return from the enclosing function without a value, which is why these
    // helpers return void.
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(section->windowHandle(), Qt::LeftButton, {},
                      target->mapTo(section.get(), target->rect().center()));
    QApplication::processEvents();
  }
  static PmImage photo(bool cropped, const char* specId) {
    PmImage image;
    image.id = 7;
    image.idPhotoCropEnabled = cropped;
    image.idPhotoSpecId = QString::fromLatin1(specId);
    return image;
  }

  std::unique_ptr<PmIdPhotoCropSection> section;
  std::vector<PmImage> changes;
};

TEST_F(PmIdPhotoCropSectionTest, TheBoxOrItsTextSwitchesTheCropOnWithASelectableSpecification) {
  for (const bool viaText : {false, true}) {
    SCOPED_TRACE(viaText ? "the text" : "the box");
    // The id "gone" is not in specs(), so switching on has to put a usable id in its place.
    show(photo(false, "gone"), specs());
    EXPECT_FALSE(section->checkBox()->isChecked());
    EXPECT_EQ(section->picker(), nullptr) << "no picker while off";
    // The label's style sheet carries 230 while the switch can react; the last test expects 102
    // when it cannot.
    EXPECT_TRUE(section->label()->styleSheet().contains(QStringLiteral("230")));
    // The cast gives both arms of the conditional the common type QWidget*.
    clickInWindow(viaText ? static_cast<QWidget*>(section->label()) : section->checkBox());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].idPhotoCropEnabled);
    EXPECT_EQ(changes[0].idPhotoSpecId, specs().defaultSpecId()) << "an id naming nothing is replaced";
    EXPECT_EQ(changes[0].id, 7);
  }
}

TEST_F(PmIdPhotoCropSectionTest, WhileOnThePickerFollowsWithTheResolvedSpecificationAndSwitchingOffKeepsTheId) {
  show(photo(true, "two_inch"), specs());
  EXPECT_TRUE(section->checkBox()->isChecked());
  ASSERT_NE(section->picker(), nullptr);
  ASSERT_TRUE(section->picker()->selectedSpec().has_value());
  EXPECT_EQ(section->picker()->selectedSpec()->id, QStringLiteral("two_inch"));
  // bottom() is the last row inside a widget, y + height - 1, hence the extra 1 in the next check:
  // with a bottom of 23 the first free row is 24, and the picker starts at 24 + kPickerGap.
  const int switchBottom = std::max(section->checkBox()->geometry().bottom(), section->label()->geometry().bottom());
  EXPECT_EQ(section->picker()->y() - switchBottom - 1, PmIdPhotoCropSection::kPickerGap);
  clickInWindow(section->checkBox());
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_FALSE(changes[0].idPhotoCropEnabled);
  EXPECT_EQ(changes[0].idPhotoSpecId, QStringLiteral("two_inch"));
}

TEST_F(PmIdPhotoCropSectionTest, WithoutAPhotoOrAConfigurationTheSwitchIsDimmedAndDoesNotReact) {
  struct Case {
    const char* name;
    std::optional<PmImage> photo;
    std::optional<IdPhotoSpecsConfig> config;
  };
  // The second photo has its crop enabled, yet without a configuration the box must still appear
  // unchecked.
  for (const Case& row : {Case{"no photo", std::nullopt, specs()}, Case{"no configuration", photo(true, "one_inch"), std::nullopt}}) {
    SCOPED_TRACE(row.name);
    show(row.photo, row.config);
    EXPECT_FALSE(section->checkBox()->isChecked());
    EXPECT_TRUE(section->label()->styleSheet().contains(QStringLiteral("102")));
    EXPECT_EQ(section->picker(), nullptr);
    clickInWindow(section->checkBox());
    clickInWindow(section->label());
    EXPECT_TRUE(changes.empty());
    EXPECT_FALSE(section->checkBox()->isChecked());
  }
}

}  // namespace
}  // namespace pm_crop_view_test
