// The route table behind a listener on [::1], through curl: the public files, both prefixes and their pages,
// paths that try to leave the web folder, a link inside it, the page that is not built, the database gate
// and the headers of every answer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>

#include "curl_client.h"
#include "server/http/http_listener.h"
#include "server/http/http_route_table.h"
#include "server/http/server_routes.h"

namespace {

using server_test::curlGet;

// Makes the missing parent folders first, so callers can name nested paths at once. An existing
// file is truncated, and the bytes reach the disk when `file` closes at the end of the scope. A
// failed open ends only this helper: the test is marked failed, but the caller goes on to its next
// line.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// Each test gets its own temporary folder: a built web client in "web", and beside it a secret
// that no answer may contain. The listener serves that folder through stub hooks whose bodies show
// which route was taken.
class HttpRouteTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    web = dir.filePath(QStringLiteral("web"));
    writeFile(web + "/index.html", "<html>index</html>");
    writeFile(web + "/assets/app-3f2a.js", "console.log(1)");
    writeFile(web + "/assets/style.css", "body{}");
    writeFile(web + "/assets/app-RF2HDPXZ.js", "built()");
    writeFile(web + "/assets/app-7QX4M2AB.css", "p{}");
    writeFile(web + "/favicon.ico", "ICO");
    writeFile(web + "/favicon.svg", "<svg/>");
    // This file lies outside "/assets/", so the tests reach it through a prefix:
    // "/pick/static/app.js" must give the bytes of "static/app.js".
    writeFile(web + "/static/app.js", "static()");
    writeFile(dir.filePath(QStringLiteral("secret.txt")), "secret");
    // Two ways out of the web folder under a public path: a link straight to the secret, with a
    // harmless .js name, and a link to the folder above, through which "/assets/up/secret.txt"
    // names a file that really exists.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("secret.txt")), web + "/assets/link.js"));
    ASSERT_TRUE(QFile::link(dir.path(), web + "/assets/up"));
    bind(web);
  }

  // Can be called again after a test has changed the folder. The old listener goes first, then a
  // fresh folder object, table and listener are built. Port 0 lets the system choose a free port,
  // so tests must ask `listener->port()` after each call.
  void bind(const QString& folder) {
    listener.reset();
    HttpRouteHooks hooks;
    hooks.pickThumb = [](HttpRequestView request, HttpRespond respond) {
      respond(HttpAnswer::text(200, "thumb " + request.query.value(QStringLiteral("id")).toUtf8()));
    };
    // Echoing the path proves that the request came to this hook and with which path.
    // "/deliver/api/list" answers 404 with a JSON body, so the cases can tell a hook's own 404,
    // which must pass through unchanged, from the empty 404 of the table.
    hooks.deliverApi = [](HttpRequestView request, HttpRespond respond) {
      if (request.path == u"/deliver/api/list")
        return respond(HttpAnswer::text(404, R"({"error":"dir_not_found"})", "application/json; charset=utf-8"));
      respond(HttpAnswer::text(200, request.path.toUtf8(), "application/json; charset=utf-8"));
    };
    // Reads the flag at the time of the call instead of copying it, so a test can close and open
    // the gate without binding again. The hook keeps `this`, so the fixture must outlive the
    // listener.
    hooks.databaseOpen = [this] { return databaseOpen.load(); };
    auto table = std::make_shared<const HttpRouteTable>(std::make_shared<const WebClientFolder>(folder), hooks);
    auto bound = HttpListener::bind(QHostAddress(QStringLiteral("::1")), 0, HttpRouteTable::handler(table));
    // On failure this returns from `bind` alone and leaves `listener` null, which is why a test
    // that binds again checks the pointer before using it.
    ASSERT_TRUE(bound) << "no IPv6 loopback to bind: " << bound.error().toStdString();
    listener = std::move(*bound);
  }

  // The order matters: members are destroyed from last to first, so the listener goes before the
  // flag its hook reads and before the folder it serves is deleted.
  QTemporaryDir dir;
  QString web;
  std::atomic_bool databaseOpen{true};
  std::unique_ptr<HttpListener> listener;
};

// A prefix matches whole path segments: "/pick", "/pick/" and "/pick/12" belong to it, "/pickup"
// does not. "/assets" without its slash is not public. Extensions are compared without regard to
// case, and an unlisted or missing one falls back to application/octet-stream.
TEST(ServerRoutesTest, PrefixesPublicPathsAndContentTypes) {
  const struct {
    const char* path;
    bool pick, deliver, isPublic;
  } paths[] = {{"/pick", true, false, false},       {"/pick/", true, false, false},  {"/pick/12", true, false, false},
               {"/pickup", false, false, false},    {"/deliver", false, true, false}, {"/deliver/x", false, true, false},
               {"/deliverx", false, false, false},  {"/assets/a.js", false, false, true},
               {"/favicon.ico", false, false, true}, {"/favicon.png", false, false, false}, {"/assets", false, false, false}};
  for (const auto& c : paths) {
    const QString path = QString::fromLatin1(c.path);
    EXPECT_EQ(ServerRoutes::isUnderPickPrefix(path), c.pick) << c.path;
    EXPECT_EQ(ServerRoutes::isUnderDeliverPrefix(path), c.deliver) << c.path;
    EXPECT_EQ(ServerRoutes::isPublicWebPath(path), c.isPublic) << c.path;
  }
  const struct {
    const char* path;
    const char* type;
  } types[] = {{"a.JS", "application/javascript; charset=utf-8"}, {"a.css", "text/css; charset=utf-8"},
               {"i.HTML", "text/html; charset=utf-8"},            {"p.png", "image/png"},
               {"p.jpg", "image/jpeg"},                           {"p.jpeg", "image/jpeg"},
               {"i.svg", "image/svg+xml"},                        {"f.ico", "image/x-icon"},
               {"f.woff2", "font/woff2"},                         {"f.woff", "application/octet-stream"},
               {"noext", "application/octet-stream"}};
  for (const auto& c : types) EXPECT_EQ(ServerRoutes::contentTypeFor(QString::fromLatin1(c.path)), c.type) << c.path;
}

// The method is judged before the path, so a POST to "/nowhere" gives 403 and not 404. Under a
// prefix, a path that names no file or route gives the index page with 200; outside the prefixes
// it gives an empty 404. API routes match whole names: "/deliver/api/meta" reaches the hook, while
// "/deliver/api/metadata" gets the page.
TEST_F(HttpRouteTableTest, RequestsAnswerAsTheTableSays) {
  ASSERT_TRUE(listener);
  const QByteArray index = "<html>index</html>";
  const struct {
    const char* request;
    QStringList extra;
    int status;
    QByteArray body;
    QByteArray type;
  } cases[] = {
      {"/pick/12", {"-X", "POST", "-d", "x"}, 403, "method", "text/plain; charset=utf-8"},
      {"/nowhere", {"-X", "POST", "-d", "x"}, 403, "method", "text/plain; charset=utf-8"},
      {"/assets/app-3f2a.js", {"-X", "DELETE"}, 403, "method", "text/plain; charset=utf-8"},
      {"/pick", {}, 200, index, "text/html; charset=utf-8"},
      {"/pick/", {}, 200, index, "text/html; charset=utf-8"},
      {"/pick/12?t=abc", {}, 200, index, "text/html; charset=utf-8"},
      {"/pick/missing.js", {}, 200, index, "text/html; charset=utf-8"},
      {"/pick/static/app.js", {}, 200, "static()", "application/javascript; charset=utf-8"},
      {"/deliver/7?t=abc", {}, 200, index, "text/html; charset=utf-8"},
      {"/deliver/api/metadata", {}, 200, index, "text/html; charset=utf-8"},
      {"/deliver/api/meta?projectId=1", {}, 200, "/deliver/api/meta", "application/json; charset=utf-8"},
      {"/deliver/api/list", {}, 404, R"({"error":"dir_not_found"})", "application/json; charset=utf-8"},
      {"/pick/api/thumb?id=5", {}, 200, "thumb 5", "text/plain; charset=utf-8"},
      {"/assets/app-3f2a.js", {}, 200, "console.log(1)", "application/javascript; charset=utf-8"},
      {"/assets/style.css", {}, 200, "body{}", "text/css; charset=utf-8"},
      {"/assets/missing.js", {}, 404, "", ""},
      {"/favicon.ico", {}, 200, "ICO", "image/x-icon"},
      {"/favicon.svg", {}, 200, "<svg/>", "image/svg+xml"},
      {"/favicon.png", {}, 404, "", ""},
      {"/pickup", {}, 404, "", ""},
      {"/deliverx", {}, 404, "", ""},
      {"/", {}, 404, "", ""},
      {"/index.html", {}, 404, "", ""},
      // Nothing outside the index: dot segments, escaped dots, links.
      {"/assets/../index.html", {}, 404, "", ""},
      {"/assets/%2e%2e/secret.txt", {}, 404, "", ""},
      {"/assets/../../secret.txt", {}, 404, "", ""},
      {"/pick/..%2f..%2fetc%2fpasswd", {}, 200, index, "text/html; charset=utf-8"},
      {"/pick/../secret.txt", {}, 404, "", ""},
      {"/pick/%2e%2e/secret.txt", {}, 200, index, "text/html; charset=utf-8"},
      {"/assets/link.js", {}, 404, "", ""},
      {"/assets/up/secret.txt", {}, 404, "", ""},
      {"/pick/assets/link.js", {}, 200, index, "text/html; charset=utf-8"},
  };
  // A refused link shows differently by route: "/assets/link.js" is 404, while
  // "/pick/assets/link.js" falls back to the index. Comparing the body as well as the status
  // proves that such a 200 carries the page and not the secret.
  for (const auto& c : cases) {
    const auto answer = curlGet(listener->port(), c.request, c.extra);
    EXPECT_EQ(answer.status, c.status) << c.request;
    EXPECT_EQ(answer.body, c.body) << c.request;
    EXPECT_EQ(answer.header("Content-Type"), c.type) << c.request;
    EXPECT_EQ(answer.header("X-Content-Type-Options"), "nosniff") << c.request;
    EXPECT_EQ(answer.header("Referrer-Policy"), "no-referrer") << c.request;
    // Derived from the expected type, so only HTML answers must carry the cache rule and the
    // policy. For "/assets/style.css" it is false, and both headers must then read as empty.
    const bool page = c.type.startsWith("text/html");
    EXPECT_EQ(answer.header("Cache-Control"), page ? "no-cache" : "") << c.request;
    EXPECT_EQ(answer.header("Content-Security-Policy"),
              page ? QByteArray("default-src 'self'; connect-src 'self' ws:; img-src 'self' blob: data:; "
                                "frame-ancestors 'none'")
                   : QByteArray())
        << c.request;
  }
}

// An immutable answer is not asked for again for 31536000 seconds, which is 365 days. Only a name
// that changes with its content may get it; otherwise browsers would keep an old file after a new
// build.
TEST_F(HttpRouteTableTest, HashedAssetsAreKeptForGoodAndThePageIsRevalidated) {
  ASSERT_TRUE(listener);
  constexpr char kForGood[] = "public, max-age=31536000, immutable";
  const struct {
    const char* request;
    QByteArray cache;
  } cases[] = {
      {"/assets/app-RF2HDPXZ.js", kForGood},
      {"/assets/app-7QX4M2AB.css", kForGood},
      {"/pick/12?t=abc", "no-cache"},
      {"/deliver/7", "no-cache"},
      // Names without a whole hash may change under the same name.
      {"/assets/app-3f2a.js", ""},
      {"/assets/style.css", ""},
      {"/favicon.svg", ""},
      {"/pick/static/app.js", ""},
  };
  for (const auto& c : cases) {
    const auto answer = curlGet(listener->port(), c.request);
    EXPECT_EQ(answer.status, 200) << c.request;
    EXPECT_EQ(answer.header("Cache-Control"), c.cache) << c.request;
  }
  // These paths are relative to the web folder, without a leading slash. The hash is the eight
  // characters after the last dash, so "a-b-0123ABCD.woff2" passes with "a-b" as its name.
  for (const char* name : {"assets/app-RF2HDPXZ.js", "assets/a-b-0123ABCD.woff2"})
    EXPECT_TRUE(ServerRoutes::isContentHashedAsset(QString::fromLatin1(name))) << name;
  // Each name breaks the pattern in its own way: lower case, seven characters, no name before the
  // hash, nothing before the dash, no dash, another folder, no extension, and a dot that belongs
  // to a subfolder.
  for (const char* name : {"assets/app-rf2hdpxz.js", "assets/app-RF2HDPX.js", "assets/RF2HDPXZ.js", "assets/-RF2HDPXZ.js",
                           "assets/appRF2HDPXZ.js", "static/app-RF2HDPXZ.js", "assets/app-RF2HDPXZ", "assets/sub.d/x"})
    EXPECT_FALSE(ServerRoutes::isContentHashedAsset(QString::fromLatin1(name))) << name;
}

TEST_F(HttpRouteTableTest, PagesSayNotBuiltWithoutIndexWhileApiRoutesWork) {
  QFile::remove(web + "/index.html");
  // Binding again builds a new folder object once the index is gone, so the result does not depend
  // on what the first one may have read.
  bind(web);
  ASSERT_TRUE(listener);
  for (const char* path : {"/pick/12", "/deliver/3", "/pick/missing.js"}) {
    const auto answer = curlGet(listener->port(), path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.body, QByteArray(HttpRouteTable::kPageNotBuilt)) << path;
  }
  // Hooks and other files of the folder do not need the index, so a missing page must not take
  // them down.
  EXPECT_EQ(curlGet(listener->port(), "/pick/api/thumb?id=1").body, "thumb 1");
  EXPECT_EQ(curlGet(listener->port(), "/pick/static/app.js").body, "static()");
}

TEST_F(HttpRouteTableTest, RoutesNeedingTheDatabaseWaitForItsOpening) {
  ASSERT_TRUE(listener);
  databaseOpen = false;
  // One path for each hook, since both must wait for the database. The 503 asks the client to try
  // again after two seconds.
  for (const char* path : {"/pick/api/thumb?id=1", "/deliver/api/file"}) {
    const auto answer = curlGet(listener->port(), path);
    EXPECT_EQ(answer.status, 503) << path;
    EXPECT_EQ(answer.header("Retry-After"), "2") << path;
  }
  // Pages and public files are served from the folder alone, so they must answer while the gate is
  // still closed.
  EXPECT_EQ(curlGet(listener->port(), "/pick/12").status, 200);
  EXPECT_EQ(curlGet(listener->port(), "/assets/style.css").status, 200);
  // The same listener must now let the request through, which shows that the gate is asked again
  // for later requests and not fixed at binding.
  databaseOpen = true;
  EXPECT_EQ(curlGet(listener->port(), "/pick/api/thumb?id=1").status, 200);
}

}  // namespace
