// The information services: against the stand-in for what it serves, and on the raw transport for the
// answers' edge cases.
#include <QJsonArray>
#include <qcoro/qcorofuture.h>

#include "cloud_stand_in.h"
#include "cloud_test_fixture.h"
#include "entity/id_photo_spec.h"
#include "service/api/advertisement_service.h"
#include "service/api/helper_docs_cache.h"
#include "service/api/helper_service.h"
#include "service/api/network_service.h"
#include "service/api/photog_service.h"
#include "service/api/short_link_service.h"
#include "service/api/system_config_service.h"
#include "service/api/version_service.h"

namespace cloud_test {
namespace {

// Wraps a future in a task, because runUntilDone drives tasks. The future is taken by value, so
// the coroutine keeps its own handle while it is suspended. A failure stored in the future is
// rethrown at co_await and so leaves runUntilDone, which the EXPECT_THROW checks on the
// help-document cache rely on.
QCoro::Task<> awaitFuture(QFuture<void> future) { co_await future; }

class StandInServicesTest : public CloudTest {
 protected:
  CloudStandIn& standIn() { return CloudStandIn::shared(); }
  // Initialised after the CloudTest base, so the clock and session already exist. Tests that later
  // set _session->identity see the change through this same context, so it need not be made again
  // after a sign-in.
  CloudServiceContext _context = standInContext();
};

TEST_F(StandInServicesTest, SystemConfigurationNamesTheModelHostAndTheSwitches) {
  SystemConfigService service(_context);
  const SystemConfigMap map = runUntilDone(service.getConfigMap());
  EXPECT_EQ(map.value("dn_host"), "http://127.0.0.1:9/models");
  EXPECT_EQ(map.value("invite_enable"), "1");
  EXPECT_EQ(map.value("ipv6_enable"), "0");
  // The object keeps its map; only a refresh asks again.
  runUntilDone(service.getConfigMap());
  // The log is cumulative: the two plain calls leave it at one entry, and the call with true,
  // which passes over the kept map, brings it to two.
  EXPECT_EQ(standIn().requestsTo("/system/config/list").size(), 1);
  runUntilDone(service.getConfigMap(true));
  EXPECT_EQ(standIn().requestsTo("/system/config/list").size(), 2);
}

// Both calls are started with watchTask before the event loop runs, so the second arrives while
// the first still waits for its answer. Using runUntilDone for the first would finish it
// beforehand, and the test would then only show that a finished map is reused.
TEST_F(StandInServicesTest, OverlappingConfigurationCallsOfOneObjectShareOneRequest) {
  SystemConfigService service(_context);
  auto first = std::make_shared<test_support::TaskOutcome<SystemConfigMap>>();
  auto second = std::make_shared<test_support::TaskOutcome<SystemConfigMap>>();
  test_support::watchTask(service.getConfigMap(), first);
  test_support::watchTask(service.getConfigMap(), second);
  while (!first->done() || !second->done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(first->value && second->value);
  EXPECT_EQ(*first->value, *second->value);
  EXPECT_EQ(first->value->value("invite_enable"), "1");
  EXPECT_EQ(standIn().requestsTo("/system/config/list").size(), 1);
}

TEST_F(StandInServicesTest, TheLatestVersionIsTheAppsOwnBuild) {
  VersionService service(_context);
  const std::optional<Version> version = runUntilDone(service.getLastVersion());
  ASSERT_TRUE(version);
  // The versions are compared as numbers: kBuildNumber "42" becomes 42.
  EXPECT_EQ(version->version, QByteArray(kBuildNumber).toLongLong());
  EXPECT_EQ(version->platform, "linux");
  const QList<VersionDetail> details = runUntilDone(service.getVersionDetail(version->id));
  ASSERT_EQ(details.size(), 1);
  EXPECT_EQ(details.front().versionId, version->id);
  // The id travels as query text, hence the comparison with QString::number.
  EXPECT_EQ(standIn().requestsTo("/version/detail")[0].toObject()["query"].toObject()["versionId"].toString(),
            QString::number(version->id));
}

TEST_F(StandInServicesTest, AdvertHelpDocumentsAndIdPhotoSpecificationsRead) {
  AdvertisementService adverts(_context);
  const std::optional<Advertisement> advert = runUntilDone(adverts.getLatest());
  ASSERT_TRUE(advert);
  EXPECT_TRUE(advert->imageUrl.startsWith(standIn().baseUrl()));

  HelperService helper(_context);
  const QList<HelperDocItem> docs = runUntilDone(helper.getDocs());
  ASSERT_EQ(docs.size(), 10);
  // Ids are text and keep their leading zeros: the eighth entry, index 7, is "0008", and its
  // address ends in the same text.
  EXPECT_EQ(docs[7].id, "0008");
  EXPECT_EQ(docs[7].url, standIn().baseUrl() + "/help/0008");

  // The list is read through BaseService and IdPhotoSpec instead of IdPhotoSpecService, because
  // that service leaves the custom entry out. Here all seven entries stay visible: six selectable
  // ones with a size in the label, and the custom one, which has no size and is not selectable.
  BaseService specs(_context);
  const QJsonObject answer = runUntilDone(specs.getData(QStringLiteral("/id/photo/spec/list")));
  QStringList labels;
  QList<bool> selectable;
  for (const QJsonValue& element : answer.value("data").toArray()) {
    const IdPhotoSpec spec = IdPhotoSpec::fromJson(element);
    labels.append(spec.comboLabel());
    selectable.append(spec.selectable());
  }
  EXPECT_EQ(labels, (QStringList{"一寸 (25×35mm)", "二寸 (35×49mm)", "驾驶证 (22×32mm)", "护照 (33×48mm)",
                                 "英语等级考试 (240×320px)", "签证（美国） (50.8×50.8mm)", "自定义尺寸"}));
  EXPECT_EQ(selectable, (QList<bool>{true, true, true, true, true, true, false}));
}

// The first two calls are made before the event loop runs, so the second has to join the load in
// flight. The third comes after the load has finished and has to be served from what the cache
// holds. One logged request covers all three.
TEST_F(StandInServicesTest, HelpDocumentsLoadOnceForEveryWaiter) {
  HelperDocsCache cache;
  const QFuture<void> first = cache.ensureLoaded(_context);
  const QFuture<void> second = cache.ensureLoaded(_context);
  runUntilDone(awaitFuture(first));
  runUntilDone(awaitFuture(second));
  runUntilDone(awaitFuture(cache.ensureLoaded(_context)));
  EXPECT_EQ(standIn().requestsTo("/helper/docs").size(), 1);
  EXPECT_EQ(cache.urlFor("0001"), standIn().baseUrl() + "/help/0001");
  EXPECT_EQ(cache.urlFor("9999"), std::nullopt);
}

// The long URL holds brackets, an ampersand and a plus sign, which form encoding would change. The
// check of the logged body shows that they arrive as they are.
TEST_F(StandInServicesTest, ShortLinksAreMadeOnceAndResolveThroughTheApiHost) {
  const QString longUrl = QStringLiteral("http://[2001:db8::1]:9876/pick?project=7&token=a+b");
  const QString shortUrl = runUntilDone(resolveRemoteShareUrl(_context, longUrl));
  EXPECT_TRUE(shortUrl.startsWith(standIn().baseUrl() + "/s/")) << shortUrl.toStdString();
  EXPECT_NE(shortUrl, longUrl);
  // The long URL went as JSON, untouched.
  EXPECT_EQ(standIn().requestsTo("/s/")[0].toObject()["body"].toString(),
            QStringLiteral(R"({"url":"http://[2001:db8::1]:9876/pick?project=7&token=a+b"})"));

  // An unchanged share URL reuses the previous short URL without a request.
  EXPECT_EQ(runUntilDone(resolveRemoteShareUrlIfUnchanged(_context, longUrl, longUrl, shortUrl)), shortUrl);
  EXPECT_EQ(standIn().requestsTo("/s/").size(), 1);
  EXPECT_EQ(runUntilDone(resolveRemoteShareUrlIfUnchanged(_context, longUrl, longUrl, QString())), shortUrl);
  EXPECT_EQ(standIn().requestsTo("/s/").size(), 2);
  EXPECT_EQ(runUntilDone(resolveRemoteShareUrl(_context, QString())), QString());
}

// Two outcomes are kept apart: the call to the cloud service succeeds, and its data says that the
// address could not be reached. Callers must look at reachable and error, not only at isSuccess().
TEST_F(StandInServicesTest, TheIpv6PingReportsAnUnreachableAddress) {
  NetworkService service(_context);
  const Result<Ipv6PingData> result = runUntilDone(service.pingIpv6(QStringLiteral("::1")));
  EXPECT_TRUE(result.isSuccess());
  ASSERT_TRUE(result.data);
  // The test passes only the address; the service adds the port, which arrives as the text "9876".
  const QJsonObject query = standIn().requestsTo("/network/ipv6/ping")[0].toObject()["query"].toObject();
  EXPECT_EQ(query, (QJsonObject{{"ipv6", "::1"}, {"port", "9876"}}));
  // Nothing listens on the client-selection port in the test.
  EXPECT_FALSE(result.data->reachable);
  EXPECT_TRUE(result.data->error && !result.data->error->isEmpty());
}

TEST_F(StandInServicesTest, TheAccountNeedsASignedInSession) {
  PhotogService signedOut(_context);
  // The session still has its default identity, so the caller gets no value and the client signs
  // the session out once. The count is still 1 at the end, which shows that the signed-in call
  // causes no further sign-out.
  EXPECT_FALSE(runUntilDone(signedOut.getInfo()).has_value());
  EXPECT_EQ(_session->logoutCount, 1);

  BaseService signIn(_context);
  const QJsonObject signedIn = runUntilDone(signIn.postData(
      QStringLiteral("/login/code/v2"), CloudParams{{QStringLiteral("mobileNum"), QStringLiteral("13800000001")},
                                                    {QStringLiteral("code"), QStringLiteral("123456")}}));
  ASSERT_EQ(signedIn.value("code").toString(), "0000");
  const QJsonObject account = signedIn.value("data").toObject();
  // The identity is the account id, the staff member's id and the session token, in that order.
  // The middle one is empty because the account itself signs in here, not a staff member. The id
  // is a number in JSON and has to be turned into text.
  _session->identity = {QString::number(account.value("id").toInteger()), QString(), account.value("sessionToken").toString()};

  PhotogService service(_context);
  const std::optional<Photog> photog = runUntilDone(service.getInfo());
  ASSERT_TRUE(photog);
  EXPECT_EQ(photog->mobileNum, "13800000001");
  EXPECT_EQ(photog->id, account.value("id").toInteger());
  EXPECT_EQ(_session->logoutCount, 1);
}

QJsonObject postForm(const CloudServiceContext& context, const char* path, const CloudParams& fields) {
  BaseService service(context);
  return runUntilDone(service.postData(QString::fromLatin1(path), fields));
}

CloudParams staffFields(const char* number, const char* code) {
  return {{QStringLiteral("mobileNum"), QString::fromLatin1(number)}, {QStringLiteral("code"), QString::fromLatin1(code)}};
}

TEST_F(StandInServicesTest, SignInBySmsAndStaffCodeWithTheDevelopmentCodes) {
  EXPECT_EQ(postForm(_context, "/login/code/get", {{QStringLiteral("mobileNum"), QStringLiteral("12800000001")}})["message"],
            QStringLiteral("无效的手机号码"));
  EXPECT_EQ(postForm(_context, "/login/code/get",
                     {{QStringLiteral("mobileNum"), QStringLiteral("51234567")}, {QStringLiteral("mobileNumPrefix"), QStringLiteral("852")}})["code"],
            "0000");
  // A wrong code gives 1002; the codes that do sign in are "123456" by SMS and "654321" for staff.
  EXPECT_EQ(postForm(_context, "/login/code/v2", staffFields("13800000001", "000000"))["code"], "1002");
  EXPECT_EQ(postForm(_context, "/login/staff/code/get", staffFields("13800000001", ""))["code"], "1003");

  // One staff number can belong to several accounts, here three. A number that belongs to none
  // gives an empty list.
  const QJsonArray three = postForm(_context, "/login/list", staffFields("13900000003", "654321"))["data"].toArray();
  ASSERT_EQ(three.size(), 3);
  EXPECT_TRUE(postForm(_context, "/login/list", staffFields("13900000009", "654321"))["data"].toArray().isEmpty());

  // The middle account is chosen, so a sign-in that ignored gid and took the first one would fail
  // the id checks below.
  const qint64 chosen = three[1].toObject()["id"].toInteger();
  CloudParams staffLogin = staffFields("13900000003", "654321");
  staffLogin.prepend({QStringLiteral("gid"), chosen});
  const QJsonObject signedIn = postForm(_context, "/login/staff/code", staffLogin);
  ASSERT_EQ(signedIn["code"], "0000");
  const Photog account = Photog::fromJson(signedIn["data"]);
  EXPECT_EQ(account.id, chosen);
  ASSERT_TRUE(account.staff);
  EXPECT_EQ(account.staff->gid, chosen);
  EXPECT_FALSE(account.sessionToken.value_or(QString()).isEmpty());

  // The session token opens the account as its staff member.
  _session->identity = {QString::number(chosen), QString::number(account.staff->id), *account.sessionToken};
  PhotogService info(_context);
  const std::optional<Photog> fresh = runUntilDone(info.getInfo());
  ASSERT_TRUE(fresh && fresh->staff);
  EXPECT_EQ(fresh->staff->id, account.staff->id);
}

TEST_F(StandInServicesTest, InviteCodesNeedASessionAndStopAtThreeUnused) {
  EXPECT_EQ(postForm(_context, "/invite/code", {})["code"], "0001");
  const QJsonObject signedIn = postForm(_context, "/login/code/v2", staffFields("13800000007", "123456"));
  _session->identity = {QString::number(signedIn["data"]["id"].toInteger()), QString(), signedIn["data"]["sessionToken"].toString()};
  // No code is used between the passes, so the request after the loop finds three unused codes and
  // is refused. The list read afterwards still has three entries, which shows that the refusal
  // added none.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(postForm(_context, "/invite/code", {})["code"], "0000");
  EXPECT_NE(postForm(_context, "/invite/code", {})["code"], "0000");
  BaseService list(_context);
  const QJsonArray codes = runUntilDone(list.getData(QStringLiteral("/invite/code/list")))["data"].toArray();
  ASSERT_EQ(codes.size(), 3);
  EXPECT_EQ(codes[0]["status"].toInt(), 0);
  EXPECT_GT(codes[0]["createTime"].toInteger(), 0);
}

TEST_F(StandInServicesTest, TelemetryConfigurationAndBatchesAreAccepted) {
  BaseService service(_context);
  CloudParams query{{QStringLiteral("app_version"), QStringLiteral("0.1.0")}, {QStringLiteral("platform"), QStringLiteral("linux")}};
  const QJsonObject config = runUntilDone(service.getData(QStringLiteral("/logs/config"), query));
  // The whole object is compared, so an added or missing field fails the test just as a changed
  // value does.
  EXPECT_EQ(config["data"].toObject(),
            (QJsonObject{{"sampling_rules", QJsonObject{}}, {"flush_interval_sec", 30}, {"batch_size", 100}}));
  const QByteArray batch = R"({"events":[{"event_id":"e1","event_name":"app_launch"},{"event_id":"e2","event_name":"app_exit"}]})";
  EXPECT_EQ(runUntilDone(service.postJson(QStringLiteral("/logs/batch"), batch))["code"], "0000");
  // This body is well-formed JSON, but its event has no event_id, and the batch is refused with
  // 1000.
  EXPECT_EQ(runUntilDone(service.postJson(QStringLiteral("/logs/batch"), QByteArray(R"({"events":[{"no_id":1}]})")))["code"], "1000");
}

// ----- answers the stand-in does not give: the raw transport -----

class RawServicesTest : public CloudTest {};

// Traced through the list: "a" is first read as "1" and then replaced by "x" from the other
// spelling. A null value alone becomes empty text, but with a config_value beside it that one is
// used, so "snake" gives "s". The entries with an empty key, without a key, or that are no object
// are dropped without failing the rest.
TEST_F(RawServicesTest, ConfigurationListsReadEitherSpellingAndLaterKeysWin) {
  const QJsonArray list{
      QJsonObject{{"configKey", "a"}, {"configValue", 1}},
      QJsonObject{{"config_key", "a"}, {"config_value", "x"}},
      QJsonObject{{"configKey", "nullValue"}, {"configValue", QJsonValue::Null}},
      QJsonObject{{"configKey", "snake"}, {"configValue", QJsonValue::Null}, {"config_value", "s"}},
      QJsonObject{{"configKey", ""}, {"configValue", "skipped"}},
      QJsonObject{{"configValue", "no key"}},
      QJsonValue("not an object"),
  };
  _raw->enqueueEnvelope(envelope("0000", "ok", list));
  SystemConfigService service(rawContext());
  const SystemConfigMap map = runUntilDone(service.getConfigMap());
  EXPECT_EQ(map, (SystemConfigMap{{"a", "x"}, {"nullValue", ""}, {"snake", "s"}}));
}

TEST_F(RawServicesTest, AConfigurationThatFailedOrIsNoListIsEmpty) {
  // The first answer carries a readable list, so only its code "9999" can make the result empty.
  // The second has an object where the list belongs, and the third has no data.
  const QJsonObject answers[] = {
      envelope("9999", "busy", QJsonArray{QJsonObject{{"configKey", "a"}, {"configValue", "1"}}}),
      envelope("0000", "ok", QJsonObject{{"configKey", "a"}}),
      envelope("0000", "ok"),
  };
  for (const QJsonObject& answer : answers) {
    _raw->enqueueEnvelope(answer);
    // A new service for each answer, because a service object keeps its map and could otherwise
    // answer from an earlier turn.
    SystemConfigService service(rawContext());
    EXPECT_TRUE(runUntilDone(service.getConfigMap()).isEmpty());
  }
}

TEST_F(RawServicesTest, AdvertsAreShownOnlyWithAnImage) {
  // With both spellings present, imageUrl wins over image_url, so the second case gives 2.png. The
  // last case has an image but a failure code, and gives no advert.
  const struct {
    QJsonObject envelope;
    std::optional<QString> imageUrl;
  } cases[] = {
      {envelope("0000", "ok", QJsonObject{{"title", "t"}, {"image_url", "http://i/1.png"}, {"jump_url", "http://j"}}),
       QStringLiteral("http://i/1.png")},
      {envelope("0000", "ok", QJsonObject{{"imageUrl", "http://i/2.png"}, {"image_url", "http://i/other.png"}}),
       QStringLiteral("http://i/2.png")},
      {envelope("0000", "ok", QJsonObject{{"title", "no image"}, {"createTime", "1700000000000"}}), std::nullopt},
      {envelope("0000", "ok", QJsonArray{}), std::nullopt},
      {envelope("9999", "busy", QJsonObject{{"imageUrl", "http://i/3.png"}}), std::nullopt},
  };
  for (const auto& c : cases) {
    _raw->enqueueEnvelope(c.envelope);
    AdvertisementService service(rawContext());
    const std::optional<Advertisement> advert = runUntilDone(service.getLatest());
    EXPECT_EQ(advert ? std::optional<QString>(advert->imageUrl) : std::nullopt, c.imageUrl);
  }
}

TEST_F(RawServicesTest, ShortLinksFallBackToTheLongUrl) {
  const QString longUrl = QStringLiteral("http://h/x");
  // Each of these lacks something: the shortId field, the data, a non-empty id, or a success code.
  // The caller gets the long URL back in all four cases, so sharing still has a usable address.
  const QJsonObject answers[] = {
      envelope("0000", "ok", QJsonObject{{"other", "1"}}),
      envelope("0000", "ok"),
      envelope("0000", "ok", QJsonObject{{"shortId", ""}}),
      envelope("9999", "busy", QJsonObject{{"shortId", "abc"}}),
  };
  for (const QJsonObject& answer : answers) {
    _raw->enqueueEnvelope(answer);
    EXPECT_EQ(runUntilDone(resolveRemoteShareUrl(rawContext(), longUrl)), longUrl);
  }
  _raw->enqueueEnvelope(envelope("0000", "ok", QJsonObject{{"shortId", "abc"}}));
  EXPECT_EQ(runUntilDone(resolveRemoteShareUrl(rawContext(), longUrl)), "https://cloud.test/s/abc");
}

TEST_F(RawServicesTest, FailuresGiveNothingAndBadRecordsFailTheCall) {
  // The id "bad" is no number, yet nothing is thrown: with a failure code the record is not read.
  // Compare the success envelope with version "x" further down, where the unreadable field does
  // throw.
  _raw->enqueueEnvelope(envelope("0001", "未登录", QJsonObject{{"id", "bad"}}));
  PhotogService photog(rawContext());
  EXPECT_FALSE(runUntilDone(photog.getInfo()).has_value());

  _raw->enqueueEnvelope(envelope("-1", "offline"));
  VersionService versions(rawContext());
  EXPECT_FALSE(runUntilDone(versions.getLastVersion()).has_value());
  _raw->enqueueEnvelope(envelope("0000", "ok"));
  EXPECT_TRUE(runUntilDone(versions.getVersionDetail(1)).isEmpty());

  _raw->enqueueEnvelope(envelope("0000", "ok", QJsonObject{{"id", 1}, {"version", "x"}}));
  EXPECT_THROW(runUntilDone(versions.getLastVersion()), JsonRecordError);
  // The data is a valid empty list, but the code is the number 0 instead of the text "0000" and
  // there is no message. Such an envelope throws and is not taken for an empty result.
  _raw->enqueueEnvelope(QJsonObject{{"code", 0}, {"data", QJsonArray{}}});
  HelperService helper(rawContext());
  EXPECT_THROW(runUntilDone(helper.getDocs()), JsonRecordError);
}

TEST_F(RawServicesTest, HelpDocumentsSkipNullsAndALaterIdWins) {
  _raw->enqueueEnvelope(envelope("0000", "ok",
                                 QJsonArray{QJsonObject{{"id", 8}, {"name", "a"}, {"url", "http://a"}}, QJsonValue::Null,
                                            QJsonObject{{"id", "8"}, {"name", "b"}, {"url", "http://b"}}}));
  HelperDocsCache cache;
  runUntilDone(awaitFuture(cache.ensureLoaded(rawContext())));
  EXPECT_EQ(cache.urls(), (QHash<QString, QString>{{"8", "http://b"}}));
}

TEST_F(RawServicesTest, AFailedHelpDocumentLoadIsRememberedForEveryWaiter) {
  // The record has no url, which makes it unreadable. Only one answer is queued: a second request
  // would find the queue empty and fail with the transport's logic_error, not with the
  // JsonRecordError expected from both calls.
  _raw->enqueueEnvelope(envelope("0000", "ok", QJsonArray{QJsonObject{{"id", 1}, {"name", "a"}}}));
  HelperDocsCache cache;
  EXPECT_THROW(runUntilDone(awaitFuture(cache.ensureLoaded(rawContext()))), JsonRecordError);
  EXPECT_THROW(runUntilDone(awaitFuture(cache.ensureLoaded(rawContext()))), JsonRecordError);
  EXPECT_EQ(_raw->requests.size(), 1u);
  EXPECT_TRUE(cache.urls().isEmpty());
}

}  // namespace
}  // namespace cloud_test
