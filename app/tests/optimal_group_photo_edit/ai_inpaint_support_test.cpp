// The pieces around an AI repaint: reference checks by preset, the prompt history and the two settings in the
// app's settings store, and the debug texts of the upload and paste plans.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <functional>

#include "data/app_storage.h"
#include "optimal_group_photo/service/ai_inpaint_prompt_history.h"
#include "optimal_group_photo/service/ai_inpaint_reference_validator.h"
#include "optimal_group_photo/service/ai_inpaint_settings.h"
#include "optimal_group_photo/service/ai_inpaint_upload_plan_log.h"
#include "optimal_group_photo/service/ogp_fusion_timeline.h"
#include "persistence_fixture.h"
#include "run_until_done.h"
#include "service/ai_image/ai_inpaint_logger.h"
#include "utils/app_key_value_store.h"

namespace {

using test_support::runUntilDone;

// Checks reference images against the limits of each preset, then the prompt history and the
// repaint settings, in memory and through the app's store, and finally the exact texts of the plan
// logs. Reference files are written to a temporary directory with a real signature and a chosen
// length, since the checks look at no more than that. The tests on stored settings share one
// process-wide store, which has to be released after use so that another test can find it
// unopened.
constexpr auto kGpt = AiImageModelPreset::image2;
constexpr auto kBanana = AiImageModelPreset::nanoBanana;
constexpr qint64 kMiB = 1'048'576;

class AiInpaintReferenceTest : public ::testing::Test {
 protected:
  // A file that starts with the signature and is `size` bytes long (sparse: no disk is used for the rest).
  QString file(const QString& name, const QByteArray& signature, qint64 size) {
    const QString path = _dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because ASSERT returns without a value and so cannot be used in a
    // function returning QString.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(signature);
    EXPECT_TRUE(f.resize(size));
    return path;
  }
  QString png(const QString& name, qint64 size) { return file(name, "\x89PNG\r\n\x1a\n", size); }

  QTemporaryDir _dir;
};

TEST_F(AiInpaintReferenceTest, SignaturesOfJpegPngAndWebp) {
  // The RIFF entries state their length of 12, as QByteArray would otherwise end at the first zero
  // byte, after four. They differ only in the last four bytes, so the container's name alone is
  // not enough.
  const struct {
    const char* name;
    QByteArray bytes;
    bool supported;
  } cases[] = {{"jpeg", QByteArray("\xff\xd8"), true},
               {"one jpeg byte", QByteArray("\xff"), false},
               {"png", QByteArray("\x89PNG\r\n\x1a\n"), true},
               {"short png", QByteArray("\x89PNG"), false},
               {"webp", QByteArray("RIFF\0\0\0\0WEBP", 12), true},
               {"riff without webp", QByteArray("RIFF\0\0\0\0WAVE", 12), false},
               {"gif", QByteArray("GIF89a"), false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(aiInpaintReferenceFormatSupported(c.bytes), c.supported);
  }
}

TEST_F(AiInpaintReferenceTest, SizeLimitDependsOnThePreset) {
  // 20 MiB lies between the two limits, 15 and 50, so one file passes for one preset and fails for
  // the other.
  const QString big = png("大图.png", 20 * kMiB);
  EXPECT_EQ(validateAiInpaintReferenceFile(big, kGpt), std::nullopt);
  EXPECT_EQ(validateAiInpaintReferenceFile(big, kBanana), QStringLiteral("大图.png：体积 20.0MB，超过 15MB 上限"));
  EXPECT_EQ(aiInpaintReferenceMaxMbLabel(kGpt), QStringLiteral("50MB"));
  EXPECT_EQ(validateAiInpaintReferenceFile(png("小.png", 900), kBanana), std::nullopt);
  EXPECT_EQ(validateAiInpaintReferenceFile(file("动图.gif", "GIF89a", 900), kGpt),
            QStringLiteral("动图.gif：格式不支持，请使用 JPG / PNG / WebP"));
  // An empty file on disk is reported as a wrong format, while empty bytes in memory have a
  // message of their own.
  EXPECT_EQ(validateAiInpaintReferenceFile(file("空.png", "", 0), kGpt),
            QStringLiteral("空.png：格式不支持，请使用 JPG / PNG / WebP"));
  EXPECT_EQ(validateAiInpaintReferenceFile(_dir.filePath("没有.jpg"), kGpt), QStringLiteral("没有.jpg：文件不存在"));
}

TEST_F(AiInpaintReferenceTest, BytesAreCheckedForEmptinessSizeAndFormat) {
  EXPECT_EQ(validateAiInpaintReferenceBytes({}, "/r/a.jpg", kGpt), QStringLiteral("a.jpg：文件为空"));
  // These bytes are no JPEG either, since the second one is not 0xD8. The message about size shows
  // that size is checked before format.
  EXPECT_EQ(validateAiInpaintReferenceBytes(QByteArray(16 * kMiB, '\xff'), "/r/a.jpg", kBanana),
            QStringLiteral("a.jpg：体积 16.0MB，超过 15MB 上限"));
  // A path ending in a slash has no file name, so the message falls back to the whole path.
  EXPECT_EQ(validateAiInpaintReferenceBytes("GIF89a", "/r/", kGpt),
            QStringLiteral("/r/：格式不支持，请使用 JPG / PNG / WebP"));
  EXPECT_EQ(validateAiInpaintReferenceBytes("\xff\xd8\xff", "/r/a.jpg", kGpt), std::nullopt);
}

TEST_F(AiInpaintReferenceTest, FilterKeepsTheCountAndTheTotal) {
  const QString a = png("a.png", 900);
  const QString b = png("b.png", 900);
  const QString c = png("c.png", 900);
  // The empty entry and the second a are dropped without a message and use up no place: a and b
  // fill the limit of 2, and only c is reported.
  const auto counted = filterAiInpaintReferencePaths({a, "", a, b, c}, 2, kBanana);
  EXPECT_EQ(counted.accepted, (QStringList{a, b}));
  EXPECT_EQ(counted.rejected, QStringList{QStringLiteral("c.png：已达参考图上限 2 张")});

  const QString x = png("x.png", 14 * kMiB);
  const QString y = png("y.png", 14 * kMiB);
  const QString z = png("z.png", 14 * kMiB);
  // x and y make 28 MiB, and z would bring the total to 42, over 40. The small a after it is still
  // accepted, so one refusal does not end the walk through the list.
  const auto totalled = filterAiInpaintReferencePaths({x, y, z, a}, 15, kBanana);
  EXPECT_EQ(totalled.accepted, (QStringList{x, y, a}));
  EXPECT_EQ(totalled.rejected, QStringList{QStringLiteral("z.png：加入后参考图总体会超过 40MB，请减少张数或压缩图片")});
  EXPECT_EQ(filterAiInpaintReferencePaths({x, y, z}, 15, kGpt).accepted, (QStringList{x, y, z}));

  // Unlike the filter, this check drops nothing and gives one message for the whole list.
  EXPECT_EQ(validateAiInpaintReferencePathList({x, y, z}, kBanana),
            QStringLiteral("参考图总体积超过 40MB，请减少张数或压缩图片"));
  EXPECT_EQ(validateAiInpaintReferencePathList({x, y, z}, kGpt), std::nullopt);
  EXPECT_EQ(validateAiInpaintReferencePathList({a, _dir.filePath("gone.png")}, kGpt),
            QStringLiteral("gone.png：文件不存在"));
}

TEST(AiInpaintPromptHistoryTest, RecentFavouritesAndDisplay) {
  AiInpaintPromptHistory history;
  history.recordUsed("  去掉路人  ");
  history.recordUsed("");
  EXPECT_EQ(history.recent(), QStringList{"去掉路人"});
  // Ten further prompts make eleven with the first, one more than the history keeps.
  for (int i = 1; i <= 10; ++i) history.recordUsed(QStringLiteral("提示 %1").arg(i));
  EXPECT_EQ(history.recent().size(), 10);
  EXPECT_EQ(history.recent().front(), QStringLiteral("提示 10"));
  EXPECT_FALSE(history.recent().contains("去掉路人")) << "the eleventh prompt drops the oldest";
  // Using a known prompt again moves it to the front and adds no second entry.
  history.recordUsed("提示 3");
  EXPECT_EQ(history.recent().front(), QStringLiteral("提示 3"));
  EXPECT_EQ(history.recent().count("提示 3"), 1);

  history.toggleFavorite("提示 5");
  // Favourites are trimmed like used prompts, and the newest stands first.
  history.toggleFavorite(" 提示 7 ");
  EXPECT_EQ(history.favorites(), (QStringList{"提示 7", "提示 5"}));
  EXPECT_FALSE(history.recentDisplay().contains("提示 5"));
  // The display leaves out favourites: ten recent prompts less the two marked ones make 8. The
  // recent list itself keeps them.
  EXPECT_EQ(history.recentDisplay().size(), 8);
  history.toggleFavorite("提示 5");
  EXPECT_EQ(history.favorites(), QStringList{"提示 7"});
}

TEST(AiInpaintPromptHistoryTest, MalformedJsonDegradesToEmptyLists) {
  // Bad entries are dropped one by one: the empty text and the number 3 go, and " a " is trimmed.
  // A value that is no list empties only its own list.
  const auto history = AiInpaintPromptHistory::fromJson(
      {{"favorites", QJsonArray{" a ", "", 3, "b"}}, {"recent", QStringLiteral("not a list")}});
  EXPECT_EQ(history.favorites(), (QStringList{"a", "b"}));
  EXPECT_TRUE(history.recent().isEmpty());
  EXPECT_EQ(AiInpaintPromptHistory::fromJson(history.toJson()).favorites(), history.favorites());
}

// The store is opened by open() and not in SetUp, so that a test can also meet it closed.
class AiInpaintStoredSettingsTest : public persistence_test::PersistenceTest {
 protected:
  void TearDown() override {
    // Only a test that opened the store releases it, as others never initialised it.
    if (_opened) runUntilDone(releaseAppStorageForReset());
  }
  void open() {
    ASSERT_TRUE(QDir().mkpath(appSupportDir()));
    runUntilDone(initAppStorage());
    _opened = true;
  }
  bool _opened = false;
};

TEST_F(AiInpaintStoredSettingsTest, BeforeTheStoreIsOpenEverythingFails) {
  // Loading and saving are both covered, for the history and for the settings: none of them may
  // quietly fall back to a default while the store is closed.
  const std::function<void()> uses[] = {[] { (void)AiInpaintPromptHistory::load(); },
                                        [] { AiInpaintPromptHistory().save(); },
                                        [] { (void)loadAiInpaintGptQuality(); },
                                        [] { saveAiInpaintOutputTier(AiInpaintOutputTier::k2); }};
  for (const auto& use : uses) {
    try {
      use();
      ADD_FAILURE() << "used before initAppStorage";
    } catch (const AppStorageStateError& e) {
      EXPECT_STREQ(e.what(), "initAppStorage 未先执行");
    }
  }
}

TEST_F(AiInpaintStoredSettingsTest, HistoryAndSettingsRoundTripUnderTheirKeys) {
  open();
  EXPECT_TRUE(AiInpaintPromptHistory::load().recent().isEmpty());
  AiInpaintPromptHistory history;
  history.recordUsed("补全背景");
  // A prompt can be a favourite without having been used, so the recent list read below holds just
  // the other one.
  history.toggleFavorite("换成蓝天");
  history.save();
  // Reads the raw entry, because data already saved depends on the key and on the field name
  // staying the same.
  EXPECT_EQ(appStorage().read("ai_inpaint_prompt_history")->toObject().value("recent").toArray(),
            QJsonArray{"补全背景"});
  EXPECT_EQ(AiInpaintPromptHistory::load().favorites(), QStringList{"换成蓝天"});
  // A text where an object belongs loads as an empty history instead of raising an error.
  appStorage().write("ai_inpaint_prompt_history", QStringLiteral("broken"));
  EXPECT_TRUE(AiInpaintPromptHistory::load().favorites().isEmpty());

  EXPECT_EQ(loadAiInpaintGptQuality(), AiInpaintGptQuality::autoQuality);
  EXPECT_EQ(loadAiInpaintOutputTier(), AiInpaintOutputTier::k1);
  saveAiInpaintGptQuality(AiInpaintGptQuality::medium);
  saveAiInpaintOutputTier(AiInpaintOutputTier::k4);
  EXPECT_EQ(appStorage().readString("ogp_ai_inpaint_gpt_quality"), QStringLiteral("medium"));
  EXPECT_EQ(appStorage().readString("ogp_ai_inpaint_output_tier"), QStringLiteral("k4"));
  EXPECT_EQ(loadAiInpaintGptQuality(), AiInpaintGptQuality::medium);
  EXPECT_EQ(loadAiInpaintOutputTier(), AiInpaintOutputTier::k4);
  // An unknown tier name falls back to the same default as a missing entry, k1.
  appStorage().write("ogp_ai_inpaint_output_tier", QStringLiteral("k8"));
  EXPECT_EQ(loadAiInpaintOutputTier(), AiInpaintOutputTier::k1);
}

TEST(AiInpaintSettingsTest, TextsSizesAndLabels) {
  EXPECT_EQ(aiInpaintOutputTierLabel(AiInpaintOutputTier::k4), QStringLiteral("4K"));
  EXPECT_EQ(aiInpaintOutputTierLongSide(AiInpaintOutputTier::k2), 2048);
  // The largest tier is 3840 and not twice the 2048 of k2, so the long side cannot be computed by
  // doubling.
  EXPECT_EQ(aiInpaintOutputTierLongSide(AiInpaintOutputTier::k4), 3840);
  // Automatic quality has no request text, so a caller must handle the empty value.
  EXPECT_EQ(aiInpaintGptQualityRequestText(AiInpaintGptQuality::autoQuality), std::nullopt);
  EXPECT_EQ(aiInpaintGptQualityRequestText(AiInpaintGptQuality::high), QStringLiteral("high"));
  EXPECT_EQ(aiInpaintGptQualityLabel(AiInpaintGptQuality::low), QStringLiteral("低"));
  EXPECT_EQ(aiInpaintOutputTierDebugName(AiInpaintOutputTier::k2), QStringLiteral("AiInpaintOutputTier.k2"));
  // The enumerator cannot be called auto, a C++ keyword, so its text differs from its name.
  EXPECT_EQ(aiInpaintGptQualityDebugName(AiInpaintGptQuality::autoQuality), QStringLiteral("AiInpaintGptQuality.auto"));
}

TEST(AiInpaintPlanLogTest, UploadAndPastePlans) {
  AiInpaintCropContext context{{10, 20, 400, 300}, {30, 40, 200.4, 100}, 1.0, 400, 300};
  // Sizes are rounded for the text, 200.4 to 200. Byte counts below 1024 stay in bytes, so 1023
  // prints as 1023B and 2048 as 2.0KB. Without a quality the outputQuality part is left out.
  EXPECT_EQ(aiInpaintUploadPlanLog(context, 1023, 2048, std::nullopt, "1K"),
            QStringLiteral("sel=(30,40) 200×100 crop=(10,20) 400×300 upload=400×300 scale=1.000 mode=原尺寸 "
                           "outputSize=1K jpeg=1023B mask=2.0KB"));
  context.scale = 0.5;
  EXPECT_TRUE(aiInpaintUploadPlanLog(context, 1, 1, QStringLiteral("高"), "2K").contains("mode=缩小 outputSize=2K outputQuality=高"));
  context.scale = 1.5;
  EXPECT_TRUE(aiInpaintUploadPlanLog(context, 1, 1, std::nullopt, "4K").contains("mode=放大"));
  // The context's scale is still 1.5 here but does not appear: the paste text gives the two
  // preview scales passed in.
  EXPECT_EQ(aiInpaintPastePlanLog(context, 0.5, 0.25),
            QStringLiteral("paste=(30,40) 200×100 crop=(10,20) 400×300 upload=400×300 previewScale=(0.5000,0.2500)"));
  // Coordinates go to the nearest whole number, 1.4 to 1 and 2.6 to 3.
  EXPECT_EQ(AiInpaintLog::rectLabel(1.4, 2.6, 3, 4), QStringLiteral("(1,3) 3×4"));
}

}  // namespace
