/*
 * Answers the four delivery endpoints by sending the request path to a handler. Each handler
 * passes check() for project id, token and root; those that take a "rel" also test it lexically
 * and open it through PpDeliveryEntry on a PpFileWork worker. A failed step ends the handler with
 * an error answer. Size limits and dates come from the status of the opened descriptor. Previews
 * leave as the SVG itself or as a JPEG made by the engine while a gate slot is held; files leave
 * as an open descriptor.
 */
#include "pick_photo/service/pp_delivery_route.h"

#include <QDebug>
#include <QDir>
#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <optional>
#include <unistd.h>

#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pp_delivery_listing.h"
#include "pick_photo/service/pp_delivery_path.h"
#include "pick_photo/service/pp_file_work.h"
#include "pick_photo/service/pp_query_values.h"
#include "pick_photo/service/pp_route_answers.h"
#include "pick_photo/service/pp_work_gate.h"

namespace {

using json = nlohmann::ordered_json;

constexpr char kSandbox[] = "sandbox";
// An SVG preview is sent as its own markup, so beyond the sandbox it may load nothing; inline
// styles stay allowed, since drawings often carry their colours in them.
constexpr char kSvgPreviewPolicy[] = "sandbox; default-src 'none'; style-src 'unsafe-inline'";

HttpAnswer jsonAnswer(int status, const json& body) {
  // With the replace handler a string of invalid UTF-8 gets replacement characters; the default
  // handler would throw out of the coroutine.
  HttpAnswer answer = HttpAnswer::text(status, QByteArray::fromStdString(body.dump(-1, ' ', false, json::error_handler_t::replace)),
                                       "application/json; charset=utf-8");
  answer.setHeader("Cache-Control", "no-store");
  return answer;
}

HttpAnswer error(int status, const char* code) { return jsonAnswer(status, json{{"error", code}}); }

// Only the part after the last dot counts: "a/B.JPG" gives "jpg", "x.tar.gz" gives "gz".
QString suffixOf(const QString& rel) { return QFileInfo(rel).suffix().toLower(); }

bool isSvg(const QString& rel) { return suffixOf(rel) == u"svg"; }

std::string utf8(const QString& text) { return text.toStdString(); }

HttpAnswer openError(PpDeliveryOpenError failure) {
  return failure == PpDeliveryOpenError::BadPath ? error(400, "bad_path") : error(404, "not_found");
}

// The whole of a small file through its descriptor; none on a read error or a file that grew past `limit`.
std::optional<QByteArray> readAll(int fd, std::int64_t limit) {
  QByteArray bytes;
  char chunk[65536];
  for (;;) {
    // Reads at an explicit offset, so the descriptor's own position neither matters nor moves.
    // With a limit of 524288 and full chunks of 65536, a file of exactly that size takes eight
    // reads and a ninth that returns 0; one more byte makes the ninth read pass the limit.
    const ssize_t got = ::pread(fd, chunk, sizeof chunk, bytes.size());
    if (got < 0) return std::nullopt;
    if (got == 0) return bytes;
    bytes.append(chunk, got);
    if (bytes.size() > limit) return std::nullopt;
  }
}

// An HTTP date: a download broken off resumes with it in If-Range.
QByteArray httpDate(std::int64_t secondsSinceEpoch) {
  // UTC and the C locale keep the text independent of the machine's settings: 0 gives "Thu, 01 Jan
  // 1970 00:00:00 GMT".
  const QDateTime when = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc());
  return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

}  // namespace

// The result of check(). The root is filled only when failure is empty, so callers test failure
// first.
struct PpDeliveryRoute::Checked {
  std::optional<HttpAnswer> failure;
  std::int64_t projectId = 0;
  QString root;
};

QByteArray PpDeliveryRoute::contentTypeFor(const QString& rel) {
  const QString suffix = suffixOf(rel);
  if (suffix == u"jpg" || suffix == u"jpeg") return "image/jpeg";
  if (suffix == u"png") return "image/png";
  if (suffix == u"gif") return "image/gif";
  if (suffix == u"webp") return "image/webp";
  if (suffix == u"bmp") return "image/bmp";
  if (suffix == u"svg") return "image/svg+xml; charset=utf-8";
  return "application/octet-stream";
}

// Follows the type table, so a new image type added there becomes previewable as well: "a.png" is,
// "a.tif" is not.
bool PpDeliveryRoute::isPreviewable(const QString& rel) { return contentTypeFor(rel).startsWith("image/"); }

QByteArray PpDeliveryRoute::attachmentHeader(const QString& rel) {
  const QString name = rel.mid(rel.lastIndexOf(u'/') + 1);
  // Encoding keeps quotes, line breaks and non-ASCII characters out of the header: "a/b c.jpg"
  // gives filename="b%20c.jpg". The characters listed stay as they are.
  return "attachment; filename=\"" + QUrl::toPercentEncoding(name, "!~*'()") + '"';
}

QCoro::Task<HttpAnswer> PpDeliveryRoute::answer(HttpRequestView request) {
  const QString path = request.path;
  if (path == u"/deliver/api/meta") co_return co_await meta(std::move(request));
  if (path == u"/deliver/api/list") co_return co_await list(std::move(request));
  if (path == u"/deliver/api/preview") co_return co_await preview(std::move(request));
  // Any path not matched above is treated as a file request.
  co_return co_await file(std::move(request));
}

// Takes the request by reference across its awaits. That holds because each handler owns its
// request in its own coroutine frame and awaits this call at once.
QCoro::Task<PpDeliveryRoute::Checked> PpDeliveryRoute::check(const HttpRequestView& request) {
  Checked checked;
  const std::optional<std::int64_t> projectId = ppQueryInteger(request.query, QStringLiteral("projectId"));
  if (!projectId) {
    checked.failure = error(400, "bad_query");
    co_return checked;
  }
  checked.projectId = *projectId;
  // Comes before the root is looked up, so a wrong token gets the same 403 whether or not the
  // project has a root.
  if (!co_await _seams.validateToken(*projectId, request.query.value(QStringLiteral("t")))) {
    checked.failure = error(403, "forbidden");
    co_return checked;
  }
  const std::optional<QString> root = co_await PpProjectRepository(_database).getRemoteDeliveryRootPath(*projectId);
  if (!root || root->isEmpty()) {
    checked.failure = error(400, "no_root");
    co_return checked;
  }
  // Drops a trailing slash, without which meta() would find no folder name: the file name of
  // "/srv/out/" is empty, that of "/srv/out" is "out".
  checked.root = QDir::cleanPath(*root);
  co_return checked;
}

QCoro::Task<std::expected<PpDeliveryEntry, PpDeliveryOpenError>> PpDeliveryRoute::openFile(QString root, QString rel) {
  // Named, so that no lambda (a type without linkage) lives in the coroutine frame.
  std::function<std::expected<PpDeliveryEntry, PpDeliveryOpenError>()> work = [root, rel] {
    // Runs on a worker with its own copies of both strings; the move-only entry comes back through
    // run().
    return PpDeliveryEntry::open(root, rel, PpDeliveryEntry::Kind::File);
  };
  co_return co_await _fileWork.run(std::move(work));
}

QCoro::Task<HttpAnswer> PpDeliveryRoute::meta(HttpRequestView request) {
  Checked checked = co_await check(request);
  if (checked.failure) co_return std::move(*checked.failure);
  const QString root = checked.root;
  std::function<bool()> rootExists = [root] { return QFileInfo(root).isDir(); };
  if (!co_await _fileWork.run(std::move(rootExists))) co_return error(400, "root_missing");
  const std::optional<PpProject> project = co_await PpProjectRepository(_database).getProject(checked.projectId);
  // A project without a record still gets a 200, with an empty name.
  const QString projectName = project ? project->name : QString();
  co_return jsonAnswer(200, json{{"projectName", utf8(projectName)}, {"rootName", utf8(QFileInfo(checked.root).fileName())}});
}

QCoro::Task<HttpAnswer> PpDeliveryRoute::list(HttpRequestView request) {
  Checked checked = co_await check(request);
  if (checked.failure) co_return std::move(*checked.failure);
  const QString rel = request.query.value(QStringLiteral("rel"));
  // Turns a bad path away without queueing work. The open below repeats the check against the
  // canonical root, which can differ from this one when the root's path holds a link. An empty rel
  // passes and lists the root.
  if (!pp_delivery_path::resolveLexically(checked.root, rel)) co_return error(400, "bad_path");
  using Listing = std::expected<std::vector<PpDeliveryListItem>, PpDeliveryOpenError>;
  std::function<Listing()> read = [root = checked.root, rel]() -> Listing {
    // Opening and reading form one piece of work, so the folder's descriptor never has to travel
    // back to the UI thread.
    auto folder = PpDeliveryEntry::open(root, rel, PpDeliveryEntry::Kind::Folder);
    if (!folder) return std::unexpected(folder.error());
    return ppReadDeliveryFolder(*folder);
  };
  const Listing all = co_await _fileWork.run(std::move(read));
  if (!all) co_return openError(all.error());
  // The page is cut only after the whole folder is read, so "total" counts all its entries and not
  // those of the page.
  const PpDeliveryPaging paging = PpDeliveryPaging::fromQuery(request.query);
  json entries = json::array();
  for (const PpDeliveryListItem& item : paging.page(*all))
    entries.push_back({{"name", utf8(item.name)}, {"isDir", item.isDir}, {"size", item.size}, {"mtimeMs", item.mtimeMs}});
  co_return jsonAnswer(200, json{{"entries", std::move(entries)},
                                 {"total", all->size()},
                                 {"offset", paging.offset},
                                 {"limit", paging.limit}});
}

QCoro::Task<HttpAnswer> PpDeliveryRoute::preview(HttpRequestView request) {
  const QString rel = request.query.value(QStringLiteral("rel"));
  // An empty rel would mean the root itself, which is a folder and has no preview. The id is only
  // tested for presence here; check() reads it again.
  if (!ppQueryInteger(request.query, QStringLiteral("projectId")) || rel.isEmpty()) co_return error(400, "bad_query");
  // Decided before the token is looked at.
  if (!isPreviewable(rel)) co_return error(400, "not_image");
  Checked checked = co_await check(request);
  if (checked.failure) co_return std::move(*checked.failure);
  if (!pp_delivery_path::resolveLexically(checked.root, rel)) co_return error(400, "bad_path");
  auto entry = co_await openFile(checked.root, rel);
  if (!entry) co_return openError(entry.error());
  const std::int64_t size = entry->status().st_size;

  HttpAnswer answer;
  if (isSvg(rel)) {
    if (size > kSvgPreviewLimit) co_return error(413, "too_large");
    // The entry stays in this coroutine's frame across the await, which keeps the plain number
    // valid for the worker.
    const int fd = entry->descriptor();
    // The limit is applied again while reading, since the file may have grown after its size was
    // taken.
    std::function<std::optional<QByteArray>()> read = [fd] { return readAll(fd, kSvgPreviewLimit); };
    std::optional<QByteArray> bytes = co_await _fileWork.run(std::move(read));
    if (!bytes) co_return error(413, "too_large");
    answer.body = std::move(*bytes);
    answer.setHeader("Content-Type", "image/svg+xml; charset=utf-8");
    answer.setHeader("Content-Security-Policy", kSvgPreviewPolicy);
  } else {
    if (size > kImagePreviewLimit) co_return error(413, "too_large");
    // The slot lives until the end of this branch and so covers the whole resize. Without one the
    // request is answered as busy.
    std::optional<PpWorkGate::Slot> slot = co_await _engineCalls.enter();
    if (!slot) co_return ppEngineBusyAnswer();
    try {
      answer.body = co_await _seams.resizeImage(entry->path(), kPreviewLongSide, kPreviewQuality);
    } catch (const std::exception& failure) {
      // The engine's message goes to the log only; the client gets a fixed text.
      qWarning().noquote() << "[PickServer] 交付预览生成失败:" << failure.what();
      co_return HttpAnswer::text(500, "preview");
    }
    // The engine returns a JPEG whatever the source was, so the type does not follow the
    // extension: "a.png" is previewed as image/jpeg.
    answer.setHeader("Content-Type", "image/jpeg");
    answer.setHeader("Content-Security-Policy", kSandbox);
  }
  answer.setHeader("Cache-Control", "private, max-age=300");
  co_return answer;
}

QCoro::Task<HttpAnswer> PpDeliveryRoute::file(HttpRequestView request) {
  const QString rel = request.query.value(QStringLiteral("rel"));
  if (!ppQueryInteger(request.query, QStringLiteral("projectId")) || rel.isEmpty()) co_return error(400, "bad_query");
  Checked checked = co_await check(request);
  if (checked.failure) co_return std::move(*checked.failure);
  if (!pp_delivery_path::resolveLexically(checked.root, rel)) co_return error(400, "bad_path");
  auto entry = co_await openFile(checked.root, rel);
  if (!entry) co_return openError(entry.error());
  // A file of exactly the limit still passes: 8388608 bytes for an SVG, 268435456 for anything
  // else.
  if (entry->status().st_size > (isSvg(rel) ? kSvgFileLimit : kFileLimit)) co_return error(413, "too_large");
  const std::int64_t modified = entry->status().st_mtime;

  // The answer takes over the descriptor and leaves -1 in the entry, so the entry's destructor at
  // the end of this coroutine does not close what is still to be streamed.
  HttpAnswer answer;
  // Streamed from the descriptor checked above.
  answer.openFile = std::make_shared<const UniqueFd>(entry->releaseDescriptor());
  answer.setHeader("Content-Type", contentTypeFor(rel));
  answer.setHeader("Cache-Control", "private, max-age=120");
  answer.setHeader("Last-Modified", httpDate(modified));
  answer.setHeader("Content-Security-Policy", kSandbox);
  // Just these two spellings count; "TRUE" or "yes" leaves the header out unless the file is an
  // SVG.
  const QString download = request.query.value(QStringLiteral("download"));
  // An SVG opened in the server's origin could run scripts there: it is only ever a download.
  if (download == u"1" || download == u"true" || isSvg(rel)) answer.setHeader("Content-Disposition", attachmentHeader(rel));
  co_return answer;
}
