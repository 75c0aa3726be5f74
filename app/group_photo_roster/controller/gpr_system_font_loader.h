// The installed font families the roster's exports may be set in: the list for the font picker, and the
// family's data fetched from the engine and registered with the app's text engine before drawing, once per
// family and weight step for the life of the process. Overlapping requests for one family and step share
// one fetch; a failed fetch is tried again by the next request.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "app_export.h"

// The family the exports are drawn in when none is chosen; always drawable without loading.
struct APP_EXPORT GprExportFontDefaults {
  static QString platformFamily() { return QStringLiteral("Noto Sans CJK SC"); }
};

struct GprSystemFontSource {
  std::function<QCoro::Task<QStringList>()> listFamilies;
  std::function<QCoro::Task<std::optional<QByteArray>>(QString family, int weight)> loadBytes;
  // Registers font data with the text engine; false when it was refused.
  std::function<bool(const QByteArray& bytes)> registerFont;
};

class APP_EXPORT GprSystemFontLoader {
 public:
  explicit GprSystemFontLoader(GprSystemFontSource source);
  ~GprSystemFontLoader();
  GprSystemFontLoader(const GprSystemFontLoader&) = delete;
  GprSystemFontLoader& operator=(const GprSystemFontLoader&) = delete;

  // The process's loader, over the engine and the app's font database.
  static GprSystemFontLoader& shared();

  // Installed families; the first answer is kept, a failed one is not.
  QCoro::Task<QStringList> listFamilies();
  // Completes when the family at the weight's step can be drawn; fails with "无法加载字体：" + family.
  QCoro::Task<> ensureLoaded(QString family, int weight);

  static int weightStep(int weight);
  static QString cacheKey(const QString& family, int weight);
  static bool needsDynamicLoad(const QString& family);
  // Adds the data to the app's font database; false when it holds no font.
  static bool registerWithTextEngine(const QByteArray& bytes);

 private:
  struct PendingLoad;
  QCoro::Task<> _load(QString family, int weight, QString key, std::shared_ptr<PendingLoad> pending);

  GprSystemFontSource _source;
  std::map<QString, std::shared_ptr<PendingLoad>> _pending;
  std::set<QString> _loadedKeys;
  std::optional<QStringList> _families;
};
