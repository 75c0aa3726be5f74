// The desktop program's first run on a real window under Xvfb: from an empty data folder, against the local
// cloud stand-in and model host, through the splash's model download and load and the sign-in form, to the
// home frame with its rail and the title bar's advert (the window showing the picture the cloud serves for it),
// the session token written into the session's keyring. Again with a keyring that looks items up but refuses to
// store one: the home frame then says that the sign-in lasts this run only.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPixmap>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "controller/splash_startup.h"
#include "data/session_token_storage.h"
#include "event_loop_wait.h"
#include "gui_run.h"
#include "info_bar_seen.h"
#include "page/home/app_home_frame.h"
#include "page/home/title_bar/title_bar_ad_banner.h"
#include "screen_shot.h"
#include "shot_colours.h"
#include "shown_widgets.h"
#include "still_screen.h"
#include "utils/credential_store.h"
#include "utils/keychain_credential_store.h"
#include "vexilo_test_paths.h"

namespace {

struct StageShot {
  GuiRunStage stage;
  QImage image;
  QSize windowSize;
};

std::string joined(const QStringList& texts) { return texts.join(QStringLiteral(" / ")).toStdString(); }

// An item as the desktop session's keyring holds it, read afresh through a store of its own.
std::expected<std::optional<QString>, QString> readFromKeyring(const QString& key) {
  KeychainCredentialStore store;
  std::optional<CredentialResult<std::optional<QString>>> read;
  const auto reading = [&]() -> QCoro::Task<> {
    QCoro::Task<CredentialResult<std::optional<QString>>> call = store.read(key);
    read = co_await call;
  };
  QCoro::Task<> task = reading();
  const auto done = waitUntil([&] { return read.has_value(); }, std::chrono::seconds(30), QStringLiteral("the keyring read"));
  if (!done) return std::unexpected(done.error());
  if (!*read) return std::unexpected(read->error().message);
  return **read;
}

// A keyring without a collection to store into, as one whose login collection is missing: look-ups find
// nothing, writes are refused.
class RefusingCredentialStore final : public CredentialStore {
 public:
  QCoro::Task<CredentialResult<std::optional<QString>>> read(QString) override { co_return std::optional<QString>(); }
  QCoro::Task<CredentialResult<void>> write(QString, QString) override {
    ++refusedWrites;
    co_return std::unexpected(CredentialStoreError{CredentialStoreError::Kind::AccessDenied, QStringLiteral("no collection")});
  }
  QCoro::Task<CredentialResult<void>> remove(QString) override { co_return CredentialResult<void>(); }

  int refusedWrites = 0;
};

// The stand-in's advert: its title, which its picture shows too.
const QString kAdvertTitle = QStringLiteral("本地演示");

// The advert's picture as the cloud serves it, fetched apart from the app.
std::expected<QImage, QString> servedPicture(const QString& url) {
  QNetworkAccessManager network;
  const std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(url))));
  const auto done = waitUntil([&] { return reply->isFinished(); }, std::chrono::seconds(10),
                              QStringLiteral("the advert's picture from %1").arg(url));
  if (!done) return std::unexpected(done.error());
  if (reply->error() != QNetworkReply::NoError) return std::unexpected(reply->errorString());
  const QImage picture = QImage::fromData(reply->readAll());
  if (picture.isNull()) return std::unexpected(QStringLiteral("%1 is no picture").arg(url));
  return picture.convertToFormat(QImage::Format_RGB32);
}

// The picture as a cover-fitted box of `size` shows it: scaled to fill, the overflow cut off evenly.
QImage coverFitted(const QImage& picture, QSize size) {
  const QImage filled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  return filled.copy(QRect(QPoint((filled.width() - size.width()) / 2, (filled.height() - size.height()) / 2), size));
}

// The mean over pixels and channels of the absolute difference of two pictures of one size.
double meanDifference(const QImage& a, const QImage& b) {
  double sum = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QColor p = a.pixelColor(x, y);
      const QColor q = b.pixelColor(x, y);
      sum += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) + std::abs(p.blue() - q.blue());
    }
  }
  return sum / (3.0 * std::max(1, a.width() * a.height()));
}

const QLabel* shownTooltip() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->inherits("QTipLabel")) return qobject_cast<const QLabel*>(top);
  }
  return nullptr;
}

// The title bar's advert as the user meets it: the window shows the picture the cloud serves for it, and its
// title in a tooltip once the pointer rests on it.
std::expected<void, QString> advertNamesItself(QWidget& window) {
  constexpr std::chrono::seconds kSafety{5};
  // The app's scaling and the test's differ by a fraction of a level; the same green without its words, or with
  // them mirrored, differs by about ten.
  constexpr double kSamePicture = 3;
  const auto listed = waitUntil([] { return shownWidget<TitleBarAdBanner>() != nullptr; }, kSafety,
                                QStringLiteral("the advert in the title bar"));
  if (!listed) return listed;
  const auto served = servedPicture(shownWidget<TitleBarAdBanner>()->advertisement().imageUrl);
  if (!served) return std::unexpected(served.error());
  double difference = 0;
  const auto drawn = waitUntil(
      [&] {
        const TitleBarAdBanner* banner = shownWidget<TitleBarAdBanner>();
        if (banner == nullptr) return false;
        const QRect frame = frameInShot(window, *banner);
        const QImage shown = screenShotOf(window).copy(frame).convertToFormat(QImage::Format_RGB32);
        difference = meanDifference(shown, coverFitted(*served, frame.size()));
        return difference < kSamePicture;
      },
      kSafety, QStringLiteral("the advert showing the served picture (it differs by %1)").arg(difference));
  if (!drawn) return std::unexpected(QStringLiteral("%1; it differs by %2").arg(drawn.error()).arg(difference));
  const TitleBarAdBanner& banner = *shownWidget<TitleBarAdBanner>();
  QWindow* handle = window.windowHandle();
  const QPoint on = handle->mapFromGlobal(banner.mapToGlobal(banner.rect().center()));
  QTest::mouseMove(handle, on - QPoint(0, 2));
  QTest::mouseMove(handle, on);
  return waitUntil([] { return shownTooltip() != nullptr && shownTooltip()->text() == kAdvertTitle; }, kSafety,
                   QStringLiteral("the advert's tooltip \"%1\"").arg(kAdvertTitle));
}

TEST(GuiFirstRun, EmptyDataFolderDownloadsModelsSignsInAndReachesTheHomeRail) {
  std::vector<StageShot> shots;
  std::optional<QString> advertUnnamed = QStringLiteral("the home frame was not reached");
  GuiRun run(GuiRunOptions{
      .sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        shots.push_back({stage, window.grab().toImage(), window.size()});
        if (stage != GuiRunStage::Home) return;
        const auto named = advertNamesItself(window);
        advertUnnamed = named ? std::nullopt : std::optional<QString>(named.error());
      },
  });
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();

  const QStringList& statuses = report->splashStatuses;
  const qsizetype downloading = statuses.indexOf(QString::fromUtf16(splash_texts::kDownloading));
  const qsizetype loading = statuses.indexOf(QString::fromUtf16(splash_texts::kLoading));
  EXPECT_GE(downloading, 0) << joined(statuses);
  // The basic models load behind the home frame (the run waited for them there), not on the splash.
  EXPECT_EQ(loading, -1) << joined(statuses);
  EXPECT_FALSE(report->startupModelFiles.isEmpty());
  EXPECT_TRUE(report->missingModelFiles.isEmpty()) << "not downloaded: " << joined(report->missingModelFiles);
  EXPECT_TRUE(report->painterWarnings.isEmpty()) << joined(report->painterWarnings);
  EXPECT_TRUE(report->clippedTexts.isEmpty()) << joined(report->clippedTexts);

  ASSERT_EQ(shots.size(), 3u);
  const GuiRunStage order[] = {GuiRunStage::Splash, GuiRunStage::Login, GuiRunStage::Home};
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shots[i].stage, order[i]);
    EXPECT_FALSE(shots[i].image.isNull());
    EXPECT_GT(distinctColours(shots[i].image, 16), 8);
  }
  EXPECT_GE(shots[2].windowSize.width(), AppHomeFrame::kHomeMinimum.width());
  EXPECT_GE(shots[2].windowSize.height(), AppHomeFrame::kHomeMinimum.height());
  EXPECT_FALSE(advertUnnamed.has_value()) << advertUnnamed->toStdString();

  // The sign-in's token went into the keyring, not only into memory for this run.
  EXPECT_FALSE(sessionTokenStorage().memoryOnly());
  const std::optional<QString> token = sessionTokenStorage().token();
  ASSERT_TRUE(token.has_value());
  const auto stored = readFromKeyring(QLatin1String(kSessionTokenCredentialKey));
  ASSERT_TRUE(stored.has_value()) << stored.error().toStdString();
  EXPECT_EQ(*stored, token);
}

// Well within the 5 s that the notice stays.
constexpr std::chrono::seconds kNoticeWait{3};
// Beyond them, with the bar's fading.
constexpr std::chrono::seconds kNoticeGone{10};

// The sign-in page came up with the keyring working; the token's write at the sign-in is refused, and the
// home frame tells the user so.
TEST(GuiFirstRun, ASignInTheKeyringCannotKeepIsToldOnTheHomeFrame) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: gui_first_run_test <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  auto store = std::make_shared<RefusingCredentialStore>();
  const QString notice = QString::fromUtf8(kSessionTokenMemoryOnlyNotice);
  bool noticeAtSignIn = true;
  std::optional<QString> unseen = QStringLiteral("the home frame was not reached");
  GuiRun run(GuiRunOptions{
      .sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
      .credentials = store,
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        if (stage == GuiRunStage::Login) noticeAtSignIn = shownInfoBar(notice) != nullptr;
        if (stage != GuiRunStage::Home) return;
        const auto shown = waitUntil(
            [&] {
              const InfoBar* bar = shownInfoBar(notice);
              return bar != nullptr && infoBarSeen(*bar);
            },
            kNoticeWait, QStringLiteral("the notice seen on the home frame"));
        if (shown) {
          const auto still = waitForStillScreen(window, kNoticeWait, QStringLiteral("the home frame with the notice"));
          EXPECT_TRUE(still) << still.error().toStdString();
        }
        EXPECT_TRUE(screenShotOf(window).save(QDir(output).filePath(QStringLiteral("home_keyring_refused.png")), "PNG"));
        unseen = shown ? std::nullopt : std::optional<QString>(shown.error());
      },
  });
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  EXPECT_FALSE(noticeAtSignIn) << "the keyring looked the token up without a fault";
  EXPECT_EQ(store->refusedWrites, 1);
  EXPECT_TRUE(sessionTokenStorage().memoryOnly());
  EXPECT_FALSE(unseen.has_value()) << unseen->toStdString();
}

// On a desktop without any secret service (the session started with VEXILO_SESSION_KEYRING=none) the sign-in
// page says at once that a sign-in lasts this run only, and the home frame says it again once the token the
// sign-in brought could not be stored.
TEST(GuiFirstRun, WithoutACredentialStoreBothTheSignInAndTheHomeFrameSayTheSignInLastsThisRun) {
  const QString output = QCoreApplication::arguments().value(1);
  ASSERT_FALSE(output.isEmpty()) << "usage: gui_first_run_test <screenshot folder>";
  ASSERT_TRUE(QDir().mkpath(output));
  const QString notice = QString::fromUtf8(kSessionTokenMemoryOnlyNotice);
  std::map<GuiRunStage, std::optional<QString>> unseen{{GuiRunStage::Login, QStringLiteral("the sign-in was not reached")},
                                                      {GuiRunStage::Home, QStringLiteral("the home frame was not reached")}};
  GuiRun run(GuiRunOptions{
      .sourceDir = QString::fromStdString(vexilo::test_path("VEXILO_SOURCE_DIR")),
      .onStage = [&](GuiRunStage stage, QWidget& window) {
        if (!unseen.contains(stage)) return;
        const auto shown = waitUntil(
            [&] {
              const InfoBar* bar = shownInfoBar(notice);
              return bar != nullptr && infoBarSeen(*bar);
            },
            kNoticeWait, QStringLiteral("the notice seen"));
        if (shown) {
          const auto still = waitForStillScreen(window, kNoticeWait, QStringLiteral("the notice on screen"));
          EXPECT_TRUE(still) << still.error().toStdString();
        }
        const bool atSignIn = stage == GuiRunStage::Login;
        EXPECT_TRUE(screenShotOf(window).save(
            QDir(output).filePath(atSignIn ? QStringLiteral("login_no_keyring.png") : QStringLiteral("home_no_keyring.png")), "PNG"));
        unseen[stage] = shown ? std::nullopt : std::optional<QString>(shown.error());
        // A photographer takes longer to sign in than the notice stays: the sign-in goes on once it has gone.
        if (atSignIn && shown) {
          const auto gone = waitUntil([&] { return shownInfoBar(notice) == nullptr; }, kNoticeGone,
                                      QStringLiteral("the sign-in page's notice gone"));
          EXPECT_TRUE(gone) << gone.error().toStdString();
        }
      },
  });
  const auto report = run.run();
  ASSERT_TRUE(report.has_value()) << report.error().toStdString();
  EXPECT_TRUE(sessionTokenStorage().memoryOnly());
  EXPECT_FALSE(unseen[GuiRunStage::Login].has_value()) << "sign-in: " << unseen[GuiRunStage::Login]->toStdString();
  EXPECT_FALSE(unseen[GuiRunStage::Home].has_value()) << "home: " << unseen[GuiRunStage::Home]->toStdString();
}

}  // namespace
