// The title bar's rules and clicks: seed views, poster address, thanks text, initials, advert, sweep band
// and the folding poster.
#include <QAbstractButton>
#include <QLabel>
#include <QUrlQuery>
#include <QVariantAnimation>
#include <QEnterEvent>
#include <gtest/gtest.h>

#include "controller/app_controller.h"
#include "home_fixture.h"
#include "page/component/common/info_bar.h"
#include "page/home/home_user_menu.h"
#include "page/home/title_bar/promo_clicks.h"
#include "page/home/title_bar/seed_float_button.h"
#include "page/home/title_bar/title_bar_rules.h"
#include "page/home/title_bar/title_bar_seed_badge.h"
#include "recording_telemetry.h"
#include "widgets_shared/recording_view_util.h"

namespace {

SeedEnableConfig seedConfig(qint64 status, QString icon, QString url) {
  SeedEnableConfig config;
  config.status = status;
  config.icon = std::move(icon);
  config.url = std::move(url);
  return config;
}

TEST(TitleBarRules, SeedBadgeAndPosterAreForDifferentUsers) {
  const auto on = seedConfig(1, QStringLiteral("i"), QStringLiteral("https://s/x"));
  struct Case {
    std::optional<SeedEnableConfig> config;
    std::optional<Photog> photog;
    bool badge;
    bool poster;
  };
  const Case cases[] = {
      {on, testAccount(1, 1), true, false},
      {on, testAccount(1, 0), false, true},
      {on, std::nullopt, false, true},
      {seedConfig(0, QStringLiteral("i"), QStringLiteral("u")), testAccount(), false, false},
      {seedConfig(1, QString(), QStringLiteral("u")), testAccount(), false, false},
      {seedConfig(1, QStringLiteral("i"), QString()), testAccount(), false, false},
      {std::nullopt, testAccount(), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(showsSeedBadge(c.photog), c.badge);
    EXPECT_EQ(showsSeedFloat(c.config, c.photog), c.poster);
  }
}

TEST(TitleBarRules, PosterAddressCarriesTheEncodedId) {
  EXPECT_EQ(gidQueryValue(std::nullopt), QString());
  EXPECT_EQ(gidQueryValue(42), QStringLiteral("NDI"));  // "42" in URL-safe Base64, padding removed
  const auto withId = seedPosterUrl(QStringLiteral("https://seed.example/join?gid=old&from=app"), 42);
  ASSERT_TRUE(withId);
  const QUrlQuery query(*withId);
  EXPECT_EQ(query.allQueryItemValues(QStringLiteral("gid")), QStringList{QStringLiteral("NDI")});
  EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), QStringLiteral("app"));
  const auto anonymous = seedPosterUrl(QStringLiteral("https://seed.example/join"), std::nullopt);
  ASSERT_TRUE(anonymous);
  EXPECT_TRUE(QUrlQuery(*anonymous).hasQueryItem(QStringLiteral("gid")));
  EXPECT_EQ(QUrlQuery(*anonymous).queryItemValue(QStringLiteral("gid")), QString());
  EXPECT_FALSE(seedPosterUrl(QStringLiteral("http://[broken"), 1));
}

TEST(TitleBarRules, ThanksTextShowsTheDayCountFromDayOne) {
  const QList<ThanksSpan> plain{{QStringLiteral("感谢您的一路陪伴与支持！"), false}};
  EXPECT_EQ(seedThanksText(std::nullopt), plain);
  EXPECT_EQ(seedThanksText(0), plain);
  EXPECT_EQ(seedThanksText(1), (QList<ThanksSpan>{{QStringLiteral("今天是您成为种子的第 "), false},
                                                  {QStringLiteral("1"), true},
                                                  {QStringLiteral(" 天，感谢您的一路陪伴与支持！"), false}}));
  EXPECT_TRUE(seedThanksHtml(12).contains(QStringLiteral("#00E64B; font-weight:600\">12</span>")));
}

TEST(TitleBarRules, StaffInitials) {
  const std::pair<const char16_t*, const char16_t*> cases[] = {
      {u"alice", u"Al"}, {u"张三", u"张"}, {u"x", u"X"}, {u"", u""}, {u"BOB", u"Bo"},
  };
  for (const auto& [nickname, initials] : cases)
    EXPECT_EQ(cutStringByType(QString::fromUtf16(nickname)), QString::fromUtf16(initials));
}

TEST(TitleBarRules, SweepBandCrossesTheFrame) {
  EXPECT_TRUE(sweepBand(0.5, QSizeF(0, 20)).isEmpty());
  const QPolygonF start = sweepBand(0, QSizeF(100, 20));
  ASSERT_EQ(start.size(), 4);
  EXPECT_NEAR(start[0].x(), 100 * (-0.35 - 0.24), 1e-9);
  EXPECT_NEAR(start[2].x(), 100 * (-0.35 + 0.2), 1e-9);
  for (const QPointF& corner : sweepBand(1, QSizeF(100, 20))) EXPECT_GT(corner.x(), 100) << "gone on the right";
  for (const QPointF& corner : start) EXPECT_LT(corner.x(), 0) << "not yet in on the left";
}

TEST(TitleBarRules, FoldingPosterFrames) {
  const SeedFloatFrame open = seedFloatFrame(0, title_bar_rules::kPosterStartHeight);
  EXPECT_DOUBLE_EQ(open.width, 200);
  EXPECT_DOUBLE_EQ(open.height, 975.0 / 11.0);
  EXPECT_TRUE(open.posterClickable);
  EXPECT_TRUE(open.closeClickable);
  EXPECT_FALSE(open.tabClickable);
  const SeedFloatFrame folded = seedFloatFrame(1, 300);
  EXPECT_DOUBLE_EQ(folded.width, 34);
  EXPECT_DOUBLE_EQ(folded.height, 118);
  EXPECT_DOUBLE_EQ(folded.cornerRadius, 8);
  EXPECT_DOUBLE_EQ(folded.posterOpacity, 0);
  EXPECT_TRUE(folded.tabClickable);
  EXPECT_FALSE(seedFloatFrame(0.26, 100).closeClickable);
  EXPECT_TRUE(seedFloatFrame(0.25, 100).closeClickable);
  EXPECT_DOUBLE_EQ(easeInOutCubic(0.5), 0.5);
}

TEST(PromoClicks, AlbumAdvertAndSiteRecordThenOpen) {
  RecordingTelemetry telemetry;
  RecordingUrlLauncher urls;
  clickAlbumPromo(telemetry, urls);
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("app_promo_click"));
  EXPECT_EQ(telemetry.events[0].moduleCode, QStringLiteral("app"));
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("target")).toString(), QStringLiteral("album_app"));
  EXPECT_EQ(urls.opened, QList<QUrl>{albumPromoUrl()});

  telemetry.events.clear();
  urls.opened.clear();
  clickAdvert(telemetry, urls, Advertisement{QStringLiteral("t"), QStringLiteral("i"), QStringLiteral("http://[bad")});
  EXPECT_TRUE(telemetry.events.isEmpty()) << "a link that does not parse records nothing";
  EXPECT_TRUE(urls.opened.isEmpty());
  urls.launchable = false;
  clickAdvert(telemetry, urls, Advertisement{QStringLiteral("春"), QStringLiteral("i"), QStringLiteral("https://ad/x")});
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_EQ(telemetry.events[0].eventName, QStringLiteral("app_ad_click"));
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("ad_title")).toString(), QStringLiteral("春"));
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("jump_url")).toString(), QStringLiteral("https://ad/x"));
  EXPECT_TRUE(urls.opened.isEmpty()) << "an address the system cannot open stays closed";

  telemetry.events.clear();
  recordServicePromoClick(telemetry);
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_FALSE(telemetry.events[0].fields.eventProps.has_value());
  EXPECT_EQ(adTooltip(Advertisement{}), QStringLiteral("广告"));
}

TEST(PromoClicks, TheMainAppButtonTakesTheWebSiteBranch) {
  RecordingTelemetry telemetry;
  RecordingUrlLauncher urls;
  QWidget page;
  openMainVexiloOrOfficialSite(&page, telemetry, urls);
  ASSERT_EQ(telemetry.events.size(), 1);
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("target")).toString(), QStringLiteral("website"));
  EXPECT_EQ(urls.opened.size(), 1);
  EXPECT_EQ(telemetry.events[0].fields.eventProps->value(QStringLiteral("url")).toString(), urls.opened[0].toString());
  EXPECT_TRUE(page.findChildren<InfoBar*>().isEmpty());
}

TEST(PromoClicks, NoBrowserWarnsWithTheAddressWhileThePageIsThere) {
  RecordingTelemetry telemetry;
  RecordingUrlLauncher urls;
  urls.launchSucceeds = false;
  QWidget page;
  page.resize(800, 600);
  page.show();
  openMainVexiloOrOfficialSite(&page, telemetry, urls);
  const QList<InfoBar*> bars = page.findChildren<InfoBar*>();
  ASSERT_EQ(bars.size(), 1);
  EXPECT_EQ(bars[0]->content(), QStringLiteral("无法打开浏览器，请手动访问 ") + urls.opened[0].toString());
  openMainVexiloOrOfficialSite(nullptr, telemetry, urls);
  EXPECT_EQ(telemetry.events.size(), 2) << "recorded even when no page is left to warn on";
}

TEST(SeedFloat, PartsTakeClicksOnlyWhileVisibleEnough) {
  int collapses = 0;
  int expands = 0;
  int opens = 0;
  SeedFloatButton button(seedConfig(1, QStringLiteral("i"), QStringLiteral("u")), false,
                         {[&collapses] { ++collapses; }, [&expands] { ++expands; }, [&opens] { ++opens; }}, {});
  EXPECT_DOUBLE_EQ(button.expandedHeight(), 975.0 / 11.0);
  button.tabButton()->click();
  EXPECT_EQ(expands, 0) << "the tab is hidden while open";
  button.posterButton()->click();
  EXPECT_EQ(opens, 1);
  button.setCollapsed(true);
  // Part-way through folding: past t = 0.25 the close button is dead.
  button.animation()->setCurrentTime(200);
  ASSERT_GT(easeInOutCubic(button.animation()->currentValue().toDouble()), 0.25);
  button.closeButton()->click();
  EXPECT_EQ(collapses, 0);
  button.animation()->setCurrentTime(SeedFloatButton::kAnimationMs);
  EXPECT_DOUBLE_EQ(button.frame().width, 34);
  button.tabButton()->click();
  EXPECT_EQ(expands, 1);
  button.posterButton()->click();
  EXPECT_EQ(opens, 1);
}

TEST(SeedFloat, MeasuringTakesOnlyRealChanges) {
  SeedFloatButton button(seedConfig(1, QStringLiteral("i"), QStringLiteral("u")), false, {}, {});
  button.measurePoster(0.5);
  EXPECT_DOUBLE_EQ(button.expandedHeight(), 975.0 / 11.0);
  button.measurePoster(975.0 / 11.0 + 0.4);
  EXPECT_DOUBLE_EQ(button.expandedHeight(), 975.0 / 11.0);
  button.measurePoster(150);
  EXPECT_DOUBLE_EQ(button.expandedHeight(), 150);
  EXPECT_DOUBLE_EQ(button.frame().height, 150);
}

TEST(SeedBadge, HoveringAgainWhileOpenOpensNoSecondPanel) {
  QWidget window;
  window.resize(600, 300);
  auto* badge = new TitleBarSeedBadge(3, &window);
  window.show();
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QCoreApplication::sendEvent(badge, &enter);
  QCoreApplication::sendEvent(badge, &enter);
  EXPECT_EQ(badge->flyoutsOpened(), 1);
  ASSERT_NE(badge->flyout(), nullptr);
  auto* text = badge->flyout()->findChild<QLabel*>(QStringLiteral("seedThanksText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->text().contains(QStringLiteral(">3</span>")));
}

TEST(UserMenu, CardAndEntriesFollowTheAccountAndSwitches) {
  Photog staffLogin = testAccount();
  Staff staff;
  staff.nickname = QStringLiteral("小助理");
  staff.mobileNum = QStringLiteral("13900000000");
  staffLogin.staff = staff;
  staffLogin.level.orderNum = 2;
  staffLogin.level.tag = QStringLiteral("https://img/tag.png");
  EXPECT_EQ(userMenuCardText(staffLogin),
            (UserMenuCardText{QStringLiteral("小助理"), QStringLiteral("13900000000（子账号）"),
                              QStringLiteral("https://img/tag.png")}));
  Photog plain = testAccount();
  plain.level.orderNum = 1;
  plain.level.tag = QStringLiteral("https://img/tag.png");
  EXPECT_EQ(userMenuCardText(plain), (UserMenuCardText{plain.nickname, plain.mobileNum, std::nullopt}));

  const auto labels = [](const std::vector<MenuEntry>& entries) {
    QStringList texts;
    for (const MenuEntry& entry : entries)
      if (const auto* item = std::get_if<MenuItem>(&entry)) texts << item->text;
    return texts;
  };
  FakeHomeServices services;
  services.stored = services.fetched = testAccount();
  RecordingTelemetry telemetry;
  const auto view = std::make_shared<RecordingViewUtil>();
  AppController withInvite(nullptr, services, telemetry, view);
  withInvite.onInit();
  EXPECT_EQ(labels(userMenuEntries(withInvite, {})),
            (QStringList{QStringLiteral("邀请码"), QStringLiteral("设置"), QStringLiteral("前往官网"),
                         QStringLiteral("关于我们"), QStringLiteral("退出登录")}));
  services.config = {{QStringLiteral("invite_enable"), QStringLiteral("0")}};
  AppController withoutInvite(nullptr, services, telemetry, view);
  withoutInvite.onInit();
  EXPECT_FALSE(labels(userMenuEntries(withoutInvite, {})).contains(QStringLiteral("邀请码")));
}

}  // namespace
