#include "face_cluster/batch_job/pipeline_timing_report.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "runtime/logging.h"

namespace engine {
namespace {

constexpr std::string_view kPipelineTimingLogModule = "vexilo_ai_native::face_cluster::pipeline_timing";
constexpr size_t kLabelWidth = 10;
constexpr double kMicrosPerSecond = 1'000'000.0;

struct StageText {
  std::string_view label;
  std::string_view description;
};

constexpr std::array<StageText, kPipelineStageCount> kStageTexts{{
    {"解码加载", "磁盘+解码"},
    {"感知哈希", "连拍判断"},
    {"显著性检测", "ONNX"},
    {"Rgb8准备", "解码后转 Rgb8"},
    {"人脸检测", "ONNX SCRFD（含大图滑窗）"},
    {"裁剪/质检", "对齐+quality ONNX"},
    {"提特征", "ONNX 串行 consumer"},
    {"通道等待", "consumer 等 producer"},
}};

struct StageRow {
  size_t stage;
  uint64_t micros;
};

// fmt pads by display width; the report pads by code points, so pad by hand.
std::string pad_label(std::string_view label) {
  const size_t chars = static_cast<size_t>(
      std::count_if(label.begin(), label.end(), [](char byte) { return (static_cast<uint8_t>(byte) & 0xC0) != 0x80; }));
  std::string padded(label);
  if (chars < kLabelWidth) padded.append(kLabelWidth - chars, ' ');
  return padded;
}

std::vector<StageRow> sorted_rows(const PipelineTiming& timing) {
  std::vector<StageRow> rows;
  for (size_t stage = 0; stage < kPipelineStageCount; ++stage) {
    const uint64_t micros = timing.micros(static_cast<PipelineStage>(stage));
    if (micros != 0) rows.push_back({stage, micros});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const StageRow& a, const StageRow& b) { return a.micros > b.micros; });
  return rows;
}

double seconds_of(std::chrono::nanoseconds span) { return std::chrono::duration<double>(span).count(); }

}  // namespace

std::vector<std::string> detection_stage_report_lines(const DetectionStageFigures& figures,
                                                      const PipelineTiming& timing) {
  const uint64_t decoded = timing.count(PipelineCount::images_decoded);
  const uint64_t sliding = timing.count(PipelineCount::images_sliding_window);
  const uint64_t embedded = timing.count(PipelineCount::faces_embedded);
  std::vector<std::string> lines;
  lines.push_back(fmt::format("[fc_perf] {} 检测阶段 | 墙钟={:.2f}s | 图片={} 成功={} 失败={} 人脸={} | {}模式 pool={}",
                              figures.label, figures.wall_seconds, figures.images, decoded,
                              timing.count(PipelineCount::images_failed), figures.faces, figures.mode,
                              figures.pool_size));
  uint64_t thread_micros = 0;
  for (size_t stage = 0; stage < kPipelineStageCount; ++stage) {
    thread_micros += timing.micros(static_cast<PipelineStage>(stage));
  }
  const double thread_total = static_cast<double>(std::max<uint64_t>(thread_micros, 1));
  const std::vector<StageRow> rows = sorted_rows(timing);
  for (const StageRow& row : rows) {
    const StageText& text = kStageTexts[row.stage];
    lines.push_back(fmt::format("[fc_perf]   {} {:>8.2f}s  累计{:>5.1f}%  ({})", pad_label(text.label),
                                static_cast<double>(row.micros) / kMicrosPerSecond,
                                static_cast<double>(row.micros) / thread_total * 100.0, text.description));
  }
  if (sliding != 0) {
    lines.push_back(fmt::format("[fc_perf]   大图滑窗 {} 张（耗时计入上方「人脸检测」「裁剪/质检」）", sliding));
  }
  if (embedded != 0) {
    const double embed_seconds = static_cast<double>(timing.micros(PipelineStage::embedding)) / kMicrosPerSecond;
    lines.push_back(fmt::format("[fc_perf]   提特征 {} 张脸, 均 {:.1f}ms/脸", embedded,
                                embed_seconds / static_cast<double>(embedded) * 1000.0));
  }
  if (decoded != 0) {
    const double decode_seconds = static_cast<double>(timing.micros(PipelineStage::decode)) / kMicrosPerSecond;
    lines.push_back(
        fmt::format("[fc_perf]   解码均 {:.0f}ms/张", decode_seconds / static_cast<double>(decoded) * 1000.0));
  }
  if (!rows.empty()) {
    const double thread_seconds = thread_total / kMicrosPerSecond;
    const double parallelism = figures.wall_seconds > 0 ? thread_seconds / figures.wall_seconds : 0.0;
    lines.push_back(fmt::format(
        "[fc_perf]   瓶颈提示: 「{}」累计最高 ({:.1f}%)；累计线程时间 {:.2f}s vs 墙钟 {:.2f}s（并行倍率 {:.1f}x）",
        kStageTexts[rows.front().stage].label, static_cast<double>(rows.front().micros) / thread_total * 100.0,
        thread_seconds, figures.wall_seconds, parallelism));
  }
  lines.emplace_back("[fc_perf]   说明: 累计时间为各线程之和，可大于墙钟；墙钟反映实际等待时长");
  return lines;
}

void log_detection_stage_report(const DetectionStageFigures& figures, const PipelineTiming& timing) {
  if (!log_enabled(LogLevel::info, kPipelineTimingLogModule)) return;
  for (const std::string& line : detection_stage_report_lines(figures, timing)) {
    log_line(LogLevel::info, kPipelineTimingLogModule, line);
  }
}

std::vector<std::string> pipeline_summary_lines(std::chrono::nanoseconds detection, std::chrono::nanoseconds clustering,
                                                std::chrono::nanoseconds total, uint64_t faces, uint64_t clusters) {
  const double detect_s = seconds_of(detection);
  const double cluster_s = seconds_of(clustering);
  const double total_s = std::max(seconds_of(total), 0.001);
  std::vector<std::string> lines;
  lines.push_back(fmt::format("[fc_perf] 全流程 | 检测={:.2f}s({:.0f}%) 聚类={:.2f}s({:.0f}%) 总计={:.2f}s | 人脸={} 人物={}",
                              detect_s, detect_s / total_s * 100.0, cluster_s, cluster_s / total_s * 100.0, total_s,
                              faces, clusters));
  if (cluster_s / total_s > 0.25 && faces > 500) {
    lines.emplace_back("[fc_perf]   聚类占比较高且人脸较多，O(N²) 相似度可能是主瓶颈");
  } else if (detect_s / total_s > 0.75) {
    lines.emplace_back("[fc_perf]   检测阶段占主导，优先看上方检测分解（解码/检测/大图滑窗）");
  }
  return lines;
}

void log_pipeline_summary(std::chrono::nanoseconds detection, std::chrono::nanoseconds clustering,
                          std::chrono::nanoseconds total, uint64_t faces, uint64_t clusters) {
  if (!log_enabled(LogLevel::info, kPipelineTimingLogModule)) return;
  for (const std::string& line : pipeline_summary_lines(detection, clustering, total, faces, clusters)) {
    log_line(LogLevel::info, kPipelineTimingLogModule, line);
  }
}

}  // namespace engine
