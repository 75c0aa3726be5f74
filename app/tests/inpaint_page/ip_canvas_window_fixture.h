// The mask canvas with the editor's keys in a real window over the editor state on a scripted engine: a
// 40 × 20 photo in a 400 × 300 canvas, fitted at scale 10 with its top at y = 50.
#pragma once

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "inpaint/page/ip_editor_keys.h"
#include "inpaint/page/ip_mask_canvas.h"
#include "ip_detail_state_fixture.h"
#include "page/component/common/page_key_scope.h"
#include "photo_tools/pt_dialog_input.h"

namespace ip_test {

// Shows the mask canvas in an exposed window so that tests can drive it with real mouse and key
// events. Tests name points in photo pixels; at turns them into window points for the input
// helpers, and pixel reads back the colour drawn there. Strokes made this way end up in the shared
// editor state, where strokes reads them. The constants hold only for the photo and canvas sizes
// that SetUp fixes.
constexpr QSize kPhoto(40, 20);
// The fit takes the smaller of 400 / 40 = 10 and 300 / 20 = 15. The photo is then 200 high, and
// half of the 100 left over gives the top at 50; it fills the width, so x needs no offset.
constexpr double kFitScale = 10;
constexpr double kTop = 50;

// Red must lead both other channels by more than 50: (200, 100, 100) passes, (150, 110, 110) does
// not.
inline bool isMaskRed(QColor colour) { return colour.red() > colour.green() + 50 && colour.red() > colour.blue() + 50; }
inline bool isGrey(QColor colour) { return std::abs(colour.red() - colour.green()) < 12 && std::abs(colour.red() - 128) < 12; }

class IpCanvasWindowFixture : public IpDetailStateFixture {
 protected:
  void SetUp() override {
    IpDetailStateFixture::SetUp();
    const QString path = photo("shot.jpg", kPhoto);
    // The scripted engine's size for this path is set before the photo is imported.
    engine.sizes[path] = kPhoto;
    open();
    importPhotos({path});
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Owned by its parent window, so the pointer is not deleted here and dangles once the window
    // is reset.
    canvas = new IpMaskCanvas(*state, window.get());
    keys = std::make_unique<IpEditorKeys>(*state, clock());
    keyScope = std::make_unique<PageKeyScope>(*window, [this](QKeyEvent& event) { return keys->handleKey(event); });
    canvas->setFixedSize(400, 300);
    layout->addWidget(canvas);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    repaint();
  }
  void TearDown() override {
    // The key scope goes first because it is attached to the window and its callback uses keys.
    // The window, with its canvas, and the keys then go before the base fixture takes down the
    // state they refer to.
    keyScope.reset();
    window.reset();
    keys.reset();
    IpDetailStateFixture::TearDown();
  }
  QWindow* handle() const { return window->windowHandle(); }
  // Photo point (20, 10) lies at (200, 150) in the canvas and is then moved into window
  // coordinates.
  QPoint at(QPointF imagePoint) const {
    return test_support::ptInWindow(canvas, QPoint(int(std::lround(imagePoint.x() * kFitScale)),
                                     int(std::lround(kTop + imagePoint.y() * kFitScale))));
  }
  void repaint() { canvas->repaint(); }
  QColor pixel(QPointF imagePoint) {
    const QImage shown = canvas->grab().toImage();
    // The grabbed image is in canvas coordinates, so the window point is mapped back. Coordinates
    // are those of a display with ratio 1.
    return shown.pixelColor(canvas->mapFrom(window.get(), at(imagePoint)));
  }
  void press(QPoint windowPoint, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseMove(handle(), windowPoint);
    QTest::mousePress(handle(), button, modifiers, windowPoint);
  }
  void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {}) {
    press(from, button, modifiers);
    constexpr int kSteps = 6;
    // The moves split the way into sixths, and the last one lands exactly on the end point before
    // the button is released.
    for (int step = 1; step <= kSteps; ++step) QTest::mouseMove(handle(), from + (to - from) * step / kSteps);
    QTest::mouseRelease(handle(), button, modifiers, to);
    repaint();
  }
  const std::vector<IpStroke>& strokes() const { return currentPhoto().strokes; }

  // Keys go to the canvas once a click off the photo has given it the focus.
  void focusCanvas() {
    // A y of 20 lies in the empty band above the photo's top at 50.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, test_support::ptInWindow(canvas, QPoint(200, 20)));
    ASSERT_TRUE(canvas->hasFocus());
  }

  std::unique_ptr<QWidget> window;
  IpMaskCanvas* canvas = nullptr;
  std::unique_ptr<IpEditorKeys> keys;
  std::unique_ptr<PageKeyScope> keyScope;
};

}  // namespace ip_test
