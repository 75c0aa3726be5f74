#include <QCoreApplication>
#include <QStringListModel>
#include <qcoro/qcorotask.h>
#include <gtest/gtest.h>

#include "utils/next_emission.h"

namespace {

void change(QStringListModel& model, const QString& text) { model.setData(model.index(0), text); }

void deliverQueuedCalls() {
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

// Waits for two changes one after the other, as a loop that waits again after each change does.
QCoro::Task<> waitForTwoChanges(QStringListModel* sender, int& resumed) {
  for (int wait = 0; wait < 2; ++wait) {
    co_await nextEmission(sender, &QStringListModel::dataChanged);
    ++resumed;
  }
}

}  // namespace

// Several emissions queued before the loop runs resume the waiter once, from the loop; the ones after the
// first reach nothing, not even the waiter that the resumed loop has already left behind.
TEST(NextEmission, EmissionsQueuedBeforeTheLoopRunsResumeTheWaiterOnceAndNeverAfter) {
  QStringListModel sender(QStringList{QStringLiteral("-")});
  int resumed = 0;
  QCoro::Task<> waiting = waitForTwoChanges(&sender, resumed);
  change(sender, QStringLiteral("a"));
  change(sender, QStringLiteral("b"));
  change(sender, QStringLiteral("c"));
  EXPECT_EQ(resumed, 0) << "resumed from inside the emission";
  deliverQueuedCalls();
  EXPECT_EQ(resumed, 1);
  EXPECT_FALSE(waiting.isReady()) << "the second wait needs an emission of its own";

  change(sender, QStringLiteral("d"));
  deliverQueuedCalls();
  EXPECT_EQ(resumed, 2);
  EXPECT_TRUE(waiting.isReady());
}
