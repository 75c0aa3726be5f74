// Token guessing: sources by network, the count within a minute, the minute of refusal on the manual
// clock, and the routes through curl: 429 with the wait left for a wrong token, a valid one always served.
#include <gtest/gtest.h>

#include "manual_clock.h"
#include "pick_photo/service/pp_bad_token_limiter.h"
#include "pick_photo/service/pp_work_gate.h"
#include "pp_route_fixture.h"

namespace {

TEST(PpBadTokenLimiterTest, SourcesAreNetworks) {
  const auto source = [](const char* address) { return PpBadTokenLimiter::sourceOf(QHostAddress(QString::fromLatin1(address))); };
  EXPECT_EQ(source("2001:db8:1:2::1"), source("2001:db8:1:2:ffff::9"));
  EXPECT_NE(source("2001:db8:1:2::1"), source("2001:db8:1:3::1"));
  EXPECT_EQ(source("::ffff:192.0.2.7"), source("192.0.2.7"));
  EXPECT_NE(source("192.0.2.7"), source("192.0.2.8"));
}

TEST(PpBadTokenLimiterTest, TwentyFailuresWithinAMinuteRefuseTheSourceForAMinute) {
  auto clock = std::make_shared<ManualClock>();
  PpBadTokenLimiter limiter(clock);
  const QHostAddress guesser(QStringLiteral("2001:db8:1:2::1"));
  const QHostAddress neighbour(QStringLiteral("2001:db8:1:2::77"));
  const QHostAddress other(QStringLiteral("2001:db8:9:9::1"));
  // Failures spread over more than a minute never add up to twenty.
  for (int i = 0; i < 40; ++i) {
    limiter.recordFailure(guesser);
    clock->advanceBy(3'200);
  }
  EXPECT_FALSE(limiter.isRefused(guesser));
  clock->advanceBy(PpBadTokenLimiter::kWindowMs);
  for (int i = 0; i < PpBadTokenLimiter::kFailuresAllowed - 1; ++i) limiter.recordFailure(guesser);
  EXPECT_FALSE(limiter.isRefused(guesser));
  limiter.recordFailure(neighbour);
  EXPECT_TRUE(limiter.isRefused(guesser));
  EXPECT_TRUE(limiter.isRefused(neighbour));
  EXPECT_FALSE(limiter.isRefused(other));
  EXPECT_EQ(limiter.refusedForMs(guesser), PpBadTokenLimiter::kWindowMs);
  clock->advanceBy(PpBadTokenLimiter::kWindowMs - 1);
  EXPECT_TRUE(limiter.isRefused(guesser));
  EXPECT_EQ(limiter.refusedForMs(guesser), 1);
  clock->advanceBy(1);
  EXPECT_FALSE(limiter.isRefused(guesser));
  EXPECT_EQ(limiter.refusedForMs(guesser), 0);
}

TEST(PpBadTokenLimiterTest, RetryAfterIsTheWaitLeftInWholeSecondsAtLeastOne) {
  const std::pair<std::int64_t, std::int64_t> cases[] = {{60'000, 60}, {59'001, 60}, {59'000, 59}, {1, 1}, {0, 1}};
  for (const auto& [refusedForMs, seconds] : cases)
    EXPECT_EQ(PpBadTokenLimiter::retryAfterSeconds(refusedForMs), seconds) << refusedForMs;
}

class PpBadTokenRouteTest : public pp_test::PpRouteFixture {};

TEST_F(PpBadTokenRouteTest, AGuessingSourceIsAnswered429ForWrongTokensButServedForValidOnes) {
  PpPickThumbSeams thumbs;
  thumbs.validateToken = [this](std::int64_t projectId, QString given) { return service->validateProjectToken(projectId, given); };
  thumbs.makeThumbnail = [](QString, std::uint32_t, std::optional<QString>) -> QCoro::Task<QByteArray> { co_return "JPEG"; };
  PpDeliverySeams delivery;
  delivery.validateToken = [this](std::int64_t projectId, QString given) { return service->validateDeliveryToken(projectId, given); };
  serve(std::move(thumbs), std::move(delivery), std::make_unique<PpWorkGate>(2, 8));
  ASSERT_TRUE(serving());
  const std::int64_t project = addProject(QStringLiteral("wedding"));
  const std::int64_t image = addImage(project, QStringLiteral("a.jpg"));
  writeFile(appDataDir() + QStringLiteral("/a.jpg"), "photo");
  exec(QStringLiteral("UPDATE pp_images SET path = '%1/a.jpg' WHERE id = %2").arg(appDataDir()).arg(image));
  const QByteArray thumb = QStringLiteral("/pick/api/thumb?projectId=%1&id=%2&t=").arg(project).arg(image).toLatin1();
  const QByteArray valid = await(service->ensureProjectToken(project)).toLatin1();
  const QByteArray deliver = "/deliver/api/meta?projectId=" + QByteArray::number(project) + "&t=";

  EXPECT_EQ(get(thumb + valid).status, 200);
  // Wrong tokens on both kinds of route count together.
  for (int i = 0; i < PpBadTokenLimiter::kFailuresAllowed; ++i)
    EXPECT_EQ(get((i % 2 == 0 ? thumb : deliver) + "guess" + QByteArray::number(i)).status, 403) << i;
  // The guesser's network is refused now: its own valid link is still served, every wrong token is told
  // to wait for what is left of the minute.
  EXPECT_EQ(get(thumb + valid).status, 200);
  const auto refused = get(thumb + "guess");
  EXPECT_EQ(refused.status, 429);
  EXPECT_EQ(refused.header("Retry-After"), "60");
  clock()->advanceBy(20'500);
  EXPECT_EQ(get(thumb + valid).status, 200);
  const auto later = get(deliver + "x");
  EXPECT_EQ(later.status, 429);
  EXPECT_EQ(later.header("Retry-After"), "40");
  // Once the minute of refusal has run out, wrong tokens are told so again.
  clock()->advanceBy(PpBadTokenLimiter::kWindowMs);
  EXPECT_EQ(get(thumb + "guess").status, 403);
  EXPECT_EQ(get(thumb + valid).status, 200);
}

}  // namespace
