// The export font loader on a scripted engine and registrar: weight steps, the families drawn without
// loading, overlapping requests sharing one fetch, failures tried again, and the kept family list.
#include <QFuture>
#include <QPromise>
#include <gtest/gtest.h>
#include <qcoro/qcorofuture.h>

#include <stdexcept>

#include "group_photo_roster/controller/gpr_system_font_loader.h"
#include "pump_until.h"
#include "run_until_done.h"

namespace gpr_system_font_loader_test {
namespace {

using test_support::runUntilDone;

// An engine whose font answers wait until released, and a registrar that records what it took.
struct ScriptedFonts {
  // Family and weight as the loader passes them on, which shows the trimmed name and the weight
  // step.
  std::vector<std::pair<QString, int>> byteRequests;
  int familyRequests = 0;
  std::optional<QByteArray> bytes = QByteArray("font data");
  bool familiesFail = false;
  bool registerAccepts = true;
  std::vector<QByteArray> registered;
  // Empty means that fonts are answered at once. Once released, a gate stays finished and holds
  // nobody up.
  std::shared_ptr<QPromise<void>> gate;

  // The promise has to be started before release() can finish it.
  void hold() {
    gate = std::make_shared<QPromise<void>>();
    gate->start();
  }
  void release() { gate->finish(); }

  // The functions keep a pointer to this object, so it has to outlive the loader; the tests
  // declare it first. They read the members when called, so a test can change an answer after the
  // loader has been built.
  GprSystemFontSource source() {
    return {
        .listFamilies = [this]() -> QCoro::Task<QStringList> {
          // Counted before the failure, so a request that fails is counted too.
          ++familyRequests;
          if (familiesFail) throw std::runtime_error("engine gone");
          co_return QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
        },
        .loadBytes = [this](QString family, int weight) -> QCoro::Task<std::optional<QByteArray>> {
          // Recorded before the wait, which lets a test see that a fetch has begun while it is
          // still held back.
          byteRequests.emplace_back(family, weight);
          if (gate) co_await gate->future();
          const std::optional<QByteArray> answer = bytes;  // a copy: the member stays for the next call
          co_return answer;
        },
        .registerFont = [this](const QByteArray& data) {
          // Kept even when the answer is a refusal: the list shows what was offered, not what was
          // accepted.
          registered.push_back(data);
          return registerAccepts;
        },
    };
  }
};

// Runs the task to its end and turns its outcome into text that can be compared; an empty string
// means success.
QString failureOf(QCoro::Task<> task) {
  try {
    runUntilDone(std::move(task));
  } catch (const std::exception& error) {
    return QString::fromUtf8(error.what());
  }
  return QString();
}

TEST(GprSystemFontLoader, WeightsShareAStepOfAHundred) {
  // Weights go to the nearest hundred, with a half going up: 450 becomes 500, 549 stays at 500 and
  // 551 becomes 600. The result is held to 900 at the top, so 1000 becomes 900.
  const std::pair<int, int> steps[] = {{450, 500}, {549, 500}, {551, 600}, {50, 100}, {1000, 900}, {700, 700}};
  for (const auto& [weight, step] : steps) EXPECT_EQ(GprSystemFontLoader::weightStep(weight), step) << weight;
  // The key joins the trimmed family and the step, so spelling variants and nearby weights meet in
  // one entry.
  EXPECT_EQ(GprSystemFontLoader::cacheKey(QStringLiteral(" F "), 450), QStringLiteral("F:500"));
}

TEST(GprSystemFontLoader, ThePlatformFamilyMiSansAndBlankNeedNoFetch) {
  ScriptedFonts fonts;
  GprSystemFontLoader loader(fonts.source());
  // The spaces around the second name show that it is trimmed before it is compared.
  for (const QString& family : {GprExportFontDefaults::platformFamily(), QStringLiteral(" MiSans "), QStringLiteral("  ")}) {
    EXPECT_FALSE(GprSystemFontLoader::needsDynamicLoad(family)) << family.toStdString();
    EXPECT_EQ(failureOf(loader.ensureLoaded(family, 400)), QString());
  }
  EXPECT_TRUE(fonts.byteRequests.empty());
  EXPECT_TRUE(GprSystemFontLoader::needsDynamicLoad(QStringLiteral("Alpha")));
}

TEST(GprSystemFontLoader, OverlappingRequestsShareOneFetchAndStepsLoadApart) {
  ScriptedFonts fonts;
  GprSystemFontLoader loader(fonts.source());
  fonts.hold();
  QCoro::Task<> first = loader.ensureLoaded(QStringLiteral("Alpha"), 450);
  // 549 falls in the same step as 450 and the leading space is dropped, so both requests have the
  // key "Alpha:500" and the second joins the fetch under way.
  QCoro::Task<> second = loader.ensureLoaded(QStringLiteral(" Alpha"), 549);
  // Waits until the fetch has begun, so that the next check looks at a request held by the gate.
  ASSERT_TRUE(test_support::pumpUntil([&] { return !fonts.byteRequests.empty(); }));
  EXPECT_FALSE(second.isReady()) << "the second request waits for the first fetch";
  fonts.release();
  EXPECT_EQ(failureOf(std::move(first)), QString());
  EXPECT_EQ(failureOf(std::move(second)), QString());
  EXPECT_EQ(failureOf(loader.ensureLoaded(QStringLiteral("Alpha"), 500)), QString()) << "already loaded";
  // The engine is asked for the step 500 and not for the 450 first requested.
  EXPECT_EQ(fonts.byteRequests, (std::vector<std::pair<QString, int>>{{QStringLiteral("Alpha"), 500}}));
  EXPECT_EQ(fonts.registered.size(), 1u);

  fonts.gate.reset();
  EXPECT_EQ(failureOf(loader.ensureLoaded(QStringLiteral("Alpha"), 700)), QString());
  EXPECT_EQ(fonts.byteRequests.size(), 2u) << "another weight step is its own load";
}

TEST(GprSystemFontLoader, AFailedLoadReachesEveryWaiterAndIsTriedAgain) {
  struct Case {
    const char* name;
    std::optional<QByteArray> bytes;
    bool registerAccepts;
  } const cases[] = {
      {"no data", std::nullopt, true},
      {"empty data", QByteArray(), true},
      {"refused by the text engine", QByteArray("garbage"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFonts fonts;
    GprSystemFontLoader loader(fonts.source());
    fonts.bytes = c.bytes;
    fonts.registerAccepts = c.registerAccepts;
    fonts.hold();
    QCoro::Task<> first = loader.ensureLoaded(QStringLiteral("Beta"), 400);
    QCoro::Task<> second = loader.ensureLoaded(QStringLiteral("Beta"), 400);
    // Both requests were made while the gate was closed, so they share one fetch and its failure.
    fonts.release();
    EXPECT_EQ(failureOf(std::move(first)), QStringLiteral("无法加载字体：Beta"));
    EXPECT_EQ(failureOf(std::move(second)), QStringLiteral("无法加载字体：Beta"));
    EXPECT_EQ(fonts.byteRequests.size(), 1u);

    // The same loader is used again with good data. A failure remembered for this key would be
    // returned here without a second request.
    fonts.gate.reset();
    fonts.bytes = QByteArray("font data");
    fonts.registerAccepts = true;
    EXPECT_EQ(failureOf(loader.ensureLoaded(QStringLiteral("Beta"), 400)), QString());
    EXPECT_EQ(fonts.byteRequests.size(), 2u) << "nothing was kept from the failure";
  }
}

TEST(GprSystemFontLoader, TheFamilyListIsAskedOnceItHasBeenAnswered) {
  ScriptedFonts fonts;
  GprSystemFontLoader loader(fonts.source());
  fonts.familiesFail = true;
  EXPECT_THROW(runUntilDone(loader.listFamilies()), std::runtime_error);
  fonts.familiesFail = false;
  // The failed request left no list behind, so this one asks again and the one after it is
  // answered from what was kept: two requests for three calls.
  EXPECT_EQ(runUntilDone(loader.listFamilies()), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
  EXPECT_EQ(runUntilDone(loader.listFamilies()).size(), 2);
  EXPECT_EQ(fonts.familyRequests, 2) << "the failure kept nothing, the answer was kept";
}

TEST(GprSystemFontLoader, TheAppFontDatabaseRefusesDataThatIsNoFont) {
  ScriptedFonts fonts;
  GprSystemFontSource source = fonts.source();
  // The real registration replaces the recording one. The data is not empty, so the failure has to
  // come from the font database's refusal and not from missing data.
  source.registerFont = &GprSystemFontLoader::registerWithTextEngine;
  GprSystemFontLoader loader(std::move(source));
  fonts.bytes = QByteArray("not a font at all");
  EXPECT_EQ(failureOf(loader.ensureLoaded(QStringLiteral("Gamma"), 400)), QStringLiteral("无法加载字体：Gamma"));
}

}  // namespace
}  // namespace gpr_system_font_loader_test
