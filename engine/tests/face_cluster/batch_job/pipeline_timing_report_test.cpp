/*
 * Checks the text of the timing report line by line, with figures and stage times set by hand so
 * that nothing depends on a real clock. The detection report combines the caller's figures with
 * the times and counts collected in a PipelineTiming; the summary works from plain durations and
 * may add one hint line.
 */
#include <gtest/gtest.h>

#include "face_cluster/batch_job/pipeline_timing_report.h"

namespace engine {
namespace {

using std::chrono::milliseconds;

// The wall time, image total and face total are printed from here; the succeeded and failed counts
// come from the PipelineTiming, hence the zeros in the first test beside 10 images.
const DetectionStageFigures kFigures{
    .label = "分片", .wall_seconds = 2.0, .images = 10, .faces = 4, .mode = "CPU", .pool_size = 6};

TEST(PipelineTimingReport, NothingTimedGivesHeadAndNoteOnly) {
  const PipelineTiming timing;
  EXPECT_EQ(detection_stage_report_lines(kFigures, timing),
            (std::vector<std::string>{
                "[fc_perf] 分片 检测阶段 | 墙钟=2.00s | 图片=10 成功=0 失败=0 人脸=4 | CPU模式 pool=6",
                "[fc_perf]   说明: 累计时间为各线程之和，可大于墙钟；墙钟反映实际等待时长"}));
}

// The stage times add up to 4.00 s, the base of the percentages: 2.00 s is 50.0% and 0.50 s is
// 12.5%. Against 2.00 s of wall time that gives 2.0x. The averages are 2000 ms / 4 faces and 500
// ms / 10 images. Decode and hash tie, and decode stays first.
TEST(PipelineTimingReport, RowsSortedByTimeWithTiesInStageOrder) {
  PipelineTiming timing;
  timing.add_micros(PipelineStage::face_detection, 1'000'000);
  timing.add_micros(PipelineStage::decode, 500'000);
  timing.add_micros(PipelineStage::perceptual_hash, 500'000);
  timing.add_micros(PipelineStage::embedding, 2'000'000);
  timing.add_count(PipelineCount::images_decoded, 10);
  timing.add_count(PipelineCount::images_failed, 1);
  timing.add_count(PipelineCount::images_sliding_window, 2);
  timing.add_count(PipelineCount::faces_embedded, 4);
  EXPECT_EQ(detection_stage_report_lines(kFigures, timing),
            (std::vector<std::string>{
                "[fc_perf] 分片 检测阶段 | 墙钟=2.00s | 图片=10 成功=10 失败=1 人脸=4 | CPU模式 pool=6",
                "[fc_perf]   提特征            2.00s  累计 50.0%  (ONNX 串行 consumer)",
                "[fc_perf]   人脸检测           1.00s  累计 25.0%  (ONNX SCRFD（含大图滑窗）)",
                "[fc_perf]   解码加载           0.50s  累计 12.5%  (磁盘+解码)",
                "[fc_perf]   感知哈希           0.50s  累计 12.5%  (连拍判断)",
                "[fc_perf]   大图滑窗 2 张（耗时计入上方「人脸检测」「裁剪/质检」）",
                "[fc_perf]   提特征 4 张脸, 均 500.0ms/脸",
                "[fc_perf]   解码均 50ms/张",
                "[fc_perf]   瓶颈提示: 「提特征」累计最高 (50.0%)；累计线程时间 4.00s vs 墙钟 2.00s（并行倍率 2.0x）",
                "[fc_perf]   说明: 累计时间为各线程之和，可大于墙钟；墙钟反映实际等待时长"}));
}

TEST(PipelineTimingReport, SummaryHints) {
  struct Case {
    int64_t detection_ms;
    int64_t clustering_ms;
    uint64_t faces;
    const char* hint;  // nullptr: none
  };
  // The last two cases sit between the hints: a 30% clustering share with only 400 faces, and 600
  // faces with only a 25% share.
  const Case cases[] = {
      {700, 300, 600, "[fc_perf]   聚类占比较高且人脸较多，O(N²) 相似度可能是主瓶颈"},
      {800, 200, 400, "[fc_perf]   检测阶段占主导，优先看上方检测分解（解码/检测/大图滑窗）"},
      {700, 300, 400, nullptr},
      {750, 250, 600, nullptr},
  };
  for (const Case& c : cases) {
    const auto lines = pipeline_summary_lines(milliseconds(c.detection_ms), milliseconds(c.clustering_ms),
                                              milliseconds(1000), c.faces, 3);
    ASSERT_EQ(lines.size(), c.hint ? 2u : 1u) << c.detection_ms << " " << c.faces;
    if (c.hint) {
      EXPECT_EQ(lines[1], c.hint);
    }
  }
  EXPECT_EQ(pipeline_summary_lines(milliseconds(700), milliseconds(300), milliseconds(1000), 600, 3)[0],
            "[fc_perf] 全流程 | 检测=0.70s(70%) 聚类=0.30s(30%) 总计=1.00s | 人脸=600 人物=3");
  // The expected 10% is 100 µs out of 1 ms; dividing by the 200 µs total would give 50%. Very
  // short runs are thus measured against a larger base than their own total.
  EXPECT_EQ(pipeline_summary_lines(std::chrono::microseconds(100), std::chrono::microseconds(0),
                                   std::chrono::microseconds(200), 1, 1)[0],
            "[fc_perf] 全流程 | 检测=0.00s(10%) 聚类=0.00s(0%) 总计=0.00s | 人脸=1 人物=1");
}

}  // namespace
}  // namespace engine
