/*
 * Keeps PSD templates as files beside each other in one folder: the PSD, its preview, masks and
 * covers, and a JSON meta file that names them. Import copies a PSD in and parses it; listing
 * reads the meta files and parses each accepted PSD again, writing its pictures and meta anew.
 * Paths are checked against the canonical folder before files are written or deleted. Helpers
 * report failure by throwing, and simultaneous listing requests are merged through a shared record
 * of rounds.
 */
#include "jigsaw/service/psd_template_service.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFuture>
#include <QPromise>
#include <QSaveFile>
#include <qcoro/qcorofuture.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <expected>
#include <stdexcept>

#include "jigsaw/service/psd_store_paths.h"
#include "service/error_format.h"

using PsdListing = std::expected<QList<PsdTemplateMeta>, QString>;

// Who is listing now, and the promise of the one further listing owed to those who asked meanwhile.
struct JigsawPsdListingRounds {
  // Stays true through the owed rounds as well, so callers arriving then wait instead of starting
  // a second listing.
  bool running = false;
  // Null when nobody is waiting for a further round.
  std::shared_ptr<QPromise<PsdListing>> owed;
};

namespace {

[[noreturn]] void fail(const QString& text) { throw std::runtime_error(text.toStdString()); }

// Path checks compare text with the canonical folder, so links must be resolved here first. A
// folder that does not exist has no canonical path and throws.
QString canonicalFolder(const QString& folder) {
  const QString canonical = QFileInfo(folder).canonicalFilePath();
  if (canonical.isEmpty()) fail(QStringLiteral("模板目录不存在: %1").arg(folder));
  return canonical;
}

void requireInside(const QString& folder, const QString& path) {
  if (!psdStoreHolds(folder, path)) fail(QStringLiteral("路径不在模板目录内: %1").arg(path));
}

// QSaveFile writes to a temporary file and replaces the target on commit, so a failed write leaves
// the old file as it was.
void writeReplacing(const QString& folder, const QString& path, const QByteArray& bytes) {
  requireInside(folder, path);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    fail(QStringLiteral("无法写入 %1: %2").arg(path, file.errorString()));
}

QByteArray bytesOf(const std::vector<uint8_t>& data) {
  return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("无法读取 %1: %2").arg(path, file.errorString()));
  return file.readAll();
}

// A meta read back from disk is used only when everything it names lies in the folder.
bool namesOnlyFolderFiles(const QString& folder, const PsdTemplateMeta& meta) {
  // The PSD path comes from stored JSON and is later parsed and possibly deleted, so another kind
  // of file in the folder is refused too.
  if (!meta.psdPath.endsWith(QStringLiteral(".psd"), Qt::CaseInsensitive)) return false;
  if (!psdStoreHolds(folder, meta.psdPath) || !psdStoreHolds(folder, meta.previewPath)) return false;
  // An empty cover path means the slot has no cover, while an empty mask path rejects the whole
  // meta.
  return std::ranges::all_of(meta.slots, [&](const PsdTemplateSlotMeta& slot) {
    return psdStoreHolds(folder, slot.maskPath) &&
           (slot.coverPath.isEmpty() || psdStoreHolds(folder, slot.coverPath));
  });
}

// A free coroutine with parameters held by value: it does not touch the service, which may be gone
// when a suspended call resumes.
QCoro::Task<PsdTemplateMeta> parseAndPersistWith(std::shared_ptr<const JigsawPsdStoreDeps> deps, QString psdPath,
                                                 QString displayName) {
  const QString folder = canonicalFolder(co_await deps->templateFolder());
  requireInside(folder, psdPath);
  const bridge::PsdTemplateParseResult parsed = co_await deps->parsePsd(psdPath);
  PsdTemplateMeta meta;
  // The preview and mask paths are recorded even when the parser returned no bytes for them; a
  // cover path is recorded only when there is a cover.
  meta.previewPath = psdPreviewFilePath(psdPath);
  if (!parsed.preview_png.empty()) writeReplacing(folder, meta.previewPath, bytesOf(parsed.preview_png));
  for (const bridge::PsdTemplateSlot& slot : parsed.slots) {
    const QString maskPath = psdMaskFilePath(psdPath, int(slot.index));
    if (!slot.mask_png.empty()) writeReplacing(folder, maskPath, bytesOf(slot.mask_png));
    const QString coverPath = slot.cover_png.empty() ? QString() : psdCoverFilePath(psdPath, int(slot.index));
    if (!coverPath.isEmpty()) writeReplacing(folder, coverPath, bytesOf(slot.cover_png));
    meta.slots.append(PsdTemplateSlotMeta{int(slot.index), QString::fromStdString(slot.name), slot.left, slot.top,
                                          slot.width, slot.height, maskPath, coverPath});
  }
  meta.id = QFileInfo(psdPath).completeBaseName();
  meta.name = displayName.isEmpty() ? meta.id : displayName;
  meta.psdPath = psdPath;
  meta.canvasWidth = int(parsed.canvas_width);
  meta.canvasHeight = int(parsed.canvas_height);
  meta.photoCount = int(meta.slots.size());
  // The meta is written last, so a failure in an earlier step leaves any previous meta in place.
  writeReplacing(folder, psdMetaFilePath(psdPath), QByteArray::fromStdString(meta.toJson()));
  co_return meta;
}

QCoro::Task<std::optional<PsdTemplateMeta>> listedEntry(std::shared_ptr<const JigsawPsdStoreDeps> deps,
                                                        QString folder, QString metaPath) {
  // The meta file may itself be a link that leads out of the folder, so it is checked before it is
  // read.
  if (!psdStoreHolds(folder, metaPath)) co_return std::nullopt;
  const auto stored = PsdTemplateMeta::fromJson(readAll(metaPath).toStdString());
  // An unreadable meta or one whose PSD is gone is left out of the list, but its files stay on
  // disk.
  if (!stored || stored->psdPath.isEmpty() || !QFileInfo::exists(stored->psdPath)) co_return std::nullopt;
  if (!namesOnlyFolderFiles(folder, *stored)) {
    qWarning().noquote() << QStringLiteral("忽略指向模板目录之外的 PSD 模板: ") + metaPath;
    co_return std::nullopt;
  }
  // Passing on the stored name keeps a renamed template's name when its meta is written again.
  co_return co_await parseAndPersistWith(deps, stored->psdPath, stored->name);
}

// A missing folder fails the whole listing, whereas a template that throws is logged and skipped.
// The error is returned as text so that one result can be handed to several waiting callers.
QCoro::Task<PsdListing> listOnce(std::shared_ptr<const JigsawPsdStoreDeps> deps) {
  QString folder;
  QFileInfoList entries;
  try {
    folder = canonicalFolder(co_await deps->templateFolder());
    entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
  } catch (const std::exception& error) {
    co_return std::unexpected(errorOwnText(error));
  }
  QList<PsdTemplateMeta> metas;
  for (const QFileInfo& entry : entries) {
    if (!entry.fileName().endsWith(QStringLiteral(".meta.json"))) continue;
    try {
      if (auto meta = co_await listedEntry(deps, folder, entry.absoluteFilePath())) metas.append(std::move(*meta));
    } catch (const std::exception& error) {
      qDebug().noquote() << QStringLiteral("跳过 PSD 模板 %1: %2").arg(entry.fileName(), QString::fromUtf8(error.what()));
    }
  }
  // Names are compared without case. Equal names keep the file-name order of the directory
  // listing, because the sort is stable.
  std::ranges::stable_sort(metas, {}, [](const PsdTemplateMeta& meta) { return meta.name.toLower(); });
  co_return metas;
}

// Turns the shared result back into an exception for the caller who awaits it.
QList<PsdTemplateMeta> valueOrThrow(const PsdListing& listing) {
  if (!listing) fail(listing.error());
  return *listing;
}

}  // namespace

// Finds a free name but does not reserve it. If "a.psd" and "a_1.psd" exist, the result is
// "a_2.psd".
QString resolveUniquePsdFile(const QString& folder, const QString& fileName) {
  const QFileInfo name(fileName);
  // Only the last suffix is split off: "my.photo.psd" gives "my.photo" and "psd". A name without a
  // suffix gets no trailing dot.
  const QString base = name.completeBaseName();
  const QString extension = name.suffix().isEmpty() ? QString() : QLatin1Char('.') + name.suffix();
  const QDir dir(folder);
  QString candidate = dir.filePath(base + extension);
  for (int n = 1; QFileInfo::exists(candidate); ++n) candidate = dir.filePath(QStringLiteral("%1_%2%3").arg(base).arg(n).arg(extension));
  return candidate;
}

// Both members are shared pointers so that a running coroutine can hold its own copy after the
// service is destroyed.
PsdTemplateService::PsdTemplateService(JigsawPsdStoreDeps deps)
    : _deps(std::make_shared<const JigsawPsdStoreDeps>(std::move(deps))),
      _rounds(std::make_shared<JigsawPsdListingRounds>()) {}

PsdTemplateService::~PsdTemplateService() = default;

QCoro::Task<QString> PsdTemplateService::ensurePsdTemplateDir() const { return _deps->templateFolder(); }

QCoro::Task<PsdTemplateMeta> PsdTemplateService::parseAndPersist(QString psdPath, QString displayName) const {
  return parseAndPersistWith(_deps, std::move(psdPath), std::move(displayName));
}

QCoro::Task<std::optional<PsdTemplateMeta>> PsdTemplateService::importPsdAndParse() const {
  // Copied before the first suspension; from here on the coroutine does not use the service
  // object.
  const std::shared_ptr<const JigsawPsdStoreDeps> deps = _deps;
  const std::optional<QString> chosen = co_await deps->pickPsdFile();
  // A cancelled choice or something that is not a file ends the import quietly, with no error.
  if (!chosen || chosen->isEmpty() || !QFileInfo(*chosen).isFile()) co_return std::nullopt;
  const QString folder = co_await deps->templateFolder();
  const QFileInfo source(*chosen);
  // The suffix is lower-cased, so "Cat.PSD" is stored as "Cat.psd".
  const QString target = resolveUniquePsdFile(folder, source.completeBaseName() + QLatin1Char('.') + source.suffix().toLower());
  if (!QFile::copy(*chosen, target)) fail(QStringLiteral("无法复制 %1 到 %2").arg(*chosen, target));
  // The error is kept while the copy is removed, then rethrown unchanged to the caller.
  std::exception_ptr failure;
  try {
    co_return co_await parseAndPersistWith(deps, target, QFileInfo(target).completeBaseName());
  } catch (const std::exception&) {
    failure = std::current_exception();
  }
  QFile::remove(target);  // a failed parse keeps no copy; a failed removal changes nothing for the caller
  std::rethrow_exception(failure);
}

// The first caller does the listing. Those who call meanwhile share one further listing, because
// the running one may have read the folder before their change. Calls must come from one thread,
// as the rounds have no lock.
QCoro::Task<QList<PsdTemplateMeta>> PsdTemplateService::listTemplates() {
  const std::shared_ptr<const JigsawPsdStoreDeps> deps = _deps;
  const std::shared_ptr<JigsawPsdListingRounds> rounds = _rounds;
  if (rounds->running) {
    // The first waiting caller creates the promise, and later ones take further futures from it.
    if (!rounds->owed) {
      rounds->owed = std::make_shared<QPromise<PsdListing>>();
      rounds->owed->start();
    }
    QFuture<PsdListing> answer = rounds->owed->future();
    co_return valueOrThrow(co_await answer);
  }
  // Nothing suspends between testing the flag and setting it, so two callers cannot both start a
  // listing.
  rounds->running = true;
  PsdListing latest = co_await listOnce(deps);
  while (rounds->owed) {
    // The promise is taken out before the next listing starts. Someone who asks during that
    // listing finds none owed and so gets a later round of their own.
    const std::shared_ptr<QPromise<PsdListing>> owed = std::exchange(rounds->owed, nullptr);
    latest = co_await listOnce(deps);
    owed->addResult(latest);
    owed->finish();
  }
  rounds->running = false;
  // The first caller returns only when no round is owed, and it gets the newest result.
  co_return valueOrThrow(latest);
}

// Changes the name in the meta file only; the PSD and its pictures keep their file names. A blank
// name or a missing meta file leaves everything unchanged.
QCoro::Task<> PsdTemplateService::renameTemplateDisplayName(PsdTemplateMeta meta, QString newName) const {
  const QString trimmed = newName.trimmed();
  if (trimmed.isEmpty()) co_return;
  const QString folder = canonicalFolder(co_await _deps->templateFolder());
  const QString metaPath = psdMetaFilePath(meta.psdPath);
  requireInside(folder, meta.psdPath);
  if (!QFileInfo::exists(metaPath)) co_return;
  // With exceptions turned off a syntax error gives a discarded value, which is reported below.
  // The ordered type keeps the other keys in their places, including ones this code does not know.
  nlohmann::ordered_json object = nlohmann::ordered_json::parse(readAll(metaPath).toStdString(), nullptr, false);
  if (object.is_discarded() || !object.is_object()) fail(QStringLiteral("模板描述文件已损坏: %1").arg(metaPath));
  object["name"] = trimmed.toStdString();
  writeReplacing(folder, metaPath, QByteArray::fromStdString(object.dump()));
}

// Failures are only logged, so the caller is not told when a deletion stops partway.
QCoro::Task<> PsdTemplateService::deleteTemplate(PsdTemplateMeta meta) const {
  try {
    const QString folder = canonicalFolder(co_await _deps->templateFolder());
    QStringList files;
    // The cover path is worked out from the PSD path instead of the stored field, so a cover file
    // is removed even when the meta does not name it.
    for (const PsdTemplateSlotMeta& slot : meta.slots)
      files << slot.maskPath << psdCoverFilePath(meta.psdPath, slot.index);
    // The meta and the PSD come last. If a mask or preview cannot be deleted, the template still
    // has both, and the next listing can write the lost pictures again.
    files << meta.previewPath << psdMetaFilePath(meta.psdPath) << meta.psdPath;
    for (const QString& path : files) {
      const QFileInfo file(path);
      // exists() follows links and is false for a dangling one, so links are tested separately;
      // otherwise they would be left behind.
      if (!file.exists() && !file.isSymLink()) continue;
      const QString entry = psdStoreEntryToDelete(folder, path);
      // Throwing ends the loop, so the files after a refused path are not deleted either.
      if (entry.isEmpty()) fail(QStringLiteral("路径不在模板目录内: %1").arg(path));
      if (!QFile::remove(entry)) fail(QStringLiteral("无法删除 %1").arg(path));
    }
  } catch (const std::exception& error) {
    qDebug().noquote() << QStringLiteral("删除 PSD 模板未完成: ") + QString::fromUtf8(error.what());
  }
}
