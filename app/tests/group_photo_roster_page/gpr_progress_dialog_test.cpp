// The roster's progress dialog in a shown window, fed through its own event bus: which events it takes,
// what it shows, its cancel button pressed through the window, and its close on the task's last event.
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <memory>

#include "group_photo_roster/controller/gpr_progress.h"
#include "group_photo_roster/page/gpr_progress_dialog.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_progress_dialog.h"
#include "widgets/widget_fixture.h"

namespace gpr_progress_dialog_test {
namespace {

constexpr std::int64_t kProject = 12;

class GprProgressDialogTest : public WidgetFixture {
 protected:
  GprProgressDialog* open(std::int64_t projectId = kProject) {
    auto dialog = std::make_unique<GprProgressDialog>(projectId, [this] { ++cancels; }, events);
    GprProgressDialog* view = dialog.get();
    EXPECT_NE(GprProgressDialog::open(window.get(), std::move(dialog)), nullptr);
    settle();
    return view;
  }
  void send(double progress, const QString& message, bool running, std::int64_t projectId = kProject) {
    events.emit(QString::fromLatin1(kGprProgressEventName),
                QVariant::fromValue(GprProgressEvent{projectId, progress, message, running}));
  }
  QPushButton* cancelButton(const GprProgressDialog* dialog) const {
    settle();
    for (QPushButton* candidate : dialog->body()->actionArea()->findChildren<QPushButton*>()) {
      if (candidate->text() == QStringLiteral("取消") && candidate->isVisibleTo(dialog)) return candidate;
    }
    return nullptr;
  }
  // A press where the user sees the button, delivered to the window.
  void pressThroughWindow(QWidget* target) {
    const QPoint at = target->mapTo(window.get(), target->rect().center());
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
    settle();
  }
  double ringPercent(const GprProgressDialog* dialog) const {
    return dialog->body()->indicator()->ring()->value().value_or(-1);
  }
  void TearDown() override {
    WidgetFixture::TearDown();
    EXPECT_EQ(events.listenerCount(QString::fromLatin1(kGprProgressEventName)), 0) << "a closed dialog still listens";
  }

  EventBus events;
  int cancels = 0;
};

TEST_F(GprProgressDialogTest, FollowsOnlyItsProjectsEventsAndClosesOnceOnTheLastOne) {
  GprProgressDialog* dialog = open();
  EXPECT_EQ(dialog->body()->messageLabel()->text(), QStringLiteral("…"));
  EXPECT_EQ(dialog->body()->maximumWidth(), 220);
  EXPECT_EQ(ringPercent(dialog), 0);
  ASSERT_NE(cancelButton(dialog), nullptr);

  send(0.4, QStringLiteral("复制 2/5"), true);
  EXPECT_EQ(dialog->body()->messageLabel()->text(), QStringLiteral("复制 2/5"));
  EXPECT_DOUBLE_EQ(ringPercent(dialog), 40);

  // Another project's events, its last one included, and a payload of another type change nothing.
  send(0.9, QStringLiteral("别的项目"), true, kProject + 1);
  send(1, QStringLiteral("完成"), false, kProject + 1);
  events.emit(QString::fromLatin1(kGprProgressEventName), QVariant::fromValue<qlonglong>(kProject));
  EXPECT_EQ(dialog->message(), QStringLiteral("复制 2/5"));
  EXPECT_TRUE(dialog->isRunning());
  ASSERT_NE(openDialog(), nullptr);

  // A fraction outside 0 … 1 is shown clamped.
  send(1.7, QStringLiteral("保存"), true);
  EXPECT_DOUBLE_EQ(ringPercent(dialog), 100);

  send(1, QStringLiteral("完成"), false);
  EXPECT_EQ(openDialog(), nullptr) << "the last event did not close the dialog";

  // Later events neither reopen it nor close anything behind it.
  GprProgressDialog* next = open(kProject + 1);
  send(0.2, QStringLiteral("迟到"), true);
  send(1, QStringLiteral("完成"), false);
  EXPECT_EQ(openDialog(), DialogRoute::of(next));
  send(1, QStringLiteral("完成"), false, kProject + 1);
  EXPECT_EQ(openDialog(), nullptr);
  flushDeletes();
}

TEST_F(GprProgressDialogTest, EveryCancelPressCallsTheTaskAndTheDialogWaitsForItsLastEvent) {
  GprProgressDialog* dialog = open();
  send(0.3, QStringLiteral("正在检测合影人脸…"), true);
  QPushButton* cancel = cancelButton(dialog);
  ASSERT_NE(cancel, nullptr);

  pressThroughWindow(cancel);
  pressThroughWindow(cancel);
  EXPECT_EQ(cancels, 2);
  ASSERT_NE(openDialog(), nullptr) << "the cancel button closed the dialog itself";
  EXPECT_TRUE(cancel->isEnabled());

  send(1, QStringLiteral("已取消"), false);
  EXPECT_EQ(openDialog(), nullptr);
  flushDeletes();
}

}  // namespace
}  // namespace gpr_progress_dialog_test
