// A project list whose cards show each project's first photos: the covers are read after every load, refreshed
// with a project whenever one of the tool's per-project events names it, and dropped with a deleted project.
// A tool supplies its repository calls, its cover read and its log texts.
#pragma once

#include <qcoro/qcorotask.h>

#include <QDebug>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "controller/project_list/project_list_controller.h"
#include "utils/event_bus.h"

struct CoveredProjectListTexts {
  QString coversFailed;   // the prefix of a failed cover read
  QString refreshFailed;  // the prefix of a failed refresh
};

template <class Record, class Image>
class CoveredProjectListController : public ProjectListController<Record> {
 public:
  using Covers = std::map<std::int64_t, std::vector<Image>>;
  // The first photos of each of the given projects; a project without photos has no entry.
  using CoverRead = std::function<QCoro::Task<Covers>(std::vector<std::int64_t> projectIds)>;
  using DebugLog = std::function<void(const QString&)>;

  // Each project's first photos by import; a project without photos has no entry.
  const Covers& projectImages() const { return _projectImages; }

  // Completes once the work started without waiting (cover reads, refreshes) has ended.
  QCoro::Task<> idle() {
    while (!_pending.empty()) {
      QCoro::Task<> next = std::move(_pending.front());
      _pending.erase(_pending.begin());
      co_await next;
    }
  }

 protected:
  CoveredProjectListController(ProjectListCalls<Record> calls, CoverRead readCovers, CoveredProjectListTexts texts,
                               DebugLog debugLog, QObject* parent)
      : ProjectListController<Record>(std::move(calls), parent),
        _readCovers(std::move(readCovers)),
        _texts(std::move(texts)),
        _debugLog(std::move(debugLog)) {
    if (!_debugLog) _debugLog = [](const QString& line) { qDebug().noquote() << line; };
  }

  // Refreshes the named project on each of the events until _stopListening; then loads the list, once
  // `prepare` (when given) has ended. A failed preparation stops the load and is the tool's to report.
  void _listenAndLoad(EventBus& events, std::initializer_list<const char*> refreshEvents,
                      std::function<QCoro::Task<>()> prepare = {}) {
    for (const char* event : refreshEvents) {
      this->_listenForProjectIds(events, event, [this](std::int64_t projectId) { _start(_refreshProject(projectId)); });
    }
    _start(prepare ? _loadAfter(std::move(prepare)) : this->loadProjects());
  }

 private:
  void _start(QCoro::Task<> task) {
    std::erase_if(_pending, [](const QCoro::Task<>& pending) { return pending.isReady(); });
    _pending.push_back(std::move(task));
  }

  void _log(const QString& prefix, const std::exception& error) const {
    _debugLog(prefix + QString::fromUtf8(error.what()));
  }

  QCoro::Task<> _loadAfter(std::function<QCoro::Task<>()> prepare) {
    QPointer<ProjectListSource> self(this);
    auto preparing = prepare();
    co_await preparing;
    if (!self) co_return;
    auto loading = this->loadProjects();
    co_await loading;
  }

  void _onListLoaded(std::vector<Record> projects) override {
    std::vector<std::int64_t> ids;
    ids.reserve(projects.size());
    for (const Record& project : projects) ids.push_back(project.id);
    _start(_loadCoversOrLog(std::move(ids)));
  }

  void _dropCovers(std::int64_t projectId) override { _projectImages.erase(projectId); }

  QCoro::Task<> _loadCoversOrLog(std::vector<std::int64_t> projectIds) {
    QPointer<ProjectListSource> self(this);
    try {
      auto loading = _loadCovers(std::move(projectIds));
      co_await loading;
    } catch (const std::exception& error) {
      if (self) _log(_texts.coversFailed, error);
    }
  }

  QCoro::Task<> _loadCovers(std::vector<std::int64_t> projectIds) {
    QPointer<ProjectListSource> self(this);
    const CoverRead read = _readCovers;
    auto reading = read(projectIds);
    Covers found = co_await reading;
    if (!self) co_return;
    // A project whose photos are all gone has no entry in the answer: its old photos go too.
    for (std::int64_t projectId : projectIds) _projectImages.erase(projectId);
    _projectImages.merge(found);
    Q_EMIT this->coversChanged();
  }

  QCoro::Task<> _refreshProject(std::int64_t projectId) {
    QPointer<ProjectListSource> self(this);
    try {
      auto recounting = this->_recountListed(projectId);
      const std::optional<Record> project = co_await recounting;
      if (!project || !self) co_return;
      auto loading = _loadCovers({projectId});
      co_await loading;
    } catch (const std::exception& error) {
      if (self) _log(_texts.refreshFailed, error);
    }
  }

  CoverRead _readCovers;
  CoveredProjectListTexts _texts;
  DebugLog _debugLog;
  Covers _projectImages;
  std::vector<QCoro::Task<>> _pending;
};
