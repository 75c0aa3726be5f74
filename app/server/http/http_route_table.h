// The HTTP server's handler chain: the public web files first, then the delivery prefix, then the pick
// prefix; a declining handler answers 404 and hands on. The web client's pages are served for every other
// path under either prefix. The routes of the client selection tool come in as hooks, so this shell layer
// includes no tool.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "server/http/http_exchange.h"
#include "server/http/web_client_folder.h"

struct APP_EXPORT HttpRouteHooks {
  // "/pick/api/thumb" and below; none: answered 404 until the thumbnails are there.
  HttpHandler pickThumb;
  // "/deliver/api/meta", "/deliver/api/list", "/deliver/api/preview", "/deliver/api/file"; none: 404.
  HttpHandler deliverApi;
  // Whether the start-up sequence has opened the database; routes that need it answer 503 with
  // "Retry-After: 2" until then. Called from the network thread. None: always open.
  std::function<bool()> databaseOpen;
};

class APP_EXPORT HttpRouteTable {
 public:
  HttpRouteTable(std::shared_ptr<const WebClientFolder> web, HttpRouteHooks hooks);

  // Runs on the listener's thread; the hooks may answer later from theirs.
  void handle(HttpRequestView request, HttpRespond respond) const;
  // The chain as a listener's handler, sharing this table.
  static HttpHandler handler(std::shared_ptr<const HttpRouteTable> table);

  static constexpr char kPageNotBuilt[] = "远程网页尚未构建";

 private:
  // None when the handler declines.
  std::optional<HttpAnswer> publicAsset(const HttpRequestView& request) const;
  // The page for the path below a prefix of `prefixLength` characters with its slash.
  HttpAnswer page(const QString& path, qsizetype prefixLength) const;
  std::optional<HttpAnswer> webFile(const QString& relativePath) const;
  void runHook(const HttpHandler& hook, HttpRequestView request, HttpRespond respond) const;

  std::shared_ptr<const WebClientFolder> _web;
  HttpRouteHooks _hooks;
};
