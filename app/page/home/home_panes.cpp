/*
 * Holds the fixed tables behind the rail and the pane labels. Rail order and pane index are
 * independent: the rail shows pane 6 last, after the tools, while the index alone picks the label.
 */
#include "page/home/home_panes.h"

#include <array>

namespace {
// The position is the pane index, so inserting or reordering labels renames panes.
constexpr std::array<const char16_t*, 9> kPaneLabels{
    u"选片交付", u"人脸分片", u"合影名单", u"最佳合照", u"人像初修", u"AI挑图", u"其他工具", u"穿帮修复", u"人像抠图",
};

// The tool field is a filler here; the rail reads it for tool entries only.
constexpr RailEntry pane(int index, IconNames unselected, IconNames selected, bool hot = false) {
  return {RailEntryKind::Pane, index, HomeTool::FaceRestoration, kPaneLabels[static_cast<size_t>(index)],
          unselected, selected, hot};
}
constexpr RailEntry tool(HomeTool which, const char16_t* label, IconNames unselected, IconNames selected) {
  return {RailEntryKind::Tool, -1, which, label, unselected, selected, false};
}
// The label is null, so the kind must be checked before the label is used, as the rail does.
constexpr RailEntry kDivider{RailEntryKind::Divider, -1, HomeTool::FaceRestoration, nullptr, std::nullopt, std::nullopt, false};

using enum IconNames;
const std::array<RailEntry, 15> kRail{
    pane(0, kuaisuxuanpian, kuaisuxuanpian_2),
    kDivider,
    pane(1, renlianfenpian, a_renlianfenpian_2),
    pane(2, heyingmingdan, heyingmingdan_2),
    pane(3, hezhaohuanlian, hezhaohuanlian_2, true),
    kDivider,
    pane(4, renxiangcuxiu, a_renxiangcuxiu_2),
    pane(5, zhinengshanxuan, a_zhinengshanxuan_2),
    pane(7, chuanbangxiufu, chuanbangxiufu_2),
    pane(8, renxiangkoutu, renxiangkoutu_2),
    kDivider,
    tool(HomeTool::FaceRestoration, u"人脸超清", renlianchaoqing, renlianchaoqing_2),
    tool(HomeTool::SuperResolution, u"图像超分", tuxiangchaofen, a_tuxiangchaofen_2),
    kDivider,
    // The other tools pane has a symbol rather than icons.
    RailEntry{RailEntryKind::Pane, 6, HomeTool::FaceRestoration, kPaneLabels[6], std::nullopt, std::nullopt, false},
};
}  // namespace

QString homePaneLabel(int index) {
  // Indexes such as -1 or 9 give an empty string.
  if (index < 0 || index >= static_cast<int>(kPaneLabels.size())) return {};
  return QString::fromUtf16(kPaneLabels[static_cast<size_t>(index)]);
}

// The span points into a static table, so callers may keep it.
std::span<const RailEntry> homeRailEntries() { return kRail; }
