// An exception escaping an event handler: the user is told over the window the handler belongs to (or the
// home frame), the observer hears of it, the test programs fail the running test, and the app goes on. The
// events are posted, as timers and queued calls are: a mouse event's dispatch in Qt keeps what it allocated
// when an exception unwinds through it, which the leak check would report.
#include <QEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "event_fault_notice.h"
#include "event_faults_fail_tests.h"
#include "page/component/common/info_bar.h"
#include "utils/app_overlay_context.h"
#include "vexilo_application.h"

namespace {

constexpr QEvent::Type kBreak = QEvent::User;
constexpr auto kCount = static_cast<QEvent::Type>(QEvent::User + 1);

// Throws from its handler of kBreak and counts the kCount events.
template <typename Base>
class Breaking : public Base {
 public:
  using Base::Base;
  int handled = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == kBreak) throw std::runtime_error("handler broke");
    if (event->type() == kCount) {
      ++handled;
      return true;
    }
    return Base::event(event);
  }
};

VexiloApplication& application() { return *static_cast<VexiloApplication*>(QCoreApplication::instance()); }

void post(QObject* receiver, QEvent::Type type) {
  QCoreApplication::postEvent(receiver, new QEvent(type));
  QCoreApplication::processEvents();
}

// The bar shown over the window once the event loop has run; nullptr when none came.
InfoBar* shownBar(QWidget* window) {
  InfoBar* bar = nullptr;
  return QTest::qWaitFor([&] { return (bar = window->findChild<InfoBar*>()) != nullptr; }, 2000) ? bar : nullptr;
}

class VexiloApplicationTest : public testing::Test {
 protected:
  void SetUp() override {
    application().setEventFaultObserver([this](const QString& what, const QString& where) {
      heard.push_back(what.toStdString() + " | " + where.toStdString());
    });
    window = std::make_unique<QWidget>();
    window->resize(480, 320);
    area = new Breaking<QWidget>(window.get());
    area->setObjectName(QStringLiteral("breakingArea"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  }
  void TearDown() override { application().setEventFaultObserver({}); }

  std::vector<std::string> heard;
  std::unique_ptr<QWidget> window;
  Breaking<QWidget>* area = nullptr;
};

TEST_F(VexiloApplicationTest, AFaultIsShownOverItsWindowAndTheAppGoesOn) {
  post(area, kBreak);
  EXPECT_EQ(heard, (std::vector<std::string>{"handler broke | User event on QWidget \"breakingArea\""}));
  InfoBar* bar = shownBar(window.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->title(), QString::fromUtf8(kEventFaultTitle));
  EXPECT_EQ(bar->content(), QString::fromUtf8(kEventFaultMessage));
  EXPECT_EQ(bar->severity(), InfoBarSeverity::Error);
  post(area, kCount);
  EXPECT_EQ(area->handled, 1);
  EXPECT_EQ(heard.size(), 1u);
}

TEST_F(VexiloApplicationTest, AFaultOutsideAnyWindowIsShownOverTheHomeFrame) {
  Breaking<QObject> controller;
  post(&controller, kBreak);
  EXPECT_EQ(heard.size(), 1u) << "without a home frame the fault is still heard";
  registerAppOverlayContext(window.get());
  post(&controller, kBreak);
  EXPECT_EQ(heard.size(), 2u);
  InfoBar* bar = shownBar(window.get());
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->title(), QString::fromUtf8(kEventFaultTitle));
  registerAppOverlayContext(nullptr);
}

TEST_F(VexiloApplicationTest, TheTestProgramsFailTheTestInWhichAHandlerThrows) {
  vexilo::fail_tests_on_event_faults(application());
  EXPECT_NONFATAL_FAILURE(post(area, kBreak), "an event handler threw: handler broke");
}

}  // namespace
