// The delivery endpoints through curl over a real delivery folder: the failure table in the order the
// checks run, paths that try to leave the folder, links inside it, the listing's filter, order and paging,
// file and preview answers with their headers, size limits, HEAD and byte ranges of a download with its
// bytes compared, control characters in a path, and a root deleted under a link.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTimeZone>

#include <nlohmann/json.hpp>

#include <random>
#include <stdexcept>

#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/service/pp_delivery_route.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_route_fixture.h"

namespace {

using json = nlohmann::json;

// Tokens are checked by the real service, while resizing is replaced by a fake that records its
// calls. An empty record therefore proves that a request was turned away before it reached the
// image engine.
class PpDeliveryRouteTest : public pp_test::PpRouteFixture {
 protected:
  void SetUp() override {
    // Has to come first: everything below uses the service, the database and the data folder that
    // the base class provides.
    PpRouteFixture::SetUp();
    PpDeliverySeams seams;
    seams.validateToken = [this](std::int64_t projectId, QString given) { return service->validateDeliveryToken(projectId, given); };
    seams.resizeImage = [this](QString path, std::uint32_t longSide, std::uint8_t quality) -> QCoro::Task<QByteArray> {
      // The call is recorded before the failure is raised, so broken.png is counted too. The bytes
      // returned carry the file name, which lets a test see from the body which file was resized.
      resized.push_back({path, longSide, quality});
      if (path.endsWith(u"broken.png")) throw std::runtime_error("decode failed");
      co_return "JPEG " + QFileInfo(path).fileName().toUtf8();
    };
    serve(PpPickThumbSeams{}, std::move(seams), std::make_unique<PpWorkGate>(2, 8));

    project = addProject(QStringLiteral("wedding"));
    // This project has a valid token but never gets a delivery root, so its requests pass the
    // token check and stop at "no_root".
    bare = addProject(QStringLiteral("no root"));
    token = await(service->ensureDeliveryToken(project)).toLatin1();
    bareToken = await(service->ensureDeliveryToken(bare)).toLatin1();
    root = appDataDir() + QStringLiteral("/deliver");
    writeFile(root + "/a.jpg", "jpeg a");
    writeFile(root + "/broken.png", "png");
    writeFile(root + "/x.txt", "text");
    writeFile(root + "/small.svg", "<svg/>");
    // At 614,400 bytes this SVG is too large for a preview (413) but still within the limit for a
    // file download (200), so the two limits can be told apart.
    writeFile(root + "/big.svg", QByteArray(600 * 1024, ' '));
    writeFile(root + QStringLiteral("/照片 1.jpg"), "photo 1");
    writeFile(root + "/sub/c.jpg", "c");
    writeFile(appDataDir() + "/outside/secret.jpg", "secret");
    ASSERT_TRUE(QFile::link(appDataDir() + "/outside/secret.jpg", root + "/to_file.jpg"));
    ASSERT_TRUE(QFile::link(appDataDir() + "/outside", root + "/to_folder"));
    ASSERT_TRUE(QFile::link(root + "/a.jpg", root + "/inside_link.jpg"));
    await(PpProjectRepository(database()).setRemoteDeliveryRootPath(project, root));
  }

  // Builds "/deliver/api/file?projectId=1&t=TOKEN&rel=a.jpg" from q("file", "rel=a.jpg") for
  // project 1. The rest is added as it stands, so callers percent-encode it themselves. An empty t
  // means the valid token, so a request with an empty token cannot be built here.
  QByteArray q(const QByteArray& endpoint, const QByteArray& rest, const QByteArray& t = {}) const {
    return "/deliver/api/" + endpoint + "?projectId=" + QByteArray::number(project) + "&t=" + (t.isEmpty() ? token : t) +
           (rest.isEmpty() ? QByteArray() : "&" + rest);
  }
  json body(const server_test::CurlAnswer& answer) { return json::parse(answer.body.toStdString()); }
  std::vector<std::string> names(const json& list) {
    std::vector<std::string> out;
    for (const auto& entry : list.at("entries")) out.push_back(entry.at("name"));
    return out;
  }

  struct Resize {
    QString path;
    std::uint32_t longSide;
    std::uint8_t quality;
  };
  std::int64_t project = 0, bare = 0;
  QByteArray token, bareToken;
  QString root;
  std::vector<Resize> resized;
};

// Cases with two faults at once pin the order of the checks. A preview of x.txt with a wrong token
// answers "not_image", so the type is checked before the token; a.jpg with the same token gets
// 403. An empty rel is a bad query for a file, although a listing accepts it as the root.
TEST_F(PpDeliveryRouteTest, FailuresAnswerTheirCodeInTheOrderTheChecksRun) {
  ASSERT_TRUE(serving());
  const QByteArray bareProject = "projectId=" + QByteArray::number(bare) + "&t=" + bareToken;
  const struct {
    QByteArray request;
    int status;
    const char* code;
  } cases[] = {
      {"/deliver/api/meta?t=" + token, 400, "bad_query"},
      {"/deliver/api/list?projectId=x&t=" + token, 400, "bad_query"},
      {q("preview", ""), 400, "bad_query"},
      {q("file", "rel="), 400, "bad_query"},
      {q("meta", "", "wrong"), 403, "forbidden"},
      {q("list", "", "wrong"), 403, "forbidden"},
      {q("file", "rel=a.jpg", "wrong"), 403, "forbidden"},
      {q("preview", "rel=x.txt", "wrong"), 400, "not_image"},
      {q("preview", "rel=a.jpg", "wrong"), 403, "forbidden"},
      {"/deliver/api/meta?" + bareProject, 400, "no_root"},
      {"/deliver/api/file?rel=a.jpg&" + bareProject, 400, "no_root"},
      {q("file", "rel=../x.jpg"), 400, "bad_path"},
      {q("file", "rel=a/../../x.jpg"), 400, "bad_path"},
      {q("file", "rel=..%5Cx.jpg"), 400, "bad_path"},
      {q("file", "rel=/a.jpg"), 400, "bad_path"},
      {q("list", "rel=.."), 400, "bad_path"},
      {q("file", "rel=to_file.jpg"), 400, "bad_path"},
      {q("file", "rel=to_folder/secret.jpg"), 400, "bad_path"},
      {q("list", "rel=to_folder"), 400, "bad_path"},
      {q("preview", "rel=inside_link.jpg"), 400, "bad_path"},
      {q("file", "rel=missing.jpg"), 404, "not_found"},
      {q("file", "rel=sub"), 404, "not_found"},
      {q("preview", "rel=sub.jpg"), 404, "not_found"},
      {q("list", "rel=a.jpg"), 404, "not_found"},
      {q("preview", "rel=big.svg"), 413, "too_large"},
  };
  for (const auto& c : cases) {
    const auto answer = get(c.request);
    EXPECT_EQ(answer.status, c.status) << c.request.toStdString();
    EXPECT_EQ(answer.body, QByteArray("{\"error\":\"") + c.code + "\"}") << c.request.toStdString();
    EXPECT_EQ(answer.header("Content-Type"), "application/json; charset=utf-8") << c.request.toStdString();
    // Failures must not be cached: the same link may work later, for example once the missing file
    // is there.
    EXPECT_EQ(answer.header("Cache-Control"), "no-store") << c.request.toStdString();
  }
  // Not one of the failures may have cost a resize, including the previews refused for their
  // token, path or size.
  EXPECT_TRUE(resized.empty());
}

TEST_F(PpDeliveryRouteTest, ListingsSkipHiddenFilesAndLinksSortFoldersFirstAndPage) {
  ASSERT_TRUE(serving());
  const QString order = root + "/order";
  writeFile(order + "/b.jpg", "bb");
  writeFile(order + "/A.jpg", "a");
  writeFile(order + "/.DS_Store", "x");
  writeFile(order + "/Thumbs.db", "x");
  writeFile(order + "/sub/z.jpg", "z");
  ASSERT_TRUE(QFile::link(order + "/b.jpg", order + "/link.jpg"));
  const auto listed = get(q("list", "rel=order"));
  EXPECT_EQ(listed.status, 200);
  EXPECT_EQ(listed.header("Cache-Control"), "no-store");
  const json list = body(listed);
  EXPECT_EQ(names(list), (std::vector<std::string>{"sub", "A.jpg", "b.jpg"}));
  // The total is counted after filtering: of the six entries in the folder, the two system files
  // and the link are left out, so a client can page by it without gaps.
  EXPECT_EQ(list.at("total"), 3);
  EXPECT_EQ(list.at("entries").at(0).at("isDir"), true);
  EXPECT_EQ(list.at("entries").at(0).at("size"), 0);
  EXPECT_EQ(list.at("entries").at(2).at("size"), 2);
  EXPECT_EQ(list.at("entries").at(2).at("mtimeMs"), QFileInfo(order + "/b.jpg").lastModified().toMSecsSinceEpoch());

  // The root itself, by "/" and by no rel at all: links to files and folders are not listed.
  for (const QByteArray& rest : {QByteArray("rel=/"), QByteArray()}) {
    const json top = body(get(q("list", rest)));
    EXPECT_EQ(names(top), (std::vector<std::string>{"order", "sub", "a.jpg", "big.svg", "broken.png", "small.svg", "x.txt",
                                                    "照片 1.jpg"}))
        << rest.toStdString();
  }

  // The numbers are padded to two digits, 00 to 29, so sorting by name is also sorting by number
  // and a page's names can be predicted from its offset.
  for (int i = 0; i < 30; ++i) writeFile(root + QStringLiteral("/many/%1.jpg").arg(i, 2, 10, QLatin1Char('0')), "m");
  // Bad paging values are corrected, not refused: a negative offset becomes 0, a limit of 0 or one
  // that is no number becomes 80, and 500 is cut to 200. An offset past the end is kept and gives
  // an empty page. The answer reports the values actually used, and offset 25 with limit 10 shows
  // the last 5 of 30.
  const struct {
    QByteArray paging;
    std::int64_t offset, limit;
    std::size_t shown;
  } pages[] = {{"offset=-5&limit=0", 0, 80, 30},   {"limit=500", 0, 200, 30}, {"offset=1000", 1000, 80, 0},
               {"offset=25&limit=10", 25, 10, 5},  {"offset=x&limit=y", 0, 80, 30}, {"offset=3&limit=2", 3, 2, 2}};
  for (const auto& c : pages) {
    const json page = body(get(q("list", "rel=many&" + c.paging)));
    EXPECT_EQ(page.at("offset"), c.offset) << c.paging.toStdString();
    EXPECT_EQ(page.at("limit"), c.limit) << c.paging.toStdString();
    EXPECT_EQ(page.at("total"), 30) << c.paging.toStdString();
    EXPECT_EQ(page.at("entries").size(), c.shown) << c.paging.toStdString();
  }
  EXPECT_EQ(names(body(get(q("list", "rel=many&offset=3&limit=2")))), (std::vector<std::string>{"03.jpg", "04.jpg"}));
}

// A JPEG may be shown in the page, but an SVG is an attachment even when no download is asked for,
// since it can carry script. The sandbox policy goes with both. A type that is not recognised,
// such as x.txt, is sent as plain bytes.
TEST_F(PpDeliveryRouteTest, FilesAreSandboxedAndSvgOnlyEverADownload) {
  ASSERT_TRUE(serving());
  const auto jpeg = get(q("file", "rel=./a.jpg"));
  EXPECT_EQ(jpeg.status, 200);
  EXPECT_EQ(jpeg.body, "jpeg a");
  EXPECT_EQ(jpeg.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(jpeg.header("Cache-Control"), "private, max-age=120");
  EXPECT_EQ(jpeg.header("Content-Security-Policy"), "sandbox");
  EXPECT_EQ(jpeg.header("Content-Disposition"), "");
  EXPECT_EQ(get(q("file", "rel=sub/./c.jpg")).body, "c");

  const auto text = get(q("file", "rel=x.txt"));
  EXPECT_EQ(text.body, "text");
  EXPECT_EQ(text.header("Content-Type"), "application/octet-stream");

  // The name stays percent-encoded as UTF-8 in the header, its space as %20, so the header holds
  // ASCII only and no character of a file name can end the quoted string early.
  const auto named = get(q("file", "rel=%E7%85%A7%E7%89%87%201.jpg&download=true"));
  EXPECT_EQ(named.status, 200);
  EXPECT_EQ(named.header("Content-Disposition"), "attachment; filename=\"%E7%85%A7%E7%89%87%201.jpg\"");
  EXPECT_EQ(get(q("file", "rel=a.jpg&download=1")).header("Content-Disposition"), "attachment; filename=\"a.jpg\"");
  // Only "1" and "true" are shown to ask for a download; "yes" leaves the header out.
  EXPECT_EQ(get(q("file", "rel=a.jpg&download=yes")).header("Content-Disposition"), "");

  const auto svg = get(q("file", "rel=big.svg"));
  EXPECT_EQ(svg.status, 200);
  EXPECT_EQ(svg.body.size(), 600 * 1024);
  EXPECT_EQ(svg.header("Content-Type"), "image/svg+xml; charset=utf-8");
  EXPECT_EQ(svg.header("Content-Disposition"), "attachment; filename=\"big.svg\"");
  EXPECT_EQ(svg.header("Content-Security-Policy"), "sandbox");

  // Past the limits by one byte, sparse so nothing large is written.
  const struct {
    const char* name;
    qint64 size;
  } large[] = {{"huge.jpg", PpDeliveryRoute::kFileLimit + 1}, {"huge.svg", PpDeliveryRoute::kSvgFileLimit + 1},
               {"300.bin", 300LL * 1024 * 1024}};
  for (const auto& c : large) {
    QFile file(root + u'/' + QString::fromLatin1(c.name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(c.size));
    file.close();
    const auto answer = get(q("file", QByteArray("rel=") + c.name));
    EXPECT_EQ(answer.status, 413) << c.name;
    EXPECT_EQ(answer.body, "{\"error\":\"too_large\"}") << c.name;
  }
}

// A NUL in "rel" would let the name checked (its type, its size limit, SVG or not) differ from the name
// opened: "evil.html%00.jpg" passed as a JPEG while evil.html was sent. Every control character in a path
// or query is refused before any route reads it.
TEST_F(PpDeliveryRouteTest, ControlCharactersInAPathOrQueryAreRefusedBeforeAnyRouteLooksAtThem) {
  ASSERT_TRUE(serving());
  writeFile(root + "/evil.html", "<script>alert(1)</script>");
  writeFile(root + "/evil.svg", "<svg><script>alert(2)</script></svg>");
  const QByteArray cases[] = {
      q("file", "rel=evil.html%00.jpg"),
      q("file", "rel=evil.svg%00.jpg"),
      q("preview", "rel=evil.svg%00.jpg"),
      q("preview", "rel=evil.html%00.png"),
      q("list", "rel=sub%00"),
      q("file", "rel=a.jpg%0A"),
      q("file", "rel=a.jpg%7F"),
      q("file", "rel=a.jpg%C2%9B"),
      q("file", "rel=a.jpg&download=%00"),
      "/deliver/api/file%00?projectId=" + QByteArray::number(project) + "&t=" + token + "&rel=a.jpg",
      "/deliver/evil.html%00.js",
      "/pick/api/thumb?projectId=" + QByteArray::number(project) + "&id=1%00&t=x",
  };
  for (const QByteArray& request : cases) {
    const auto answer = get(request);
    EXPECT_EQ(answer.status, 400) << request.toStdString();
    // Both files planted above contain the word "script", so finding it in a body would mean that
    // the file behind the NUL had been sent.
    EXPECT_FALSE(answer.body.contains("script")) << request.toStdString();
    EXPECT_FALSE(answer.header("Content-Type").startsWith("image/")) << request.toStdString();
  }
  EXPECT_TRUE(resized.empty());
}

// A large download broken off resumes: HEAD names its length and that ranges are taken, a single range
// sends exactly its bytes, one past the end is 416, and an If-Range with the date sent applies the range
// while an older one gets the whole file.
TEST_F(PpDeliveryRouteTest, DownloadsAnswerHeadAndSingleRangesWithTheirBytes) {
  ASSERT_TRUE(serving());
  // The odd 17 bytes keep the length, 3,145,745, off any round block size. Random content makes a
  // range shifted by even one byte compare unequal, and the fixed seed gives the same bytes on
  // each run.
  QByteArray content(3 * 1024 * 1024 + 17, Qt::Uninitialized);
  std::mt19937 random(108);
  for (char& byte : content) byte = static_cast<char>(random());
  writeFile(root + "/large.jpg", content);
  const QByteArray size = QByteArray::number(content.size());
  const QByteArray request = q("file", "rel=large.jpg&download=1");

  // With -I curl sends HEAD: the headers must be those of the download, with its full length, but
  // no body.
  const auto head = get(request, {QStringLiteral("-I")});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.isEmpty());
  EXPECT_EQ(head.header("Content-Length"), size);
  EXPECT_EQ(head.header("Accept-Ranges"), "bytes");
  EXPECT_EQ(head.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(head.header("Content-Disposition"), "attachment; filename=\"large.jpg\"");
  const QByteArray modified = head.header("Last-Modified");
  QDateTime sent = QLocale::c().toDateTime(QString::fromLatin1(modified), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
  // The text is parsed without a zone, so the clock time read from it is declared to be UTC here,
  // without shifting it. HTTP dates carry whole seconds, which is why the comparison below is in
  // seconds.
  sent.setTimeZone(QTimeZone::utc());
  EXPECT_EQ(sent.toSecsSinceEpoch(), QFileInfo(root + "/large.jpg").lastModified().toSecsSinceEpoch()) << modified.toStdString();
  // HEAD goes through the token check like GET, so it cannot be used to learn about a file without
  // a valid link.
  EXPECT_EQ(get(q("file", "rel=a.jpg", "wrong"), {QStringLiteral("-I")}).status, 403);

  // Resuming at 2,097,157 leaves 3,145,745 - 2,097,157 = 1,048,588 bytes to send. "-17" asks for
  // the last 17 bytes, from 3,145,728 on. Offsets start at 0, so a range that begins at the size
  // itself is the first one with nothing to send.
  const qsizetype resumeAt = 2 * 1024 * 1024 + 5;
  const struct {
    const char* name;
    QStringList curl;
    int status;
    qsizetype first, length;  // a length of -1: no body, a 416
  } cases[] = {
      {"middle", {QStringLiteral("-r"), QStringLiteral("1000-1999")}, 206, 1000, 1000},
      {"resumed", {QStringLiteral("-C"), QString::number(resumeAt)}, 206, resumeAt, content.size() - resumeAt},
      {"last bytes", {QStringLiteral("-r"), QStringLiteral("-17")}, 206, content.size() - 17, 17},
      {"still the same file",
       {QStringLiteral("-r"), QStringLiteral("5-9"), QStringLiteral("-H"), QStringLiteral("If-Range: ") + QString::fromLatin1(modified)},
       206, 5, 5},
      {"changed since",
       {QStringLiteral("-r"), QStringLiteral("5-9"), QStringLiteral("-H"), QStringLiteral("If-Range: Thu, 01 Jan 2015 00:00:00 GMT")},
       200, 0, content.size()},
      {"past the end", {QStringLiteral("-H"), QStringLiteral("Range: bytes=") + QString::fromLatin1(size) + u'-'}, 416, 0, -1},
  };
  for (const auto& c : cases) {
    const auto answer = get(request, c.curl);
    EXPECT_EQ(answer.status, c.status) << c.name;
    if (c.length < 0) {
      EXPECT_TRUE(answer.body.isEmpty()) << c.name;
      // The 416 still names the full size, so a client can see that it already has the whole file.
      EXPECT_EQ(answer.header("Content-Range"), "bytes */" + size) << c.name;
      continue;
    }
    EXPECT_EQ(answer.body.size(), c.length) << c.name;
    // Compared as a plain condition, because EXPECT_EQ would print megabytes of both sides when
    // they differ.
    EXPECT_TRUE(answer.body == content.mid(c.first, c.length)) << c.name;
    // The last position is inclusive: 1000 bytes from 1000 on give "bytes 1000-1999/3145745". A
    // full answer with 200 must carry no such header.
    const QByteArray range = "bytes " + QByteArray::number(c.first) + '-' + QByteArray::number(c.first + c.length - 1) + '/' + size;
    EXPECT_EQ(answer.header("Content-Range"), c.status == 206 ? range : QByteArray()) << c.name;
  }
}

// A client that names the server in an absolute-form target (as through a proxy) is served; another host is not.
TEST_F(PpDeliveryRouteTest, AbsoluteFormTargetsNamingThisServerAreServed) {
  ASSERT_TRUE(serving());
  const QString self = QStringLiteral("http://[::1]:%1").arg(listener->port());
  const QString target = QString::fromLatin1(q("file", "rel=a.jpg"));
  // curl connects to this server in both requests; only the target in the request line changes.
  // The second is therefore refused for the host it names, with an empty body instead of one of
  // the JSON errors.
  const auto own = get("/", {QStringLiteral("--request-target"), self + target});
  EXPECT_EQ(own.status, 200);
  EXPECT_EQ(own.body, "jpeg a");
  const auto other = get("/", {QStringLiteral("--request-target"), QStringLiteral("http://[2001:db8::1]:9876") + target});
  EXPECT_EQ(other.status, 400);
  EXPECT_TRUE(other.body.isEmpty());
}

// The process's peak resident size in KiB.
std::int64_t peakResidentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

TEST_F(PpDeliveryRouteTest, ALargeDownloadIsStreamedNotHeldInMemory) {
  ASSERT_TRUE(serving());
  constexpr qint64 kSize = 200LL * 1024 * 1024;
  {
    QFile file(root + QStringLiteral("/large.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(kSize));
  }
  const std::int64_t before = peakResidentKib();
  ASSERT_GT(before, 0);
  // The body goes to /dev/null so that the test does not hold it either, while "-D -" writes the
  // headers to standard output for the checks below.
  const auto answer = get(q("file", "rel=large.bin"), {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-D"), QStringLiteral("-")});
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("Content-Length"), QByteArray::number(kSize));
  // Holding the file whole would add 204,800 KiB to the peak; 16,384 KiB leaves room for buffers
  // and other noise.
  EXPECT_LT(peakResidentKib() - before, 16 * 1024) << "the download raised the peak by more than 16 MiB";
}

TEST_F(PpDeliveryRouteTest, PreviewsComeFromTheEngineOrAsSvgWithAStrictPolicy) {
  ASSERT_TRUE(serving());
  const auto jpeg = get(q("preview", "rel=a.jpg"));
  EXPECT_EQ(jpeg.status, 200);
  EXPECT_EQ(jpeg.body, "JPEG a.jpg");
  EXPECT_EQ(jpeg.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(jpeg.header("Cache-Control"), "private, max-age=300");
  EXPECT_EQ(jpeg.header("Content-Security-Policy"), "sandbox");
  ASSERT_EQ(resized.size(), 1u);
  // The engine is given the full canonical path of the opened file, not the rel from the request.
  EXPECT_EQ(resized[0].path, QFileInfo(root + "/a.jpg").canonicalFilePath());
  EXPECT_EQ(resized[0].longSide, 512u);
  EXPECT_EQ(resized[0].quality, 82);

  const auto svg = get(q("preview", "rel=small.svg"));
  EXPECT_EQ(svg.status, 200);
  EXPECT_EQ(svg.body, "<svg/>");
  EXPECT_EQ(svg.header("Content-Type"), "image/svg+xml; charset=utf-8");
  EXPECT_EQ(svg.header("Content-Security-Policy"), "sandbox; default-src 'none'; style-src 'unsafe-inline'");
  EXPECT_EQ(svg.header("Cache-Control"), "private, max-age=300");
  // The count is still 1: a small SVG is sent as it is and never reaches the engine. Its stricter
  // policy forbids loading anything and allows inline styles only.
  EXPECT_EQ(resized.size(), 1u);

  // An engine that throws must end in an answer, not a broken connection. This one has the bare
  // body "preview", unlike the JSON errors.
  const auto failed = get(q("preview", "rel=broken.png"));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "preview");
}

TEST_F(PpDeliveryRouteTest, MetaNamesProjectAndRootUntilTheRootIsDeleted) {
  ASSERT_TRUE(serving());
  const auto meta = get(q("meta", ""));
  EXPECT_EQ(meta.status, 200);
  // Only the last component of the root is given out, never the path on the server. The comparison
  // is exact, so the order of the keys and the lack of spaces count too.
  EXPECT_EQ(meta.body, R"({"projectName":"wedding","rootName":"deliver"})");
  EXPECT_EQ(meta.header("Cache-Control"), "no-store");
  // The root is looked at anew for each request: the token and the stored path are unchanged, yet
  // meta now reports "root_missing" and the listing "not_found".
  ASSERT_TRUE(QDir(root).removeRecursively());
  EXPECT_EQ(get(q("meta", "")).body, R"({"error":"root_missing"})");
  const auto list = get(q("list", ""));
  EXPECT_EQ(list.status, 404);
  EXPECT_EQ(list.body, R"({"error":"not_found"})");
}

}  // namespace
