/*
 * Lists the small tools in a fixed table and lays their cards out in rows that wrap to the width
 * of the scroll area. The constructor makes one card per table entry, and a click tracks the event
 * before calling the `open` callback with the entry's key. Cards are placed by hand, not by a
 * layout, so `flowCards` must run again whenever the viewport changes width; the event filter sees
 * to that.
 */
#include "photo_tools/page/tools_pane.h"

#include <QEvent>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

#include "photo_tools/page/pt_dialog_parts.h"
#include "service/tracking/app_telemetry.h"

const std::vector<PtToolsPaneEntry>& ptToolsPaneEntries() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid. A key serves both as the event's stem and as the value by which the dialog is chosen,
  // so changing one here affects both.
  static const std::vector<PtToolsPaneEntry> entries{
      {QStringLiteral("jigsaw"), QStringLiteral("拼图排版"), QStringLiteral("将多张照片拼接为长图或者不规则的大图"),
       IconNames::pintu, 40},
      {QStringLiteral("batch_compress"), QStringLiteral("批量压缩"),
       QStringLiteral("批量缩小 JPG/PNG 尺寸与体积，可设目标文件大小"), IconNames::yasuo_tool, 34},
      {QStringLiteral("watermark"), QStringLiteral("批量水印"),
       QStringLiteral("文字或图片水印，九宫格、自定义位置或平铺，批量导出"), IconNames::shuiyin_1, 40},
      {QStringLiteral("image_split"), QStringLiteral("图片分割"),
       QStringLiteral("纵向、横向或宫格切分，平均或按固定像素宽导出多张 JPG"), IconNames::zuoyoufanzhuan_huaban_1, 40},
      {QStringLiteral("raw_embedded_jpg"), QStringLiteral("快速Raw转JPG"),
       QStringLiteral("快速从 Raw 文件中提取内嵌的 JPG 预览图"), IconNames::xuantupian, 40},
      {QStringLiteral("image_to_pdf"), QStringLiteral("图片转PDF"),
       QStringLiteral("多页合并或逐张导出，支持 A4/A3、边距与横纵向"), IconNames::xuanwenjianjia, 40},
      {QStringLiteral("exif_viewer"), QStringLiteral("查看EXIF"),
       QStringLiteral("选择一张图片，查看 EXIF 标签与可打印值，支持复制"), IconNames::sousuofangda, 40},
  };
  return entries;
}

ToolsPane::ToolsPane(AppTelemetry& telemetry, std::function<void(const QString& key, QWidget* context)> open,
                     QWidget* parent)
    : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(28, 24, 28, 0);
  column->setSpacing(18);
  _header = new QWidget(this);
  QVBoxLayout* heading = ptBareColumn(_header, 6);
  auto* title = new QLabel(QStringLiteral("其他工具"), _header);
  title->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: 700;"));
  heading->addWidget(title);
  heading->addWidget(ptSecondaryLabel(QStringLiteral("实用小工具，帮你更高效处理图片"), _header, 12));
  column->addWidget(_header);
  _scroll = new QScrollArea(this);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _flow = new QWidget(_scroll);
  _scroll->setWidget(_flow);
  // The viewport is watched, not the pane, because its width also shrinks when the vertical scroll
  // bar appears.
  _scroll->viewport()->installEventFilter(this);
  column->addWidget(_scroll, 1);
  for (const PtToolsPaneEntry& entry : ptToolsPaneEntries()) {
    const QString key = entry.key;
    // The callback keeps a reference to `telemetry`, which must outlive the cards, and its own
    // copies of `open` and `key`. The event is recorded even when `open` is empty.
    auto onTap = [this, &telemetry, open, key] {
      telemetry.track(key + QStringLiteral("_enter"), key);
      if (open) open(key, this);
    };
    _cards.push_back(new PtToolEntryCard({entry.icon, entry.title, entry.description, onTap, entry.iconSize}, _flow));
  }
  flowCards();
}

void ToolsPane::flowCards() {
  const QSize card = PtToolEntryCard::kSize;
  const int width = std::max(card.width(), _scroll->viewport()->width());
  // n cards need n - 1 gaps, so one gap is added to the width before dividing. If a card were 300
  // wide, a width of 940 would give 960 / 320 = 3 per row, and 939 would give 2.
  const int perRow = std::max(1, (width + kGap) / (card.width() + kGap));
  for (size_t index = 0; index < _cards.size(); ++index) {
    const int row = int(index) / perRow;
    const int place = int(index) % perRow;
    _cards[index]->move(place * (card.width() + kGap), row * (card.height() + kGap));
  }
  // Rounds up: 7 cards at 3 per row give (7 + 2) / 3 = 3 rows. The last gap in the height below
  // leaves space under the bottom row, and with no cards the height comes to 0.
  const int rows = (int(_cards.size()) + perRow - 1) / perRow;
  _flow->setMinimumHeight(rows * card.height() + (rows - 1) * kGap + kGap);
}

bool ToolsPane::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) flowCards();
  // The event is only observed; passing it on lets the viewport handle its own resize.
  return QWidget::eventFilter(watched, event);
}
