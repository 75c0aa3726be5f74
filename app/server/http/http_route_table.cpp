/*
 * Answers one request by passing it down a fixed chain, where the first step that takes it calls
 * respond and returns. Files and pages are built here through webFile, while API paths go to a
 * hook, which takes over both the request and the duty to respond. Nothing in the table changes
 * after construction, so handle can be const and requests share only the web folder and the hooks.
 */
#include "server/http/http_route_table.h"

#include "server/http/server_routes.h"

namespace {

// Sent with HTML answers only. Kinds of content not named here, scripts among them, fall under
// default-src and must come from this server.
constexpr char kPagePolicy[] =
    "default-src 'self'; connect-src 'self' ws:; img-src 'self' blob: data:; frame-ancestors 'none'";

// A hashed asset never changes under its name; the page, which names the assets, is asked for again on
// every visit (a browser revalidates it before use).
constexpr char kHashedAssetCache[] = "public, max-age=31536000, immutable";
constexpr char kPageCache[] = "no-cache";

// HEAD is a GET whose body the listener leaves out.
bool isRead(const QByteArray& method) { return method == "GET" || method == "HEAD"; }

bool isDeliverApi(const QString& path) {
  return path == u"/deliver/api/meta" || path == u"/deliver/api/list" || path == u"/deliver/api/preview" ||
         path == u"/deliver/api/file";
}

}  // namespace

HttpRouteTable::HttpRouteTable(std::shared_ptr<const WebClientFolder> web, HttpRouteHooks hooks)
    : _web(std::move(web)), _hooks(std::move(hooks)) {}

HttpHandler HttpRouteTable::handler(std::shared_ptr<const HttpRouteTable> table) {
  // The lambda holds its own reference, so the table, and the hooks that runHook takes by
  // reference, live as long as a copy of the handler does.
  return [table](HttpRequestView request, HttpRespond respond) { table->handle(std::move(request), std::move(respond)); };
}

void HttpRouteTable::handle(HttpRequestView request, HttpRespond respond) const {
  // A public path without a file falls through: GET "/assets/x.js" then lies under neither prefix
  // and ends in the 404 below.
  if (auto asset = publicAsset(request)) return respond(std::move(*asset));
  // Every method but GET and HEAD ends the chain here, whatever the path.
  if (!isRead(request.method)) return respond(HttpAnswer::text(403, "method"));
  if (ServerRoutes::isUnderDeliverPrefix(request.path)) {
    if (isDeliverApi(request.path)) return runHook(_hooks.deliverApi, std::move(request), std::move(respond));
    // 9 is the length of "/deliver/", as 6 is that of "/pick/" below; a changed prefix needs its
    // number changed too.
    return respond(page(request.path, 9));
  }
  if (!ServerRoutes::isUnderPickPrefix(request.path)) return respond(HttpAnswer::empty(404));
  if (request.path.startsWith(u"/pick/api/thumb")) return runHook(_hooks.pickThumb, std::move(request), std::move(respond));
  respond(page(request.path, 6));
}

std::optional<HttpAnswer> HttpRouteTable::publicAsset(const HttpRequestView& request) const {
  if (!isRead(request.method) || !ServerRoutes::isPublicWebPath(request.path)) return std::nullopt;
  return webFile(request.path.mid(1));
}

HttpAnswer HttpRouteTable::page(const QString& path, qsizetype prefixLength) const {
  // The bare "/pick" has 5 characters, fewer than its prefix length of 6, and leaves an empty
  // rest, which gets the index page.
  const QString rest = path.size() > prefixLength ? path.mid(prefixLength) : QString();
  // Only a rest with a dot is looked up as a file. One that is not found still gets the index
  // page, not a 404.
  if (rest.contains(u'.')) {
    if (auto file = webFile(rest)) return std::move(*file);
  }
  if (auto index = webFile(QStringLiteral("index.html"))) return std::move(*index);
  return HttpAnswer::text(404, kPageNotBuilt);
}

std::optional<HttpAnswer> HttpRouteTable::webFile(const QString& relativePath) const {
  const std::optional<QString> file = _web->find(relativePath);
  if (!file) return std::nullopt;
  HttpAnswer answer;
  answer.filePath = file;
  const QByteArray type = ServerRoutes::contentTypeFor(relativePath);
  answer.setHeader("Content-Type", type);
  if (type.startsWith("text/html")) {
    answer.setHeader("Content-Security-Policy", kPagePolicy);
    answer.setHeader("Cache-Control", kPageCache);
  } else if (ServerRoutes::isContentHashedAsset(relativePath)) {
    answer.setHeader("Cache-Control", kHashedAssetCache);
  }
  return answer;
}

void HttpRouteTable::runHook(const HttpHandler& hook, HttpRequestView request, HttpRespond respond) const {
  // Tested before the hook itself, so a route without a hook answers 503 while the database is
  // closed and 404 afterwards.
  if (_hooks.databaseOpen && !_hooks.databaseOpen()) {
    HttpAnswer busy = HttpAnswer::empty(503);
    busy.setHeader("Retry-After", "2");
    return respond(std::move(busy));
  }
  if (!hook) return respond(HttpAnswer::empty(404));
  hook(std::move(request), std::move(respond));
}
