// Pick thumbnails through curl on a listener on [::1]: the route table hands "/pick/api/thumb" to the
// tool's hook, which answers from the UI thread over a real database, with a recording engine in place of
// the image tools: the failure table, the source file, the long-edge limit, the watermark record key by
// key and the cache lifetimes; one engine call per version of a thumbnail, made anew when anything it
// follows from changes, also for requests that come while it is being made, and the entity tag a browser
// confirms its copy with; then the bound on engine calls and its queue.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "pick_photo/data/pp_image_repository.h"
#include "pick_photo/data/pp_project_repository.h"
#include "pick_photo/data/pp_settings_repository.h"
#include "pick_photo/service/pp_remote_token_validity.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_route_fixture.h"
#include "pump_until.h"
#include "run_until_done.h"

namespace {

// What the recording engine was asked to do, one entry per call in the order of the calls. A call
// that goes on to fail is recorded as well, so the length of the list counts attempts and not
// thumbnails.
struct EngineCall {
  QString path;
  std::uint32_t maxEdge = 0;
  // Empty when the thumbnail is to be made without a watermark.
  std::optional<QString> watermarkJson;
};

// Sets up two projects with a photo each, so that a test can ask for one project's photo under the
// other. Most tests go through the listener with query() and get(); those that must control the
// gate, the memory or the moment of an answer build their own route and hand it routeRequest().
// Both ways use seams(), so `calls` and `tokenChecks` show what either of them set off.
class PpPickThumbRouteTest : public pp_test::PpRouteFixture {
 protected:
  void SetUp() override {
    PpRouteFixture::SetUp();
    // Nothing here asks for deliveries, so their seams stay empty.
    serve(seams(), PpDeliverySeams{}, std::make_unique<PpWorkGate>(2, 8));

    project = addProject(QStringLiteral("wedding"));
    other = addProject(QStringLiteral("party"));
    // This is the first project's link only; a test that needs one for the other project makes it
    // itself.
    token = await(service->ensureProjectToken(project));
    photo = addPhoto(project, QStringLiteral("a.jpg"));
    otherPhoto = addPhoto(other, QStringLiteral("b.jpg"));
  }
  PpPickThumbSeams seams() {
    PpPickThumbSeams s;
    // The check is the service's real one with a counter in front. The parameters are taken by
    // value because a coroutine keeps its own copies across a suspension, where a reference could
    // outlive what it names.
    s.validateToken = [this](std::int64_t projectId, QString given) -> QCoro::Task<bool> {
      ++tokenChecks;
      co_return co_await service->validateProjectToken(projectId, given);
    };
    // The answer names the file it was made from, which tells a test whether the photo or its
    // retouched copy was used. It does not depend on the file's contents, so a new version shows
    // in the entity tag and in the number of calls, not in the body.
    s.makeThumbnail = [this](QString path, std::uint32_t maxEdge, std::optional<QString> json) -> QCoro::Task<QByteArray> {
      calls.push_back({path, maxEdge, json});
      if (path.endsWith(u"broken.jpg")) throw std::runtime_error("decode failed");
      co_return "JPEG of " + QFileInfo(path).fileName().toUtf8();
    };
    return s;
  }

  // Adds a row with a real file behind it. addImage alone leaves a row whose file is not found,
  // which the failure test uses.
  std::int64_t addPhoto(std::int64_t projectId, const QString& name) {
    const std::int64_t id = addImage(projectId, name);
    const QString path = photoDir() + u'/' + name;
    writeFile(path, "photo");
    exec(QStringLiteral("UPDATE pp_images SET path = '%1' WHERE id = %2").arg(path).arg(id));
    return id;
  }
  // Replaces the file by a rename: a new inode under the old name.
  static void replaceByRename(const QString& path, const QByteArray& bytes) {
    // The bytes are written under another name first, so the old file is replaced and never
    // written to.
    const QString staged = path + QStringLiteral(".new");
    writeFile(staged, bytes);
    ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
  }
  QString photoDir() const { return appDataDir() + QStringLiteral("/photos"); }
  QString watermarkDir() const { return ppFolder(QStringLiteral("pp_%1").arg(project)) + QStringLiteral("/watermark"); }
  // `columns` is the SET part of an UPDATE; left empty, the row keeps the table's defaults.
  void addSettings(const QString& columns) {
    exec(QStringLiteral("INSERT INTO pp_project_settings (project_id) VALUES (%1)").arg(project));
    if (!columns.isEmpty())
      exec(QStringLiteral("UPDATE pp_project_settings SET %1 WHERE project_id = %2").arg(columns).arg(project));
  }
  // The project and token stay this project's whatever photo is asked for, so a photo of the other
  // project is requested across projects.
  QByteArray query(std::int64_t imageId) const {
    return QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(project).arg(imageId).arg(token).toLatin1();
  }
  // The request as the route sees it, for a route called without a listener.
  HttpRequestView routeRequest(std::int64_t imageId) const {
    // The values are given already decoded and there are no headers; a test that needs some sets
    // them on the result.
    HttpRequestView request;
    request.path = QStringLiteral("/pick/api/thumb");
    request.query = {{QStringLiteral("projectId"), QString::number(project)},
                     {QStringLiteral("id"), QString::number(imageId)},
                     {QStringLiteral("t"), token}};
    return request;
  }
  std::int64_t project = 0, other = 0, photo = 0, otherPhoto = 0;
  QString token;
  int tokenChecks = 0;
  std::vector<EngineCall> calls;
};

TEST_F(PpPickThumbRouteTest, FailuresAnswerAsTheTableSaysWithoutEngineWork) {
  ASSERT_TRUE(serving());
  const std::int64_t gone = addImage(project, QStringLiteral("gone.jpg"));
  // The photo's own file is there and only its retouched copy is missing. The answer is still 404:
  // the route does not fall back to the photo.
  const std::int64_t copyGone = addPhoto(project, QStringLiteral("c.jpg"));
  exec(QStringLiteral("UPDATE pp_images SET retouched_path = '%1/missing.jpg' WHERE id = %2").arg(photoDir()).arg(copyGone));
  const std::int64_t broken = addPhoto(project, QStringLiteral("broken.jpg"));
  const QByteArray p = QByteArray::number(project);
  const QByteArray t = token.toLatin1();
  // The cases follow the order of the route's checks: the query's form, the token, the image's
  // row, then the file. %2B1 is +1, refused for its sign, and 99999999999999999999 is beyond a
  // 64-bit integer, whose largest value is 9223372036854775807. A missing token counts as a bad
  // one and not as a bad query, and a token for another project is refused before its photo is
  // looked up.
  const struct {
    QByteArray query;
    int status;
    QByteArray body;
    // Whether the request gets as far as the token check; a malformed query is answered before it.
    bool tokenLooked;
  } cases[] = {
      {"projectId=" + p + "&id=abc&t=" + t, 400, "bad query", false},
      {"projectId=12&id=abc", 400, "bad query", false},
      {"id=" + QByteArray::number(photo) + "&t=" + t, 400, "bad query", false},
      {"projectId=" + p + "&t=" + t, 400, "bad query", false},
      {"projectId=" + p + "&id=1.5&t=" + t, 400, "bad query", false},
      {"projectId=" + p + "&id=%2B1&t=" + t, 400, "bad query", false},
      {"projectId=" + p + "&id=99999999999999999999&t=" + t, 400, "bad query", false},
      {"projectId=" + p + "&id=" + QByteArray::number(photo), 403, "bad token", true},
      {"projectId=" + p + "&id=" + QByteArray::number(photo) + "&t=wrong", 403, "bad token", true},
      {"projectId=" + QByteArray::number(other) + "&id=" + QByteArray::number(otherPhoto) + "&t=" + t, 403, "bad token", true},
      {"projectId=" + p + "&id=" + QByteArray::number(otherPhoto) + "&t=" + t, 404, "image", true},
      {"projectId=" + p + "&id=424242&t=" + t, 404, "image", true},
      {"projectId=" + p + "&id=" + QByteArray::number(gone) + "&t=" + t, 404, "file", true},
      {"projectId=" + p + "&id=" + QByteArray::number(copyGone) + "&t=" + t, 404, "file", true},
  };
  for (const auto& c : cases) {
    const int checksBefore = tokenChecks;
    const auto answer = get("/pick/api/thumb?" + c.query);
    EXPECT_EQ(answer.status, c.status) << c.query.toStdString();
    EXPECT_EQ(answer.body, c.body) << c.query.toStdString();
    EXPECT_EQ(answer.header("Content-Type"), "text/plain; charset=utf-8") << c.query.toStdString();
    EXPECT_EQ(tokenChecks > checksBefore, c.tokenLooked) << c.query.toStdString();
  }
  EXPECT_TRUE(calls.empty());

  const auto failed = get(query(broken));
  EXPECT_EQ(failed.status, 500);
  EXPECT_EQ(failed.body, "resize");
  // This failure does reach the engine, which throws; the guest gets a status and one word, not
  // the exception's text.
  EXPECT_EQ(calls.size(), 1u);
}

TEST_F(PpPickThumbRouteTest, AnExpiredOrRevokedLinkIsRefused) {
  ASSERT_TRUE(serving());
  EXPECT_EQ(get(query(photo)).status, 200);
  // One millisecond in the past is enough. The thumbnail was made by the request above, so the
  // refusal also shows that having it does not replace the check of the link.
  exec(QStringLiteral("UPDATE pp_projects SET remote_pick_token_expires_at = %1 WHERE id = %2").arg(nowMs() - 1).arg(project));
  EXPECT_EQ(get(query(photo)).status, 403);
  // The expiry is cleared along with the token, so the missing token is the only reason left to
  // refuse.
  exec(QStringLiteral("UPDATE pp_projects SET remote_pick_token_expires_at = NULL, remote_pick_token = NULL WHERE id = %1").arg(project));
  EXPECT_EQ(get(query(photo)).body, "bad token");
}

TEST_F(PpPickThumbRouteTest, PlainThumbnailsWithinTheLimitAndBrowserOnlyCaching) {
  ASSERT_TRUE(serving());
  // A project without a limit gets 1280, and a stored one is held between 500 and 4000: 8000
  // becomes 4000, 300 becomes 500 and 2048 stays. The case without a value has to come first,
  // because no later case sets the column back to NULL. The four applied limits differ, so each
  // request is a new version and reaches the engine.
  const struct {
    std::optional<int> stored;
    std::uint32_t applied;
  } limits[] = {{std::nullopt, 1280}, {8000, 4000}, {300, 500}, {2048, 2048}};
  for (const auto& c : limits) {
    if (c.stored) exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = %1 WHERE id = %2").arg(*c.stored).arg(project));
    calls.clear();
    const auto answer = get(query(photo));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "JPEG of a.jpg");
    EXPECT_EQ(answer.header("Content-Type"), "image/jpeg");
    EXPECT_EQ(answer.header("Cache-Control"), "private, max-age=3600");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].path, photoDir() + QStringLiteral("/a.jpg"));
    EXPECT_EQ(calls[0].maxEdge, c.applied) << c.stored.value_or(0);
    EXPECT_FALSE(calls[0].watermarkJson);
  }
  // A settings row with the watermark off sends no record either (asked for a photo not made before).
  addSettings(QStringLiteral("wm_enabled = 0, wm_type = 1, wm_image_file = 'logo.png'"));
  // a.jpg without a watermark at the limit of 2048 is already in memory, so asking for it again
  // would record no call to look at.
  calls.clear();
  EXPECT_EQ(get(query(addPhoto(project, QStringLiteral("d.jpg")))).header("Cache-Control"), "private, max-age=3600");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FALSE(calls[0].watermarkJson);
}

// Ranges and HEAD apply to the bytes the route made, whatever made them.
TEST_F(PpPickThumbRouteTest, HeadAndSingleRangesOfAThumbnail) {
  ASSERT_TRUE(serving());
  const QByteArray whole = "JPEG of a.jpg";
  // curl's -I sends a HEAD request: the length is that of the whole thumbnail although no body
  // comes.
  const auto head = get(query(photo), {QStringLiteral("-I")});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.isEmpty());
  EXPECT_EQ(head.header("Content-Length"), QByteArray::number(whole.size()));
  EXPECT_EQ(head.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(head.header("Accept-Ranges"), "bytes");
  // The body has 13 bytes, numbered 0 to 12. "8-" runs to the end, "-3" means the last three
  // bytes, 10 to 12, and "13-" starts just past the end, so it gets 416 with the total length
  // only.
  const struct {
    const char* range;
    int status;
    QByteArray body;
    QByteArray contentRange;
  } cases[] = {
      {"0-3", 206, "JPEG", "bytes 0-3/13"},
      {"8-", 206, "a.jpg", "bytes 8-12/13"},
      {"-3", 206, "jpg", "bytes 10-12/13"},
      {"13-", 416, "", "bytes */13"},
  };
  for (const auto& c : cases) {
    const auto answer = get(query(photo), {QStringLiteral("-r"), QString::fromLatin1(c.range)});
    EXPECT_EQ(answer.status, c.status) << c.range;
    EXPECT_EQ(answer.body, c.body) << c.range;
    EXPECT_EQ(answer.header("Content-Range"), c.contentRange) << c.range;
  }
  // A refused token is refused whatever the range.
  const auto refused = get(QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=wrong").arg(project).arg(photo).toLatin1(),
                           {QStringLiteral("-r"), QStringLiteral("0-1")});
  // header() gives an empty string for a header that was not sent, so the error text was not cut
  // to the range.
  EXPECT_EQ(refused.status, 403);
  EXPECT_EQ(refused.header("Content-Range"), "");
}

TEST_F(PpPickThumbRouteTest, TheRetouchedCopyCarriesTheWatermarkRecordKeyByKey) {
  ASSERT_TRUE(serving());
  writeFile(photoDir() + QStringLiteral("/a_retouched.jpg"), "copy");
  exec(QStringLiteral("UPDATE pp_images SET retouched_path = '%1/a_retouched.jpg' WHERE id = %2").arg(photoDir()).arg(photo));
  // The colour 4278190335 is above 2147483647, the largest signed 32-bit number, so a conversion
  // to int on its way to the record would show as another value.
  addSettings(QStringLiteral("wm_enabled = 1, wm_type = 0, wm_layout = 1, wm_grid_index = 7, wm_opacity = 55, "
                             "wm_text = '样片 © Studio', wm_text_color = 4278190335"));
  const auto answer = get(query(photo));
  EXPECT_EQ(answer.status, 200);
  EXPECT_EQ(answer.body, "JPEG of a_retouched.jpg");
  EXPECT_EQ(answer.header("Cache-Control"), "private, max-age=120");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_TRUE(calls[0].watermarkJson);
  // ordered_json keeps the keys in the order of the text, where nlohmann::json would sort them and
  // hide a change of order.
  const auto record = nlohmann::ordered_json::parse(calls[0].watermarkJson->toStdString());
  const nlohmann::ordered_json expected = {{"enabled", true},
                                           {"wmType", 0},
                                           {"wmLayout", 1},
                                           {"wmGridIndex", 7},
                                           {"wmOpacity", 55},
                                           {"wmText", "样片 © Studio"},
                                           {"wmTextColor", 4278190335},
                                           {"wmThumbGridShortSideFrac", 0.32},
                                           {"wmThumbTiledShortSideFrac", 0.21},
                                           {"wmThumbGridUnitCap", 560.0},
                                           {"wmThumbTiledUnitCap", 360.0}};
  // The keys are compared as a list, which checks their order and catches an extra or missing one.
  // The comparison by value below looks only at expected keys.
  std::vector<std::string> keys;
  for (const auto& [key, value] : record.items()) keys.push_back(key);
  std::vector<std::string> expectedKeys;
  for (const auto& [key, value] : expected.items()) expectedKeys.push_back(key);
  EXPECT_EQ(keys, expectedKeys);
  for (const auto& [key, value] : expected.items()) EXPECT_EQ(record.at(key), value) << key;
  // nlohmann compares 560 and 560.0 as equal, so the loop above would accept an integer; the type
  // has to be checked by itself.
  EXPECT_TRUE(record.at("wmThumbGridUnitCap").is_number_float());
}

TEST_F(PpPickThumbRouteTest, AnImageWatermarkNamesItsFileOnlyWhileItExists) {
  ASSERT_TRUE(serving());
  addSettings(QStringLiteral("wm_enabled = 1, wm_type = 1, wm_text = NULL, wm_image_file = 'logo.png'"));
  const QString logo = watermarkDir() + QStringLiteral("/logo.png");
  writeFile(logo, "png");
  EXPECT_EQ(get(query(photo)).header("Cache-Control"), "private, max-age=120");
  ASSERT_EQ(calls.size(), 1u);
  auto record = nlohmann::ordered_json::parse(calls[0].watermarkJson.value().toStdString());
  EXPECT_TRUE(record.at("wmText").is_null());
  EXPECT_EQ(record.at("wmImagePath"), logo.toStdString());
  // The eleven keys of a text watermark's record and wmImagePath.
  EXPECT_EQ(record.size(), 12u);

  // Removing the picture makes a new version, hence the second engine call. The thumbnail is still
  // made and still sent with a watermark's short lifetime; its record just no longer names a
  // picture.
  ASSERT_TRUE(QFile::remove(logo));
  EXPECT_EQ(get(query(photo)).header("Cache-Control"), "private, max-age=120");
  ASSERT_EQ(calls.size(), 2u);
  record = nlohmann::ordered_json::parse(calls[1].watermarkJson.value().toStdString());
  EXPECT_FALSE(record.contains("wmImagePath"));
  EXPECT_EQ(record.size(), 11u);

  // A text watermark never names the image, even when the file is there.
  writeFile(logo, "png");
  // The row still names logo.png, so the type alone keeps the path out of the record.
  exec(QStringLiteral("UPDATE pp_project_settings SET wm_type = 0 WHERE project_id = %1").arg(project));
  get(query(photo));
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_FALSE(nlohmann::ordered_json::parse(calls[2].watermarkJson.value().toStdString()).contains("wmImagePath"));
}

TEST_F(PpPickThumbRouteTest, AThumbnailIsMadeOncePerVersionAndAgainWhenWhatItFollowsFromChanges) {
  ASSERT_TRUE(serving());
  addSettings(QStringLiteral("wm_enabled = 1, wm_type = 1, wm_layout = 0, wm_opacity = 80, wm_text = NULL, "
                             "wm_image_file = 'logo.png'"));
  const QString logo = watermarkDir() + QStringLiteral("/logo.png");
  writeFile(logo, "png");
  const QString source = photoDir() + QStringLiteral("/a.jpg");
  const auto first = get(query(photo));
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(calls.size(), 1u);
  const auto again = get(query(photo));
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.header("Content-Type"), "image/jpeg");
  EXPECT_EQ(again.header("Cache-Control"), "private, max-age=120");
  EXPECT_EQ(again.header("ETag"), first.header("ETag"));
  EXPECT_EQ(calls.size(), 1u) << "the second request made the thumbnail again";
  // Another photo of the project is its own entry.
  EXPECT_EQ(get(query(addPhoto(project, QStringLiteral("e.jpg")))).body, "JPEG of e.jpg");
  // Making the other photo's thumbnail has not pushed this one out: the two calls counted next are
  // one for each photo.
  EXPECT_EQ(get(query(photo)).body, first.body);
  EXPECT_EQ(calls.size(), 2u);

  // Taken before the changes begin, since the first of them already moves the file's time on.
  const QDateTime firstModified = QFileInfo(source).lastModified();
  // The changes add up: each starts from what the one before it left. "PHOTO" has the five bytes
  // of "photo", so the size alone would not show the rewrite, and the rename brings the same bytes
  // as the file it replaces. The watermark is turned off only after its opacity and picture have
  // been changed, because with it off those changes would not reach the thumbnail.
  const struct {
    const char* what;
    std::function<void()> change;
  } changes[] = {
      {"the photo rewritten in place at its size", [&] { writeFile(source, "PHOTO"); }},
      {"the photo grown", [&] { writeFile(source, "photo, longer"); }},
      {"the photo replaced by a rename", [&] { replaceByRename(source, "photo, longer"); }},
      {"the photo's modified time set back",
       [&] {
         // setFileTime works on an open file only. An ASSERT that fails here leaves just this
         // lambda, and the loop goes on to its request.
         QFile file(source);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         ASSERT_TRUE(file.setFileTime(firstModified, QFileDevice::FileModificationTime));
       }},
      {"the long-edge limit",
       [&] { exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 900 WHERE id = %1").arg(project)); }},
      {"the watermark's opacity",
       [&] { exec(QStringLiteral("UPDATE pp_project_settings SET wm_opacity = 40 WHERE project_id = %1").arg(project)); }},
      {"the watermark picture replaced under its name", [&] { replaceByRename(logo, "other png"); }},
      {"the watermark turned off",
       [&] { exec(QStringLiteral("UPDATE pp_project_settings SET wm_enabled = 0 WHERE project_id = %1").arg(project)); }},
      {"a retouched copy",
       [&] {
         writeFile(photoDir() + QStringLiteral("/a_retouched.jpg"), "copy");
         exec(QStringLiteral("UPDATE pp_images SET retouched_path = '%1/a_retouched.jpg' WHERE id = %2").arg(photoDir()).arg(photo));
       }},
  };
  // Moves along with the loop, so each tag is compared with the one just before it and not only
  // with the first.
  QByteArray tag = first.header("ETag");
  for (const auto& c : changes) {
    c.change();
    const std::size_t before = calls.size();
    const auto changed = get(query(photo));
    EXPECT_EQ(changed.status, 200) << c.what;
    EXPECT_EQ(calls.size(), before + 1) << c.what << ": served from memory";
    EXPECT_NE(changed.header("ETag"), tag) << c.what;
    tag = changed.header("ETag");
    // The second request has to give the same tag without another engine call: a version that
    // changed on every request would pass the checks above but fail here.
    EXPECT_EQ(get(query(photo)).header("ETag"), tag) << c.what;
    EXPECT_EQ(calls.size(), before + 1) << c.what << ": not kept once made";
  }
  EXPECT_EQ(calls.back().path, photoDir() + QStringLiteral("/a_retouched.jpg"));
}

// A thumbnail answered from memory is still checked against the database as the app last wrote it: each
// case warms the photo (its second answer from memory, with no wait for the database), then changes it
// through the app's own repositories; the next request follows the change. In order: the link is revoked last.
TEST_F(PpPickThumbRouteTest, AWarmThumbnailFollowsTheAppsWritesAtTheNextRequest) {
  ASSERT_TRUE(serving());
  addSettings(QStringLiteral("wm_enabled = 1, wm_type = 0, wm_layout = 1, wm_opacity = 50, wm_text = 'proof'"));
  // Writes go through the repositories here and not through exec(), because the test is about what
  // the route sees after the app's own writes.
  PpProjectRepository projects(database(), clock());
  PpSettingsRepository settings(database());
  PpImageRepository images(database());
  // Written before the cases begin, so that the second case changes only the photo's row.
  writeFile(photoDir() + QStringLiteral("/a_new.jpg"), "new photo");
  const struct {
    const char* what;
    std::function<void()> change;
    int status;
    QByteArray body;
    // Empty where no new engine call is expected. The second case still expects "changed", as the
    // text set by the first case stays.
    std::optional<std::string> watermarkText;  // in the record of the new engine call
  } cases[] = {
      {"the watermark's text changed",
       [&] {
         PpProjectSettings changed = await(settings.getProjectSettings(project)).value();
         changed.wmText = QStringLiteral("changed");
         await(settings.updateProjectSettings(changed));
       },
       200, "JPEG of a.jpg", "changed"},
      {"the photo replaced by a retouched copy",
       [&] { await(images.updateImageRetouchedPath(photo, photoDir() + QStringLiteral("/a_new.jpg"))); }, 200,
       "JPEG of a_new.jpg", "changed"},
      {"the link revoked", [&] { await(projects.setRemotePickTokenValidity(project, PickRemoteTokenValidity::kRevoked)); },
       403, "bad token", std::nullopt},
  };
  // The route uses this gate and does not copy it, so the gate is declared first and is destroyed
  // after the route.
  PpWorkGate gate(2, 8);
  // The route is called directly because the test has to look at an answer's task before the event
  // loop runs again, which curl would not allow.
  PpPickThumbRoute route(database(), seams(), gate);
  for (const auto& c : cases) {
    const HttpAnswer first = await(route.answer(routeRequest(photo)));
    ASSERT_EQ(first.status, 200) << c.what;
    const std::size_t made = calls.size();
    // A QCoro task starts running when it is called, so one that is ready at once has finished
    // without suspending, and so without waiting for a query.
    QCoro::Task<HttpAnswer> warm = route.answer(routeRequest(photo));
    EXPECT_TRUE(warm.isReady()) << c.what << ": a warm answer waited for the database";
    EXPECT_EQ(await(std::move(warm)).status, 200) << c.what;
    ASSERT_EQ(calls.size(), made) << c.what << ": not answered from memory";
    c.change();
    const HttpAnswer changed = await(route.answer(routeRequest(photo)));
    EXPECT_EQ(changed.status, c.status) << c.what;
    EXPECT_EQ(changed.body, c.body) << c.what;
    // The revoked link ends here: there is no new thumbnail whose tag or record could be compared.
    if (!c.watermarkText) continue;
    ASSERT_EQ(calls.size(), made + 1) << c.what << ": the old thumbnail again";
    EXPECT_NE(changed.header("ETag"), first.header("ETag")) << c.what;
    EXPECT_EQ(nlohmann::ordered_json::parse(calls.back().watermarkJson.value().toStdString()).at("wmText"), *c.watermarkText)
        << c.what;
  }
}

// Another project's guest, with that project's own link, is answered from that project's rows only, however
// warm this project's photo is: never its photo, its watermark or its limit.
TEST_F(PpPickThumbRouteTest, AGuestOfAnotherProjectNeverGetsThisProjectsRows) {
  ASSERT_TRUE(serving());
  addSettings(QStringLiteral("wm_enabled = 1, wm_type = 0, wm_layout = 1, wm_opacity = 50, wm_text = 'proof'"));
  exec(QStringLiteral("UPDATE pp_projects SET remote_pick_thumb_max_edge = 900 WHERE id = %1").arg(project));
  // The first request makes the thumbnail and the second is answered from memory, so this
  // project's rows and thumbnail are as warm as they get before the other guest asks.
  ASSERT_EQ(get(query(photo)).status, 200);
  ASSERT_EQ(get(query(photo)).status, 200);
  ASSERT_EQ(calls.size(), 1u);
  const QString otherToken = await(service->ensureProjectToken(other));
  const auto ask = [&](std::int64_t projectId, std::int64_t imageId, const QString& given) {
    return get(QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=%3").arg(projectId).arg(imageId).arg(given).toLatin1());
  };
  // A link that does not belong to the named project gets 403; a valid link with a photo from
  // elsewhere gets 404, as if the photo did not exist. Only the last case succeeds, so it alone
  // adds an engine call.
  const struct {
    const char* what;
    std::int64_t projectId;
    std::int64_t imageId;
    QString token;
    int status;
    QByteArray body;
  } cases[] = {
      {"this project's photo under the other project", other, photo, otherToken, 404, "image"},
      {"this project's photo with the other project's link", project, photo, otherToken, 403, "bad token"},
      {"the other project's photo with this project's link", other, otherPhoto, token, 403, "bad token"},
      {"the other project's photo under this project", project, otherPhoto, token, 404, "image"},
      {"the other project's own photo", other, otherPhoto, otherToken, 200, "JPEG of b.jpg"},
  };
  for (const auto& c : cases) {
    const auto answer = ask(c.projectId, c.imageId, c.token);
    EXPECT_EQ(answer.status, c.status) << c.what;
    EXPECT_EQ(answer.body, c.body) << c.what;
  }
  // One call for this project's photo and one for the other project's own; the four refusals added
  // none.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].path, photoDir() + QStringLiteral("/b.jpg"));
  // 1280 is the limit of a project that has none stored, where this project's is 900.
  EXPECT_EQ(calls[1].maxEdge, 1280u) << "made within this project's limit";
  EXPECT_FALSE(calls[1].watermarkJson) << "made with this project's watermark";
  // An answer under this project's watermark would say 120 here.
  EXPECT_EQ(ask(other, otherPhoto, otherToken).header("Cache-Control"), "private, max-age=3600");
}

TEST_F(PpPickThumbRouteTest, ABrowserNamingTheCurrentTagIsAnswered304WithoutTheEngine) {
  ASSERT_TRUE(serving());
  const auto first = get(query(photo));
  const QByteArray tag = first.header("ETag");
  ASSERT_TRUE(tag.startsWith('"') && tag.endsWith('"') && tag.size() > 2) << tag.toStdString();
  // The tag with its last digit changed: one digit off is another version.
  const QByteArray lastDigitChanged = tag.chopped(2) + (tag.at(tag.size() - 2) == '0' ? "1\"" : "0\"");
  // If-None-Match is compared weakly, so the W/ prefix makes no difference. It may hold a list, in
  // which one match is enough, and * matches whatever version there is.
  const struct {
    QByteArray ifNoneMatch;
    int status;
  } cases[] = {
      {tag, 304}, {"W/" + tag, 304}, {"\"elsewhere\", " + tag, 304}, {"*", 304}, {"\"elsewhere\"", 200}, {lastDigitChanged, 200},
  };
  for (const auto& c : cases) {
    const auto answer = get(query(photo), {QStringLiteral("-H"), QString::fromLatin1("If-None-Match: " + c.ifNoneMatch)});
    EXPECT_EQ(answer.status, c.status) << c.ifNoneMatch.toStdString();
    // The 304 carries the tag and the lifetime too, which lets the browser renew the copy it
    // holds.
    EXPECT_EQ(answer.header("ETag"), tag) << c.ifNoneMatch.toStdString();
    EXPECT_EQ(answer.header("Cache-Control"), "private, max-age=3600") << c.ifNoneMatch.toStdString();
    EXPECT_EQ(answer.body, c.status == 304 ? QByteArray() : first.body) << c.ifNoneMatch.toStdString();
  }
  // The first request's call is the only one: the 200 answers in the cases came from memory.
  EXPECT_EQ(calls.size(), 1u);
  // The tag is no pass: the token is checked first.
  const QByteArray wrongToken = QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=wrong").arg(project).arg(photo).toLatin1();
  // A 304 here would tell someone without the link that the thumbnail exists and which version is
  // current.
  EXPECT_EQ(get(wrongToken, {QStringLiteral("-H"), QString::fromLatin1("If-None-Match: " + tag)}).status, 403);
  // A changed photo is sent in full under a new tag.
  writeFile(photoDir() + QStringLiteral("/a.jpg"), "another photo");
  const auto changed = get(query(photo), {QStringLiteral("-H"), QString::fromLatin1("If-None-Match: " + tag)});
  EXPECT_EQ(changed.status, 200);
  // The body is the same only because the recording engine names the file and ignores its
  // contents; the new tag and the second call show the new version.
  EXPECT_EQ(changed.body, first.body);
  EXPECT_NE(changed.header("ETag"), tag);
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PpPickThumbRouteTest, ATagIsConfirmedAfterItsThumbnailHasLeftMemory) {
  PpWorkGate gate(2, 8);
  // The other tests leave out the last argument; at 0 each made thumbnail is dropped once it is
  // sent.
  PpPickThumbRoute route(database(), seams(), gate, 0);  // keeps nothing
  HttpRequestView request = routeRequest(photo);
  const HttpAnswer made = await(route.answer(request));
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(await(route.answer(request)).status, 200);
  // Two requests and two calls show that nothing was kept, without which the 304 below could have
  // come from memory.
  EXPECT_EQ(calls.size(), 2u);
  request.headers = {{"If-None-Match", made.header("ETag")}};
  const HttpAnswer confirmed = await(route.answer(request));
  // The tag is confirmed without the thumbnail's bytes, so a browser's copy stays useful however
  // little the route keeps.
  EXPECT_EQ(confirmed.status, 304);
  EXPECT_TRUE(confirmed.body.isEmpty());
  EXPECT_EQ(calls.size(), 2u);
}

TEST_F(PpPickThumbRouteTest, RequestsForAThumbnailBeingMadeWaitForItAndShareItsAnswer) {
  const struct {
    const char* name;
    const char* file;
    int status;
  } cases[] = {
      {"a thumbnail made", "c.jpg", 200},
      {"a making that fails", "broken.jpg", 500},
  };
  constexpr int kRequests = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    calls.clear();
    // The engine's one slot is taken, so the first making stays under way until the test lets it go.
    PpWorkGate gate(1, 8);
    // Taken by the test before the route exists, so no request can get to the engine until this
    // slot is given back.
    std::optional<PpWorkGate::Slot> held = await(gate.enter());
    ASSERT_TRUE(held);
    // A new route and gate for each case, so nothing kept or waiting carries over from the one
    // before.
    PpPickThumbRoute route(database(), seams(), gate);
    const HttpRequestView request = routeRequest(addPhoto(project, QString::fromLatin1(c.file)));
    std::vector<QCoro::Task<HttpAnswer>> answers;
    // Each call runs up to its first wait and returns, so all four requests are under way before
    // the first has an answer.
    for (int i = 0; i < kRequests; ++i) answers.push_back(route.answer(request));
    // Every request has come to the thumbnail: queued for the engine, or waiting for the making under way.
    ASSERT_TRUE(test_support::pumpUntil([&] { return gate.waiting() + route.waitingForAMaking() == kRequests; }));
    // Given back only once all four have arrived. Earlier, a late request could find the thumbnail
    // already in memory, and the test would not show any sharing.
    held.reset();
    std::vector<HttpAnswer> answered;
    for (auto& answer : answers) answered.push_back(await(std::move(answer)));
    // The failing case counts too: the requests that waited take over the failure and do not each
    // try again.
    EXPECT_EQ(calls.size(), 1u) << "each waiting request made the thumbnail again";
    for (const HttpAnswer& answer : answered) {
      EXPECT_EQ(answer.status, c.status);
      EXPECT_EQ(answer.body, answered.front().body);
    }
    // The count of waiting requests comes back to 0 after a failed making as well as after a
    // finished one.
    EXPECT_EQ(route.waitingForAMaking(), 0);
    // After the making ended, a made thumbnail is answered from memory and a failed one is tried anew.
    EXPECT_EQ(await(route.answer(request)).status, c.status);
    // The made thumbnail needs no second call. The failure was shared only with those who were
    // waiting and is not kept, so this later request makes the second call.
    EXPECT_EQ(calls.size(), c.status == 200 ? 1u : 2u);
  }
}

TEST_F(PpPickThumbRouteTest, BeyondTheEngineBoundAndItsQueueTheAnswerIsBusy) {
  // One slot and no queue: with the slot taken, the next to enter is turned away at once and does
  // not wait.
  PpWorkGate full(1, 0);
  std::optional<PpWorkGate::Slot> held = await(full.enter());
  ASSERT_TRUE(held);
  PpPickThumbRoute route(database(), seams(), full);
  HttpRequestView request = routeRequest(photo);
  const HttpAnswer busy = await(route.answer(request));
  // 503 with Retry-After tells the browser to ask again in a second, unlike the 500 of a photo
  // that cannot be made.
  EXPECT_EQ(busy.status, 503);
  EXPECT_EQ(busy.header("Retry-After"), "1");
  EXPECT_TRUE(calls.empty());
  held.reset();
  // The same request succeeds once the slot is free, so the busy answer was not kept as this
  // thumbnail's result.
  EXPECT_EQ(await(route.answer(request)).status, 200);
  // The route gave its slot back after the engine call; one still held would block a gate of one
  // for good.
  EXPECT_EQ(full.running(), 0);
}

// Follows five entrants through a gate with two slots and two places in its queue. A slot is held
// for as long as its object lives in `slots`, so erasing an entry is what frees it.
TEST(PpWorkGateTest, RunsAtMostTheBoundAndLetsWaitersInInOrder) {
  PpWorkGate gate(2, 2);
  // An entrant is noted when enter() answers it, as n with a slot and as -n when turned away.
  std::vector<int> order;
  std::vector<std::optional<PpWorkGate::Slot>> slots;
  // The running coroutines use this lambda's captures, so `take` is declared before `tasks` and
  // outlives them.
  auto take = [&](int n) -> QCoro::Task<> {
    std::optional<PpWorkGate::Slot> slot = co_await gate.enter();
    order.push_back(slot ? n : -n);
    // Moved out of the coroutine, because a slot left in the local would be freed as soon as the
    // coroutine ended.
    if (slot) slots.push_back(std::move(slot));
  };
  std::vector<QCoro::Task<>> tasks;
  for (int n = 1; n <= 5; ++n) tasks.push_back(take(n));
  // 1 and 2 enter at once, 3 and 4 wait, and 5 finds the queue full. Its refusal comes straight
  // away, which is why -5 stands before 3 and 4.
  EXPECT_EQ(order, (std::vector<int>{1, 2, -5}));
  EXPECT_EQ(gate.running(), 2);
  EXPECT_EQ(gate.waiting(), 2);
  // One slot freed lets one waiter in; the other waits for the next.
  slots.erase(slots.begin());
  // tasks[2] is entrant 3, the longest waiting. It takes the slot that entrant 1 gave up, which
  // leaves `slots` holding those of 2 and 3.
  test_support::runUntilDone(std::move(tasks[2]));
  EXPECT_EQ(order, (std::vector<int>{1, 2, -5, 3}));
  EXPECT_EQ(gate.waiting(), 1);
  // Frees entrant 2's slot, now the first in the list, for entrant 4.
  slots.erase(slots.begin());
  test_support::runUntilDone(std::move(tasks[3]));
  EXPECT_EQ(order, (std::vector<int>{1, 2, -5, 3, 4}));
  // The freed slots went straight to the waiters, so the gate is full again with 3 and 4 inside.
  EXPECT_EQ(gate.running(), 2);
  slots.clear();
  EXPECT_EQ(gate.running(), 0);
}

}  // namespace
