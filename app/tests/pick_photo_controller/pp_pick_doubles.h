// Doubles of what the pick page's controller asks of the app: a folder watch the test drives, photo sizes
// from a table, a retouch that writes a JPEG of its input's colour, and the notices meant for the browsers.
#pragma once

#include <QColor>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pick_photo/controller/pp_folder_watch.h"
#include "pick_photo/controller/pp_pick_seams.h"
#include "utils/view_util.h"

namespace pp_test {

class FakeFolderWatcher final : public PpFolderWatcher {
 public:
  struct Watch {
    QString folder;
    Handler handler;
    bool active = true;
  };
  class Subscription final : public PpFolderSubscription {
   public:
    explicit Subscription(std::shared_ptr<Watch> watch) : _watch(std::move(watch)) {}
    ~Subscription() override { _watch->active = false; }

   private:
    std::shared_ptr<Watch> _watch;
  };

  std::unique_ptr<PpFolderSubscription> watch(const QString& folder, Handler handler) override {
    watches.push_back(std::make_shared<Watch>(Watch{folder, std::move(handler)}));
    return std::make_unique<Subscription>(watches.back());
  }
  // Delivers the event to every active watch of the folder that holds the path.
  void deliver(PpFolderEventKind kind, const QString& path) {
    for (const auto& watch : std::vector(watches))
      if (watch->active && path.startsWith(watch->folder + u'/')) watch->handler({kind, path});
  }
  int activeCount() const {
    int active = 0;
    for (const auto& watch : watches) active += watch->active ? 1 : 0;
    return active;
  }

  std::vector<std::shared_ptr<Watch>> watches;
};

class TableSizes final : public PpPhotoSizes {
 public:
  QCoro::Task<std::optional<QSize>> pixelSize(QString path) override {
    asked.append(path);
    if (onAsk) onAsk(path);
    if (failing.contains(path)) throw std::runtime_error("unreadable");
    const auto found = sizes.constFind(path);
    if (found == sizes.cend()) co_return std::nullopt;
    co_return *found;
  }
  QHash<QString, QSize> sizes;
  QSet<QString> failing;
  QStringList asked;
  std::function<void(const QString& path)> onAsk;
};

// Writes the input's picture, halved, as the retouched JPEG, so that a copy shows which photo it came from.
class CopyingRetouch final : public PpPreRetouch {
 public:
  QCoro::Task<bool> presetExists(std::int64_t presetId) override { co_return knownPresets.contains(presetId); }
  QCoro::Task<> retouch(QString inputPath, QString outputPath, std::int64_t presetId) override {
    calls.append({inputPath, outputPath, presetId});
    if (beforeEach) beforeEach(inputPath);
    if (failing.contains(inputPath)) throw std::runtime_error("模型未就绪");
    const QImage source(inputPath);
    if (source.isNull() || !source.scaled(source.size() / 2).save(outputPath, "JPG")) throw std::runtime_error("写入失败");
    co_return;
  }
  struct Call {
    QString input;
    QString output;
    std::int64_t presetId = 0;
  };
  QSet<std::int64_t> knownPresets;
  QSet<QString> failing;
  std::function<void(const QString& inputPath)> beforeEach;
  QList<Call> calls;
};

class RecordingServerNotices final : public PpPickServerNotices {
 public:
  void afterImageChange(std::int64_t projectId, std::int64_t photoId) override {
    patches.append({projectId, photoId});
  }
  void afterProjectStructureChange(std::int64_t projectId) override { snapshots.append(projectId); }
  QList<std::pair<std::int64_t, std::int64_t>> patches;
  QList<std::int64_t> snapshots;
};

class RecordingInfoBars final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.append(options); }
  void releaseAllLoading() override {}
  QStringList texts() const {
    QStringList shown;
    for (const InfoBarOptions& bar : bars) shown.append(bar.title.isEmpty() ? bar.content : bar.title);
    return shown;
  }
  QList<InfoBarOptions> bars;
};

}  // namespace pp_test
