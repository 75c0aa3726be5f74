// The producer stamp of model files: the contract stand-ins that set-up serves are told apart from other model
// files by the head of the file alone.
#include <gtest/gtest.h>

#include <QFileInfo>

#include "service/ai_model/onnx_producer_name.h"
#include "vexilo_test_paths.h"

namespace model_test {
namespace {

const QString kStampedStandIns = QString::fromStdString(vexilo::test_path("VEXILO_CONTRACT_MODELS_DIR"));
const QString kFetchedModels = QString::fromStdString(vexilo::test_path("VEXILO_PUBLIC_MODELS_DIR"));

// A length-delimited field of a serialised record (lengths under 128).
QByteArray textField(int field, const QByteArray& value) {
  // The key byte is the field number shifted left by three plus wire type 2, so textField(2,
  // "pytorch") gives 0x12, 0x07 and the seven letters. A single length byte works only while its
  // top bit stays clear.
  return QByteArray(1, static_cast<char>(field << 3 | 2)) + QByteArray(1, static_cast<char>(value.size())) + value;
}
// Key 0x08 is field 1 with wire type 0, a varint; the second byte is its value, 8.
const QByteArray kIrVersion8("\x08\x08", 2);

TEST(OnnxProducerNameTest, HeadsGiveTheProducerOnlyWhenItComesBeforeTheGraph) {
  // With the graph (field 7) in front, the result is empty although a name follows it. In the cut
  // name the length byte still says 12 while 9 letters remain. 0x88 has its continuation bit set,
  // so that number lacks a byte. 0x29 is field 5 with wire type 1, whose 8 bytes have to be
  // skipped to reach the name.
  const struct {
    const char* what;
    QByteArray head;
    std::optional<QString> producer;
  } cases[] = {
      {"after the IR version", kIrVersion8 + textField(2, "vexilo_tests") + textField(3, "1.0"), "vexilo_tests"},
      {"first field", textField(2, "pytorch"), "pytorch"},
      {"after a fixed-size field", QByteArray("\x29", 1) + QByteArray(8, '\0') + textField(2, "vexilo_ai"), "vexilo_ai"},
      {"none before the graph", kIrVersion8 + textField(7, "graph") + textField(2, "vexilo_tests"), std::nullopt},
      {"cut inside the name", (kIrVersion8 + textField(2, "vexilo_tests")).chopped(3), std::nullopt},
      {"cut inside a number", QByteArray("\x08\x88", 2), std::nullopt},
      {"field number 0", QByteArray("\x02\x01x", 3), std::nullopt},
      {"empty", QByteArray(), std::nullopt},
      {"a text file", QByteArray("live_portrait/appearance_feature_extractor.onnx"), std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(onnxProducerNameInHead(c.head), c.producer) << c.what;
}

TEST(OnnxProducerNameTest, TheServedStandInsCarryTheStampAndFetchedModelsDoNot) {
  const QStringList standIns{"live_portrait/appearance_feature_extractor.onnx", "live_portrait/landmark.onnx",
                             "lama/lama_fourier_fp32.onnx", "antelopev2/glintr100_fp16.onnx"};
  for (const QString& relative : standIns) {
    EXPECT_TRUE(isContractStandInModelFile(kStampedStandIns + u'/' + relative)) << relative.toStdString();
  }
  const QString fetched = kFetchedModels + QStringLiteral("/u2net/u2net_human_seg_fp16.onnx");
  // Stops the test when the file is absent; the producer check below would otherwise fail with an
  // empty result that hides the cause.
  ASSERT_TRUE(QFileInfo::exists(fetched)) << "set-up fetches the saliency model";
  EXPECT_EQ(onnxProducerNameOfFile(fetched), QStringLiteral("pytorch"));
  EXPECT_FALSE(isContractStandInModelFile(fetched));
  EXPECT_FALSE(isContractStandInModelFile(kStampedStandIns + QStringLiteral("/chinese_ner/tokenizer.json")));
  // A missing file gives no producer instead of an exception.
  EXPECT_EQ(onnxProducerNameOfFile(kStampedStandIns + QStringLiteral("/no_such_model.onnx")), std::nullopt);
}

}  // namespace
}  // namespace model_test
