// The person-name model that set-up fits, with the tokenizer it writes beside it, loaded and run through the
// bridge as the naming of persons runs it: on the texts the real text recognition reads off a badge and a sign,
// and on a table of short texts with and without names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "models/registry/loaded_models.h"
#include "models/registry/model_lifecycle.h"
#include "support/bridge_call.h"
#include "text_recognition/real_ocr_fixture.h"
#include "vexilo_test_paths.h"

namespace engine::testing {
namespace {

using Names = std::vector<std::optional<std::string>>;
using Texts = std::vector<std::string>;

constexpr const char* kNerRelative = "chinese_ner/model_quantized.onnx";

class PublicNerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingPort::instance().install();
    remove_loaded_model("chinese_ner");
    const std::string model = vexilo::test_path("VEXILO_SOURCE_DIR") + "/.deps/public_models/" + kNerRelative;
    ASSERT_TRUE(std::filesystem::exists(model))
        << "no " << model << ": scripts/setup.sh fits it in its public model pack step (fit_public_model_pack)";
    const Bytes loaded = call(bridge::FunctionId::load_chinese_ner, model, std::string(kNerRelative));
    ASSERT_EQ(loaded, Bytes{0}) << text_of(loaded);
  }
  void TearDown() override { remove_loaded_model("chinese_ner"); }

  static Names names_of(const Texts& texts) {
    return result_of<Names>(call(bridge::FunctionId::chinese_ner_extract_person_names, texts));
  }
};

TEST_F(PublicNerTest, BadgesNameTheirPersonFromTheTextsRead) {
  if (const auto missing = real_ocr_missing()) GTEST_SKIP() << *missing;
  release_text_recognition();
  const Bytes loaded = load_real_ocr();
  ASSERT_EQ(loaded, Bytes{0}) << text_of(loaded);
  const TempFolder folder;
  for (const BadgePhoto& photo : badge_photos()) {
    const Bytes reply = call(bridge::FunctionId::ocr_detect, write_badge_photo(folder, photo), false);
    ASSERT_EQ(reply.at(0), 0) << photo.name << ": " << text_of(reply);
    const Texts read = result_of<Texts>(reply);
    const Names names = names_of(read);
    ASSERT_EQ(names.size(), read.size());
    // The person's line gives the name; the badge's title, the department and the greeting give none.
    for (size_t i = 0; i < read.size(); ++i) {
      const bool persons_line = read[i].find(photo.person) != std::string::npos;
      EXPECT_EQ(names[i], persons_line ? std::optional(photo.person) : std::nullopt) << photo.name << ": " << read[i];
    }
    EXPECT_EQ(std::ranges::count(names, std::optional(photo.person)), 1) << photo.name;
  }
  release_text_recognition();
}

struct NameCase {
  const char* text;
  std::vector<std::string> persons;  // any of them is right; none: the text names no one
};

// Names alone, after a label, before and after titles, in pairs; school, company and place names; slogans and
// greetings that begin with a surname's character; a surname with a title but no given name.
const std::vector<NameCase> kTexts{
    {"张伟", {"张伟"}},
    {"主讲人：李娜", {"李娜"}},
    {"王小明同学", {"王小明"}},
    {"陈静老师", {"陈静"}},
    {"刘德华先生", {"刘德华"}},
    {"赵敏女士", {"赵敏"}},
    {"校长 孙建国", {"孙建国"}},
    {"欧阳娜娜", {"欧阳娜娜"}},
    {"新郎 周杰 新娘 林芳", {"周杰", "林芳"}},
    {"何炅主持", {"何炅"}},
    {"获奖者：吴磊", {"吴磊"}},
    {"设计师 徐静蕾", {"徐静蕾"}},
    {"摄影：马丁", {"马丁"}},
    {"第一名 罗志祥", {"罗志祥"}},
    {"董明珠", {"董明珠"}},
    {"马云演讲", {"马云"}},
    {"班主任 邓超", {"邓超"}},
    {"感谢冯小刚导演", {"冯小刚"}},
    {"司马光砸缸", {"司马光"}},
    {"韩梅梅和李雷", {"韩梅梅", "李雷"}},
    {"钟南山院士", {"钟南山"}},
    {"主持人 白岩松", {"白岩松"}},
    {"田亮 叶一茜", {"田亮", "叶一茜"}},
    {"工作证", {}},
    {"技术部", {}},
    {"欢迎光临", {}},
    {"黄冈中学", {}},
    {"华为技术有限公司", {}},
    {"北京大学附属中学", {}},
    {"安全第一", {}},
    {"高兴见到你", {}},
    {"周末愉快", {}},
    {"毕业典礼", {}},
    {"王老师", {}},
    {"团结奋进 再创辉煌", {}},
    {"江南春酒店", {}},
    {"张家界国家森林公园", {}},
    {"新东方烹饪学校", {}},
    {"天天向上", {}},
    {"石家庄市第一中学", {}},
};

struct Score {
  double precision = 0;
  double recall = 0;
  std::string misses;  // "text → what was found;" for every text not named right
};

Score score_of(const std::vector<NameCase>& cases, const Names& names) {
  size_t right = 0, wrong = 0, missed = 0;
  Score score;
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& persons = cases[i].persons;
    const bool is_right = names[i] && std::ranges::find(persons, *names[i]) != persons.end();
    right += is_right ? 1 : 0;
    wrong += names[i] && !is_right ? 1 : 0;
    missed += !persons.empty() && !is_right ? 1 : 0;
    if (!is_right && (!persons.empty() || names[i])) {
      score.misses += fmt::format(" {} → {};", cases[i].text, names[i].value_or("none"));
    }
  }
  score.precision = static_cast<double>(right) / static_cast<double>(std::max<size_t>(right + wrong, 1));
  score.recall = static_cast<double>(right) / static_cast<double>(std::max<size_t>(right + missed, 1));
  return score;
}

TEST_F(PublicNerTest, PersonNamesInShortTextsAreFoundWithPrecisionAndRecall) {
  Texts texts;
  for (const NameCase& c : kTexts) texts.emplace_back(c.text);
  const Names names = names_of(texts);
  ASSERT_EQ(names.size(), kTexts.size());
  const Score score = score_of(kTexts, names);
  EXPECT_GE(score.precision, 0.8) << score.misses;
  EXPECT_GE(score.recall, 0.8) << score.misses;
}

// Roster lines written apart from the model (data/held_out_rosters.json), before its lists were read: labels,
// roles, titles, rare and compound surnames, and lines naming no one. The README's figures are these.
TEST_F(PublicNerTest, HeldOutRosterLinesAreNamedWithTheReadmesPrecisionAndRecall) {
  std::ifstream file(vexilo::test_path("VEXILO_SOURCE_DIR") + "/engine/tests/person_names/data/held_out_rosters.json");
  const nlohmann::json rows = nlohmann::json::parse(file, nullptr, false);
  ASSERT_TRUE(rows.is_array());
  std::vector<std::string> owned;
  for (const auto& row : rows) owned.push_back(row.at("text").get<std::string>());
  std::vector<NameCase> cases;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& name = rows[i].at("name");
    cases.push_back({owned[i].c_str(), name.is_null() ? std::vector<std::string>{} : std::vector{name.get<std::string>()}});
  }
  const Names names = names_of(owned);
  ASSERT_EQ(names.size(), cases.size());
  const Score score = score_of(cases, names);
  // The README's precision 0.81 and recall 0.79, as rounded to two places.
  EXPECT_GE(score.precision, 0.805) << score.misses;
  EXPECT_GE(score.recall, 0.785) << score.misses;
}

}  // namespace
}  // namespace engine::testing
