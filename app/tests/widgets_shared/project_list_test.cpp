// The shared project list over a small tool made here: notes kept in memory behind the tool's calls, each
// listed note's name as its cover material. One table of the list's behaviours, the loading flag over
// overlapping loads, and a load that outlives its list.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "controller/project_list/project_list_controller.h"
#include "page/component/common/view_util_loading.h"
#include "run_until_done.h"
#include "support/answer_gate.h"
#include "utils/event_bus.h"

namespace {

using test_support::runUntilDone;

struct Note {
  std::int64_t id = 0;
  QString name;
  std::int64_t createdAt = 0;
  std::int64_t lineCount = 0;
  bool operator==(const Note&) const = default;
};

// The notes tool's storage: its rows, the counts a recount finds, the one call that fails, and gates that
// hold the reads back while `holdReads` is set.
struct NoteShelf {
  // Kept in insertion order and handed out that way, so the newest-first order seen in the tests
  // has to come from the list itself.
  std::vector<Note> rows;
  // Recounting copies from here into the row. It reads with `operator[]`, so an id without an
  // entry counts as 0 and gains an entry.
  std::map<std::int64_t, std::int64_t> countedLines;
  // Compared with the exact name that a call passes to `failIf`. It holds one name, so one kind of
  // call fails at a time.
  QString failing;
  bool holdReads = false;
  // One gate per held read, in the order the reads began, so index 0 belongs to the first load.
  // The pointers keep a gate at its address when a later read grows the vector while an earlier
  // one is still suspended in it.
  std::vector<std::unique_ptr<AnswerGate>> heldReads;
  // Counts reads begun, including those still held at a gate and those that then fail.
  int readAlls = 0;
  // The overlay's message and references while a row was being deleted.
  QString overlayWhileRemoving;
  int overlayReferencesWhileRemoving = 0;

  // Called inside the coroutines below, so the exception is kept in the task and comes out where
  // the task is awaited, not where it is created.
  void failIf(const QString& call) const {
    if (failing == call) throw std::runtime_error(call.toStdString() + " failed");
  }
  // The pointer goes into `rows` and is good until a row is added or erased. Null means that no
  // row has this id.
  Note* row(std::int64_t id) {
    const auto found = std::ranges::find(rows, id, &Note::id);
    return found == rows.end() ? nullptr : &*found;
  }
};

// Takes the shelf by value so that the coroutine's frame owns a share of it. A read suspended at
// its gate can then go on after the list that started it is destroyed.
QCoro::Task<std::vector<Note>> readAllNotes(std::shared_ptr<NoteShelf> shelf) {
  ++shelf->readAlls;
  if (shelf->holdReads) {
    shelf->heldReads.push_back(std::make_unique<AnswerGate>());
    // Closed before it is awaited, so the read stops here until a test calls `open()`.
    shelf->heldReads.back()->close();
    co_await shelf->heldReads.back()->pass();
  }
  // Checked after the gate, so a held read obeys the value `failing` has when it resumes, not when
  // it began. The overlap test uses this to fail the first of two reads already running.
  shelf->failIf(QStringLiteral("readAll"));
  std::vector<Note> rows = shelf->rows;  // co_return moves from what it names
  co_return rows;
}

// Hands back a copy of the row, or nothing for an unknown id. Later changes to `rows` do not reach
// the copy.
QCoro::Task<std::optional<Note>> readNote(std::shared_ptr<NoteShelf> shelf, std::int64_t id) {
  shelf->failIf(QStringLiteral("read"));
  const Note* found = shelf->row(id);
  co_return found ? std::optional<Note>(*found) : std::nullopt;
}

QCoro::Task<> recountNote(std::shared_ptr<NoteShelf> shelf, std::int64_t id) {
  shelf->failIf(QStringLiteral("recount"));
  // An id without a row is passed over without an error; it shows up in the read that follows,
  // which then finds nothing.
  if (Note* found = shelf->row(id)) found->lineCount = shelf->countedLines[id];
  co_return;
}

QCoro::Task<> renameNote(std::shared_ptr<NoteShelf> shelf, std::int64_t id, QString name) {
  shelf->failIf(QStringLiteral("rename"));
  if (Note* found = shelf->row(id)) found->name = name;
  co_return;
}

QCoro::Task<std::int64_t> removeNote(std::shared_ptr<NoteShelf> shelf, std::int64_t id) {
  // Noted before the possible failure, so that the failed deletion can also be checked for having
  // had the overlay up.
  shelf->overlayWhileRemoving = ViewUtilLoading::ui().message;
  shelf->overlayReferencesWhileRemoving = ViewUtilLoading::referenceCount();
  shelf->failIf(QStringLiteral("remove"));
  // The result is the number of rows erased: 1 for a stored id, 0 for an unknown one.
  co_return static_cast<std::int64_t>(std::erase_if(shelf->rows, [id](const Note& note) { return note.id == id; }));
}

// Answers with the id alone; the list has to read the row back through `readNote` to get the note.
QCoro::Task<std::int64_t> storeNote(std::shared_ptr<NoteShelf> shelf, Note note) {
  shelf->rows.push_back(note);
  co_return note.id;
}

// An id whose row the tool never stored: the creation cannot be read back.
QCoro::Task<std::int64_t> lostNote(std::int64_t id) { co_return id; }

// The notes tool's list controller: a note's cover is its name, dropped with the note.
class NoteList final : public ProjectListController<Note> {
 public:
  // The base class is initialised before `_shelf`, so the lambdas copy `shelf` while it still
  // holds the pointer and the move comes last. The lambdas are plain functions that pass their
  // copy on by value: a coroutine lambda would instead reach for captures that die with the
  // controller.
  NoteList(std::shared_ptr<NoteShelf> shelf, EventBus& events)
      : ProjectListController<Note>(ProjectListCalls<Note>{
            .readAll = [shelf] { return readAllNotes(shelf); },
            .read = [shelf](std::int64_t id) { return readNote(shelf, id); },
            .recount = [shelf](std::int64_t id) { return recountNote(shelf, id); },
            .rename = [shelf](std::int64_t id, QString name) { return renameNote(shelf, id, std::move(name)); },
            .remove = [shelf](std::int64_t id) { return removeNote(shelf, id); },
        }),
        _shelf(std::move(shelf)) {
    // The callback runs with an id already taken from the event; an event without one does not
    // reach `announced`.
    _listenForProjectIds(events, "note_updated", [this](std::int64_t id) { announced.push_back(id); });
  }

  // Opens the base class's creation step to the tests. It gets the task that yields the new id and
  // gives back the note as read from the shelf, or nothing if that id has no row.
  QCoro::Task<std::optional<Note>> create(Note note) { return _listCreated(storeNote(_shelf, std::move(note))); }
  QCoro::Task<std::optional<Note>> createLost(std::int64_t id) { return _listCreated(lostNote(id)); }
  QCoro::Task<std::optional<Note>> recount(std::int64_t id) { return _recountListed(id); }
  void stopListening() { _stopListening(); }

  // What the cover pass has produced so far, by project id. A new load overwrites entries but
  // removes none; they leave through `_dropCovers`.
  std::map<std::int64_t, QString> covers;
  std::vector<std::int64_t> renamed;
  std::vector<std::int64_t> announced;

 private:
  // Writes a cover for every loaded note, also where one exists, which is how a renamed note's
  // cover changes from "c" to "c2" after the reload.
  void _onListLoaded(std::vector<Note> notes) override {
    for (const Note& note : notes) covers[note.id] = note.name;
  }
  void _dropCovers(std::int64_t id) override { covers.erase(id); }
  void _onRenamed(std::int64_t id) override { renamed.push_back(id); }

  std::shared_ptr<NoteShelf> _shelf;
};

// `lineCount` starts at 0, so a later 12 can only come from a recount.
Note note(std::int64_t id, const char* name, std::int64_t createdAt) {
  return Note{.id = id, .name = QString::fromUtf8(name), .createdAt = createdAt, .lineCount = 0};
}

// Keeps the order of the notes, so comparing the result also checks the sorting.
std::vector<std::int64_t> idsOf(const std::vector<Note>& notes) {
  std::vector<std::int64_t> ids;
  for (const Note& note : notes) ids.push_back(note.id);
  return ids;
}

// A map is walked by ascending key, so the expected covers are written in id order, not in list
// order.
std::vector<std::int64_t> keysOf(const std::map<std::int64_t, QString>& covers) {
  std::vector<std::int64_t> ids;
  for (const auto& [id, cover] : covers) ids.push_back(id);
  return ids;
}

// All zero by default, so a case that writes `{}` expects no signal at all.
struct Counts {
  int lists = 0;
  int covers = 0;
  int loading = 0;
};

// The lambdas hold `counts` by reference, so it has to stay alive for as long as the list may
// emit. Signals sent before this call are not counted.
void count(NoteList& list, Counts& counts) {
  QObject::connect(&list, &ProjectListSource::projectsChanged, &list, [&counts] { ++counts.lists; });
  QObject::connect(&list, &ProjectListSource::coversChanged, &list, [&counts] { ++counts.covers; });
  QObject::connect(&list, &ProjectListSource::loadingChanged, &list, [&counts] { ++counts.loading; });
}

TEST(ProjectListTest, ListBehavioursOverASmallTool) {
  struct Case {
    const char* what;
    QString failing;
    // Runs after the list has loaded its three notes and `failing` has been set; an exception it
    // lets through is what `fails` speaks of.
    std::function<QCoro::Task<>(NoteList&, NoteShelf&, EventBus&)> act;
    bool fails;
    std::vector<std::int64_t> listed;  // in list order afterwards
    std::vector<std::int64_t> covered;
    Counts changes;  // signals during the act
    std::function<void(const NoteList&, const NoteShelf&)> alsoExpect;
  };
  const Case cases[] = {
      {"a load lists newest first and starts the cover pass", {},
       [](NoteList& list, NoteShelf& shelf, EventBus&) -> QCoro::Task<> {
         // Put straight into storage, so the list can learn of it only by loading. Its time 15
         // lies between 20 and 10, which places id 4 between 3 and 1.
         shelf.rows.push_back(note(4, "d", 15));
         co_await list.loadProjects();
       },
       false, {2, 3, 4, 1}, {1, 2, 3, 4}, {.lists = 1, .covers = 0, .loading = 2}, {}},
      {"a failed load reaches the caller, keeps the list and clears the loading flag", QStringLiteral("readAll"),
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> { co_await list.loadProjects(); },
       true, {2, 3, 1}, {1, 2, 3}, {.lists = 0, .covers = 0, .loading = 2},
       [](const NoteList& list, const NoteShelf&) { EXPECT_FALSE(list.isLoading()); }},
      {"a created project goes first without a reload and without covers", {},
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> {
         // Created at 0, the note is the oldest of all and sorting would put it last. The expected
         // {7, 2, 3, 1} shows that it is placed in front instead.
         const std::optional<Note> created = co_await list.create(note(7, "new", 0));
         EXPECT_EQ(created.value_or(Note{}).name, QStringLiteral("new"));
       },
       false, {7, 2, 3, 1}, {1, 2, 3}, {.lists = 1, .covers = 0, .loading = 0},
       [](const NoteList&, const NoteShelf& shelf) { EXPECT_EQ(shelf.readAlls, 1) << "no reload"; }},
      {"a creation that cannot be read back lists nothing", {},
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> {
         const std::optional<Note> created = co_await list.createLost(8);
         EXPECT_FALSE(created.has_value());
       },
       false, {2, 3, 1}, {1, 2, 3}, {}, {}},
      {"a rename writes, reloads the list and then tells the tool", {},
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> { co_await list.renameProject(3, QStringLiteral("c2")); },
       false, {2, 3, 1}, {1, 2, 3}, {.lists = 1, .covers = 0, .loading = 2},
       [](const NoteList& list, const NoteShelf& shelf) {
         // Index 1 is id 3 in the order 2, 3, 1; a rename leaves `createdAt` alone, so the place
         // stays.
         EXPECT_EQ(list.projects()[1].name, QStringLiteral("c2"));
         EXPECT_EQ(list.covers.at(3), QStringLiteral("c2")) << "the reload's cover pass";
         EXPECT_EQ(list.renamed, std::vector<std::int64_t>{3});
         // One read from the setup and one from the reload after the rename.
         EXPECT_EQ(shelf.readAlls, 2);
       }},
      {"a failed rename reaches the caller without a reload", QStringLiteral("rename"),
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> { co_await list.renameProject(3, QStringLiteral("c2")); },
       true, {2, 3, 1}, {1, 2, 3}, {},
       [](const NoteList& list, const NoteShelf& shelf) {
         EXPECT_TRUE(list.renamed.empty());
         EXPECT_EQ(shelf.readAlls, 1);
       }},
      {"a deletion drops the project and its covers under the loading overlay", {},
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> { co_await list.deleteProject(3); },
       false, {2, 1}, {1, 2}, {.lists = 1, .covers = 1, .loading = 0},
       [](const NoteList&, const NoteShelf& shelf) {
         // Both values were taken inside `removeNote`, as the overlay is gone again by the time
         // this runs.
         EXPECT_EQ(shelf.overlayWhileRemoving, QStringLiteral("正在删除项目…"));
         EXPECT_EQ(shelf.overlayReferencesWhileRemoving, 1);
       }},
      {"a failed deletion keeps the project and its covers and releases the overlay", QStringLiteral("remove"),
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> { co_await list.deleteProject(3); },
       true, {2, 3, 1}, {1, 2, 3}, {},
       [](const NoteList&, const NoteShelf& shelf) { EXPECT_EQ(shelf.overlayReferencesWhileRemoving, 1); }},
      {"a recount replaces the listed entry", {},
       [](NoteList& list, NoteShelf& shelf, EventBus&) -> QCoro::Task<> {
         shelf.countedLines[1] = 12;
         const std::optional<Note> recounted = co_await list.recount(1);
         EXPECT_EQ(recounted.value_or(Note{}).lineCount, 12);
       },
       false, {2, 3, 1}, {1, 2, 3}, {.lists = 1, .covers = 0, .loading = 0},
       [](const NoteList& list, const NoteShelf&) { EXPECT_EQ(list.projects()[2].lineCount, 12); }},
      {"a recount of a project not listed adds nothing", {},
       [](NoteList& list, NoteShelf& shelf, EventBus&) -> QCoro::Task<> {
         // Stored but never loaded: the recount finds the row and returns it, while the list,
         // which has no entry 9 to replace, stays as it was and sends no signal.
         shelf.rows.push_back(note(9, "elsewhere", 99));
         const std::optional<Note> recounted = co_await list.recount(9);
         EXPECT_TRUE(recounted.has_value());
       },
       false, {2, 3, 1}, {1, 2, 3}, {}, {}},
      {"a recount of a project gone is none", {},
       [](NoteList& list, NoteShelf&, EventBus&) -> QCoro::Task<> {
         // No row 42 exists, so `recountNote` changes nothing and the read after it gives no note.
         const std::optional<Note> recounted = co_await list.recount(42);
         EXPECT_FALSE(recounted.has_value());
       },
       false, {2, 3, 1}, {1, 2, 3}, {}, {}},
      {"the tool hears its events that carry a project id, until it stops listening", {},
       [](NoteList& list, NoteShelf&, EventBus& events) -> QCoro::Task<> {
         // Of these four events just the first counts: the second carries no id, the third has
         // another name, and the fourth comes after listening stopped. So `announced` ends as {2}.
         events.emit(QStringLiteral("note_updated"), QVariant::fromValue<qint64>(2));
         events.emit(QStringLiteral("note_updated"));
         events.emit(QStringLiteral("other_event"), QVariant::fromValue<qint64>(3));
         list.stopListening();
         events.emit(QStringLiteral("note_updated"), QVariant::fromValue<qint64>(1));
         co_return;
       },
       false, {2, 3, 1}, {1, 2, 3}, {},
       [](const NoteList& list, const NoteShelf&) { EXPECT_EQ(list.announced, std::vector<std::int64_t>{2}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new shelf, bus and list per case, so no row, count or cover carries over to the next.
    const auto shelf = std::make_shared<NoteShelf>();
    shelf->rows = {note(1, "a", 10),
                   note(2, "b", 30),
                   note(3, "c", 20)};
    EventBus events;
    NoteList list(shelf, events);
    // This load comes before `failing` is set and before the signals are counted. It therefore
    // succeeds in every case and its own signals stay out of `changes`, but it does make
    // `readAlls` 1.
    runUntilDone(list.loadProjects());
    ASSERT_EQ(idsOf(list.projects()), (std::vector<std::int64_t>{2, 3, 1}));
    shelf->failing = c.failing;
    Counts changes;
    count(list, changes);

    bool failed = false;
    try {
      runUntilDone(c.act(list, *shelf, events));
    } catch (const std::runtime_error&) {
      // Just the error type thrown by `failIf` is taken as the expected failure; another exception
      // would leave the loop and fail the test.
      failed = true;
    }
    EXPECT_EQ(failed, c.fails);
    EXPECT_EQ(idsOf(list.projects()), c.listed);
    EXPECT_EQ(list.projectCount(), static_cast<int>(c.listed.size()));
    EXPECT_EQ(keysOf(list.covers), c.covered);
    EXPECT_EQ(changes.lists, c.changes.lists);
    EXPECT_EQ(changes.covers, c.changes.covers);
    EXPECT_EQ(changes.loading, c.changes.loading);
    // Checked after each case, so a deletion that throws has to release the overlay as well.
    EXPECT_EQ(ViewUtilLoading::referenceCount(), 0) << "the overlay is released";
    if (c.alsoExpect) c.alsoExpect(list, *shelf);
  }
}

TEST(ProjectListTest, OverlappingLoadsKeepTheListLoadingUntilTheLastEnds) {
  const auto shelf = std::make_shared<NoteShelf>();
  shelf->rows = {note(1, "a", 10)};
  shelf->holdReads = true;
  EventBus events;
  NoteList list(shelf, events);
  Counts changes;
  count(list, changes);

  // Both loads run up to their gates as soon as they are called, before anything awaits them,
  // which is why two gates exist on the next check.
  auto first = list.loadProjects();
  auto second = list.loadProjects();
  ASSERT_EQ(shelf->heldReads.size(), 2u);
  EXPECT_TRUE(list.isLoading());
  EXPECT_EQ(changes.loading, 1) << "one change from idle to loading";

  // Set while both reads are held; opening gate 0 alone lets the first read meet it.
  shelf->failing = QStringLiteral("readAll");
  shelf->heldReads[0]->open();
  EXPECT_THROW(runUntilDone(std::move(first)), std::runtime_error);
  EXPECT_TRUE(list.isLoading()) << "the second load still runs";

  // Cleared before gate 1 opens, or the second read would fail too.
  shelf->failing.clear();
  shelf->heldReads[1]->open();
  runUntilDone(std::move(second));
  EXPECT_FALSE(list.isLoading());
  // On when the first load began, off when the second ended. The failed first load in between sent
  // nothing.
  EXPECT_EQ(changes.loading, 2);
  EXPECT_EQ(idsOf(list.projects()), std::vector<std::int64_t>{1});
}

TEST(ProjectListTest, ALoadThatOutlivesItsListTouchesNothing) {
  const auto shelf = std::make_shared<NoteShelf>();
  shelf->rows = {note(1, "a", 10)};
  shelf->holdReads = true;
  EventBus events;
  auto list = std::make_unique<NoteList>(shelf, events);
  auto loading = list->loadProjects();
  // The list goes while its read is still at the gate. The task is held by the test and the shelf
  // by the read's own pointer, so both are still there when the gate opens.
  list.reset();
  shelf->heldReads[0]->open();
  // Has to finish without an exception although there is no list left to fill.
  runUntilDone(std::move(loading));
  EXPECT_EQ(shelf->readAlls, 1);
}

}  // namespace
