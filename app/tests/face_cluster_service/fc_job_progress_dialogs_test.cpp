// The four event-driven progress dialogs, driven through events on their own bus: which events they take,
// what they show, what their cancel buttons do and when they close.
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

#include "face_cluster/flow/fc_progress_events.h"
#include "page/component/common/progress_ring.h"
#include "page/component/common/runner_progress_dialog.h"
#include "face_cluster/page/fc_job_progress_dialogs.h"
#include "widgets/widget_fixture.h"

namespace {

// The tests open their dialogs for this project; kProject + 1 stands for a foreign one, whose
// events and lookups must have no effect.
constexpr int64_t kProject = 7;
// Sent with running false and a progress below 1, whereas the last events of a finished job carry
// progress 1.
const QString kJobDialogCancelled = QStringLiteral("已取消");

// Being both the interface the dialogs call and a RegisteredController, one type serves the plain
// lookup and the ServiceRegistry test. Calls are kept in order, so a repeated cancel or the wrong
// operation shows up as a different list.
struct RecordingControl : FcProgressJobControl, RegisteredController {
  void cancelClustering() override { calls.push_back(QStringLiteral("clustering")); }
  void cancelExport() override { calls.push_back(QStringLiteral("export")); }
  void cancelOcrAutoNaming() override { calls.push_back(QStringLiteral("ocr")); }
  void cancelImportTargetPerson() override { calls.push_back(QStringLiteral("import")); }
  QStringList calls;
};

// The order has to match the rows of dialogKinds(): the progress test uses the enum value as an
// index into that table, and the completion test takes row 3 for the target import. Reordering one
// alone would send events under another dialog's name.
enum class Kind { cluster, exporting, ocr, targetImport };

// One dialog kind: how to make it, how to say something in its events, and what it does.
struct DialogKind {
  const char* name;
  Kind kind;
  QString eventName;
  QString initialMessage;
  int maxWidth;
  QString cancelOperation;
  // Whether pressing cancel closes the dialog at once, without waiting for an event from the job.
  bool cancelCloses;
  // Whether a last event with the cancelled message closes a dialog whose own cancel button was
  // not pressed. In each row this is the opposite of cancelCloses.
  bool closesWhenCancelled;
};

// The table is built on the first call and then kept, so references to its rows stay valid across
// the loops of the tests.
const std::vector<DialogKind>& dialogKinds() {
  static const std::vector<DialogKind> kinds = {
      {"cluster", Kind::cluster, "fc_cluster_progress", QStringLiteral("正在处理…"), 220, "clustering", false, true},
      {"export", Kind::exporting, "fc_export_progress", QStringLiteral("准备开始..."), 220, "export", true, false},
      {"ocr", Kind::ocr, "fc_ocr_auto_name_progress", QStringLiteral("准备开始..."), 360, "ocr", true, false},
      {"target import", Kind::targetImport, "fc_target_person_import_progress", QStringLiteral("准备开始..."), 220,
       "import", true, false},
  };
  return kinds;
}

// The event value of `kind` with a fraction; the text-recognition event carries it as current of 100.
QVariant eventOf(Kind kind, int64_t projectId, double progress, const QString& message, bool running) {
  // Each kind needs its own record type, because a dialog ignores a value of another type even
  // under its own event name. The empty value at the end is reached only by a number outside the
  // enum.
  switch (kind) {
    case Kind::cluster: return QVariant::fromValue(FcClusterProgressEvent{projectId, progress, message, running});
    case Kind::exporting: return QVariant::fromValue(FcExportProgressEvent{projectId, progress, message, running});
    case Kind::targetImport:
      return QVariant::fromValue(FcTargetPersonImportProgressEvent{projectId, progress, message, running});
    // The cast cuts off decimals: 0.5 becomes 50 of 100, but 0.29 would become 28, since 0.29 *
    // 100 lies just below 29. A new fraction checked for this dialog should survive that.
    case Kind::ocr:
      return QVariant::fromValue(
          FcOcrAutoNameProgressEvent{projectId, static_cast<int64_t>(progress * 100), 100, message, running});
  }
  return {};
}

// The bus and the control belong to this class and are destroyed before the members of
// WidgetFixture, the window among them. The dialogs must therefore have let go of the bus by the
// end of TearDown, which checks it.
class FcJobProgressDialogsTest : public WidgetFixture {
 protected:
  // Returns a plain pointer to a dialog that the window side owns. Tests still read it after the
  // dialog has closed, so flushDeletes() may only run once they are done with it.
  FcEventProgressDialog* open(Kind kind, bool withControl = true) {
    FcProgressJobControlLookup lookup;
    if (withControl) {
      // Answers null for a foreign project, so a dialog that asked with the wrong id would leave
      // no recorded call. Without control the lookup stays default-constructed.
      lookup = [this](int64_t projectId) -> FcProgressJobControl* { return projectId == kProject ? &control : nullptr; };
    }
    std::unique_ptr<FcEventProgressDialog> dialog;
    switch (kind) {
      case Kind::cluster: dialog = std::make_unique<ClusterProgressDialog>(kProject, lookup, events); break;
      case Kind::exporting: dialog = std::make_unique<ExportProgressDialog>(kProject, lookup, events); break;
      case Kind::ocr: dialog = std::make_unique<OcrAutoNameProgressDialog>(kProject, lookup, events); break;
      case Kind::targetImport:
        // The only dialog with a completion action. The counter shows that it runs once for a
        // finished import and not at all for a cancelled one.
        dialog = std::make_unique<TargetPersonImportProgressDialog>(kProject, [this] { ++completions; }, lookup,
                                                                    events);
        break;
    }
    // Taken before the move below, which leaves the unique_ptr empty.
    FcEventProgressDialog* view = dialog.get();
    // An ASSERT cannot be used here, since it needs a function returning void.
    EXPECT_NE(FcEventProgressDialog::open(window.get(), std::move(dialog)), nullptr);
    return view;
  }
  // Pairs the event name with the record type that belongs to it; tests of mismatched pairs call
  // events.emit themselves.
  void send(const DialogKind& kind, double progress, const QString& message, bool running, int64_t project = kProject) {
    events.emit(kind.eventName, eventOf(kind.kind, project, progress, message, running));
  }
  // Null means that no such button is on offer, which some tests expect. isVisibleTo(dialog) looks
  // only at the widgets up to the dialog, so the answer does not depend on the window being on
  // screen.
  QPushButton* button(const FcEventProgressDialog* dialog, const QString& text) const {
    settle();  // new button rows show once their layout has run
    for (QPushButton* candidate : dialog->body()->actionArea()->findChildren<QPushButton*>()) {
      if (candidate->text() == text && candidate->isVisibleTo(dialog)) return candidate;  // replaced rows linger
    }
    return nullptr;
  }
  // The ring counts in percent while progress() is a fraction: 0.5 sent reads 50 here. A ring
  // without a value gives -1, so it cannot pass for one standing at 0.
  double ringPercent(const FcEventProgressDialog* dialog) const {
    return dialog->body()->indicator()->ring()->value().value_or(-1);
  }
  void TearDown() override {
    // The base class goes first because dialogs a test left open go away with the window; counting
    // before that would report their rightful listeners.
    WidgetFixture::TearDown();
    EXPECT_EQ(events.listenerCount(QStringLiteral("fc_cluster_progress")) +
                  events.listenerCount(QStringLiteral("fc_export_progress")) +
                  events.listenerCount(QStringLiteral("fc_ocr_auto_name_progress")) +
                  events.listenerCount(QStringLiteral("fc_target_person_import_progress")),
              0)
        << "a dialog that went away still listens";
  }

  EventBus events;
  RecordingControl control;
  // Starts at 0 in every test, since each gets a fresh fixture, but the rounds of a loop inside
  // one test share it.
  int completions = 0;
};

TEST_F(FcJobProgressDialogsTest, OpensWithItsMessageWidthAndCancelButtonAndFollowsItsProjectsEvents) {
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    FcEventProgressDialog* dialog = open(kind.kind);
    EXPECT_EQ(dialog->body()->messageLabel()->text(), kind.initialMessage);
    EXPECT_EQ(dialog->body()->maximumWidth(), kind.maxWidth);
    EXPECT_EQ(ringPercent(dialog), 0);
    QPushButton* cancel = button(dialog, QStringLiteral("取消"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->size(), QSize(200, 40));

    send(kind, 0.5, QStringLiteral("正在处理 5/10"), true);
    EXPECT_EQ(dialog->body()->messageLabel()->text(), QStringLiteral("正在处理 5/10"));
    EXPECT_DOUBLE_EQ(ringPercent(dialog), 50);

    // Another project, another job's event name, and a value of another record type change nothing.
    send(kind, 0.9, QStringLiteral("别的项目"), true, kProject + 1);
    // Must differ from the kind under test: clustering borrows the export row, the other three
    // borrow clustering.
    const DialogKind& other = kind.kind == Kind::cluster ? dialogKinds()[1] : dialogKinds()[0];
    // The right name and project with a foreign record. It says running false, so isRunning()
    // below would give away a dialog that took it.
    events.emit(kind.eventName, eventOf(other.kind, kProject, 0.9, QStringLiteral("别的任务"), false));
    // A bare number equal to the project id must not pass for a record either.
    events.emit(kind.eventName, QVariant::fromValue<qlonglong>(kProject));
    send(other, 0.9, QStringLiteral("别的任务"), false);
    EXPECT_EQ(dialog->message(), QStringLiteral("正在处理 5/10"));
    EXPECT_DOUBLE_EQ(ringPercent(dialog), 50);
    EXPECT_TRUE(dialog->isRunning());
    EXPECT_NE(openDialog(), nullptr);

    // Progress 1 with running false closes all four kinds, even with an empty message.
    send(kind, 1, QString(), false);
    EXPECT_EQ(openDialog(), nullptr) << "the last event did not close the dialog";
    flushDeletes();
  }
}

// Clustering keeps its fraction within 0 and 1, export is cut at 1, and the import shows what was
// sent. Text recognition divides current by total: 1 of 4 gives 0.25, 5 of 4 is cut to 1, and a
// total of 0 gives 0 instead of a division by zero.
TEST_F(FcJobProgressDialogsTest, ShownProgressFollowsEachDialogsRule) {
  struct Case {
    const char* name;
    Kind kind;
    QVariant event;
    double shown;
  };
  const Case cases[] = {
      {"cluster above 1", Kind::cluster, QVariant::fromValue(FcClusterProgressEvent{kProject, 1.7, "", true}), 1},
      {"cluster below 0", Kind::cluster, QVariant::fromValue(FcClusterProgressEvent{kProject, -0.2, "", true}), 0},
      {"export above 1", Kind::exporting, QVariant::fromValue(FcExportProgressEvent{kProject, 3, "", true}), 1},
      {"import as sent", Kind::targetImport,
       QVariant::fromValue(FcTargetPersonImportProgressEvent{kProject, 1.7, "", true}), 1.7},
      {"ocr current over total", Kind::ocr, QVariant::fromValue(FcOcrAutoNameProgressEvent{kProject, 1, 4, "", true}),
       0.25},
      {"ocr past the total", Kind::ocr, QVariant::fromValue(FcOcrAutoNameProgressEvent{kProject, 5, 4, "", true}), 1},
      {"ocr without a total", Kind::ocr, QVariant::fromValue(FcOcrAutoNameProgressEvent{kProject, 3, 0, "", true}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FcEventProgressDialog* dialog = open(c.kind);
    events.emit(dialogKinds()[static_cast<size_t>(c.kind)].eventName, c.event);
    EXPECT_DOUBLE_EQ(dialog->progress(), c.shown);
    EXPECT_FALSE(dialog->body()->messageLabel()->isVisibleTo(dialog)) << "an empty message is left out";
    // All these events say the job is running, so the dialog is still open and has to be closed by
    // hand before the next round.
    openDialog()->finish();
    flushDeletes();
  }
}

TEST_F(FcJobProgressDialogsTest, CancelCallsTheControllerAndClosesAllButTheClusteringDialog) {
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    // The control outlives the rounds, so calls of the previous kind would spoil the comparison.
    control.calls.clear();
    FcEventProgressDialog* dialog = open(kind.kind);
    send(kind, 0.3, QStringLiteral("处理中"), true);
    QTest::mouseClick(button(dialog, QStringLiteral("取消")), Qt::LeftButton);
    EXPECT_EQ(control.calls, QStringList{kind.cancelOperation});
    EXPECT_EQ(openDialog() == nullptr, kind.cancelCloses);

    // The job's later events: a closed dialog ignores them; the clustering dialog follows them to the end.
    send(kind, 0.6, QStringLiteral("仍在处理"), true);
    // The closed dialog can still be read because its deletion waits for flushDeletes(). Its
    // message stays at the one from before the click, while clustering has moved on.
    EXPECT_EQ(dialog->message(), kind.cancelCloses ? QStringLiteral("处理中") : QStringLiteral("仍在处理"));
    send(kind, 0.6, kJobDialogCancelled, false);
    EXPECT_EQ(openDialog(), nullptr);
    EXPECT_EQ(completions, 0) << "a cancelled import ran its completion";
    flushDeletes();
  }
}

TEST_F(FcJobProgressDialogsTest, ACancelledLastEventClosesOnlyTheClusteringDialog) {
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    FcEventProgressDialog* dialog = open(kind.kind);
    send(kind, 0.4, kJobDialogCancelled, false);
    // Nobody pressed cancel in this dialog, so the other three are still open when the event
    // arrives. They stay to show the message, without a cancel button.
    EXPECT_EQ(openDialog() == nullptr, kind.closesWhenCancelled);
    if (!kind.closesWhenCancelled) {
      EXPECT_EQ(button(dialog, QStringLiteral("取消")), nullptr) << "a stopped job still offers cancel";
      EXPECT_EQ(dialog->message(), kJobDialogCancelled);
      openDialog()->finish();
    }
    flushDeletes();
  }
}

TEST_F(FcJobProgressDialogsTest, AClusteringRunWhoseResultIsStoredOffersToCloseNotToCancel) {
  const QString eventName = QString::fromLatin1(fc_events::kClusterProgress);
  FcEventProgressDialog* dialog = open(Kind::cluster);
  events.emit(eventName, QVariant::fromValue(FcClusterProgressEvent{kProject, 0.95, QStringLiteral("正在保存数据..."), true}));
  EXPECT_NE(button(dialog, QStringLiteral("取消")), nullptr) << "saving can still be cancelled";

  // The fifth value, left at its default in the other events, marks the result as stored while
  // running is still true. That combination swaps the cancel button for the closing one.
  events.emit(eventName, QVariant::fromValue(FcClusterProgressEvent{kProject, 1, QStringLiteral("完成！"), true, true}));
  EXPECT_EQ(dialog->body()->messageLabel()->text(), QStringLiteral("完成！"));
  EXPECT_NE(openDialog(), nullptr) << "the run still reloads the page";
  EXPECT_EQ(button(dialog, QStringLiteral("取消")), nullptr) << "nothing is left to cancel";
  QPushButton* close = button(dialog, QStringLiteral("好的"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->size(), QSize(200, 40));
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_TRUE(control.calls.isEmpty()) << "closing is no cancel";

  events.emit(eventName, QVariant::fromValue(FcClusterProgressEvent{kProject, 1, QStringLiteral("完成！"), false}));
  EXPECT_EQ(dialog->message(), QStringLiteral("完成！")) << "the last event finds no dialog";
  flushDeletes();
}

TEST_F(FcJobProgressDialogsTest, TargetImportCompletionRunsOnceForTwoLastEvents) {
  const DialogKind& kind = dialogKinds()[3];
  open(kind.kind);
  send(kind, 1, QStringLiteral("完成！"), false);
  // Sent before any flushDeletes(), so the dialog object may still exist and must not run its
  // completion again.
  send(kind, 1, QStringLiteral("完成！"), false);
  EXPECT_EQ(openDialog(), nullptr);
  EXPECT_EQ(completions, 1);
}

TEST_F(FcJobProgressDialogsTest, WithoutARegisteredControllerCancelOnlyDoesWhatTheDialogItselfDoes) {
  for (const DialogKind& kind : dialogKinds()) {
    SCOPED_TRACE(kind.name);
    FcEventProgressDialog* dialog = open(kind.kind, false);
    QTest::mouseClick(button(dialog, QStringLiteral("取消")), Qt::LeftButton);
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_EQ(openDialog() == nullptr, kind.cancelCloses);
    // Clustering waits for an event to close it, and without a controller none comes, so it is
    // closed by hand.
    if (openDialog() != nullptr) openDialog()->finish();
    flushDeletes();
  }
}

TEST_F(FcJobProgressDialogsTest, NeitherEscapeNorAClickOutsideClosesTheDialog) {
  open(Kind::exporting);
  QTest::keyClick(openDialog(), Qt::Key_Escape);
  // The point is in the coordinates of the open dialog's host widget, close to its corner and away
  // from the content.
  QTest::mouseClick(openDialog(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
  EXPECT_NE(openDialog(), nullptr);
}

}  // namespace

namespace {

TEST_F(FcJobProgressDialogsTest, TheRegistryLookupFindsOnlyTheProjectsRegisteredController) {
  ServiceRegistry registry;
  auto registered = std::make_unique<RecordingControl>();
  // Kept before the move, since the registry owns the controller afterwards.
  RecordingControl* expected = registered.get();
  registry.put(std::move(registered), controllerTag(kProject));
  const FcProgressJobControlLookup lookup = fcProgressJobControlIn<RecordingControl>(registry);
  EXPECT_EQ(lookup(kProject), expected);
  EXPECT_EQ(lookup(kProject + 1), nullptr);

  auto owned = std::make_unique<ExportProgressDialog>(kProject, lookup, events);
  ExportProgressDialog* dialog = owned.get();
  ASSERT_NE(FcEventProgressDialog::open(window.get(), std::move(owned)), nullptr);
  QTest::mouseClick(button(dialog, QStringLiteral("取消")), Qt::LeftButton);
  // The call arrives at the controller from the registry, not at the fixture's own control.
  EXPECT_EQ(expected->calls, QStringList{QStringLiteral("export")});
}

}  // namespace
