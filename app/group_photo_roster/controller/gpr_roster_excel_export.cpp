/*
 * Turns the seated faces of a roster into the bytes of an Excel sheet, and provides the file name
 * and the writing to disk. The faces are first reduced to a table of row, position and name; from
 * its extent the whole grid is labelled and formatted, and only then are the names written over
 * the blank cells. The front row stands at the bottom of the sheet, so labels and names must use
 * the same reversed row formula. Errors while building travel back as std::expected, whereas a
 * failed file write throws.
 */
#include "group_photo_roster/controller/gpr_roster_excel_export.h"

#include <QSaveFile>

#include <algorithm>
#include <stdexcept>
#include <map>

#include "group_photo_roster/service/gpr_seat_order.h"
#include "utils/xlsx_writer.h"

namespace {

constexpr char kRosterFont[] = "Microsoft YaHei";
constexpr lxw_color_t kBorder = 0x9BBFB3;
constexpr int kRosterHeaderPixels = 34;
constexpr int kRosterRowPixels = 28;

using Step = std::expected<void, QString>;

// The workbook owns these formats, so they can be used only as long as it exists.
struct RosterFormats {
  lxw_format* header;
  lxw_format* label;
  lxw_format* oddRow;  // worksheet rows 3, 5, …
  lxw_format* evenRow;
};

lxw_format* bordered(lxw_workbook* workbook, lxw_color_t fill, lxw_color_t fontColour, double points, bool bold) {
  lxw_format* format = workbook_add_format(workbook);
  format_set_border(format, LXW_BORDER_THIN);
  format_set_border_color(format, kBorder);
  format_set_bg_color(format, fill);
  format_set_font_color(format, fontColour);
  format_set_font_size(format, points);
  format_set_font_name(format, kRosterFont);
  if (bold) format_set_bold(format);
  format_set_align(format, LXW_ALIGN_CENTER);
  // libxlsxwriter keeps horizontal and vertical alignment apart, so this second call adds to the
  // first instead of replacing it.
  format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
  return format;
}

RosterFormats rosterFormats(lxw_workbook* workbook) {
  return {bordered(workbook, 0x1B5E4D, 0xFFFFFF, 12, true), bordered(workbook, 0xD8EDE6, 0x0D3D32, 11, true),
          bordered(workbook, 0xF2F9F6, 0x1A1A1A, 11, false), bordered(workbook, 0xFFFFFF, 0x1A1A1A, 11, false)};
}

// Seat row and position (from 1) → name, for the seated faces.
struct RosterTable {
  int rows = 0;
  int columns = 0;
  std::map<std::pair<int, int>, QString> names;
};

RosterTable rosterTable(const std::vector<GprGroupFace>& faces) {
  std::vector<GprGroupFace> seated;
  // Unseated faces are left out before the positions are determined, so they neither take a place
  // in a row nor appear in the sheet.
  std::ranges::copy_if(faces, std::back_inserter(seated), [](const GprGroupFace& face) { return face.gridRow.has_value(); });
  RosterTable table;
  for (const GprGroupFace& face : seated) {
    const int row = static_cast<int>(*face.gridRow);
    const int position = gprSlotOrdinalLeftToRight(seated, face.id).value_or(1);
    // The extent is the highest row number, not the number of occupied rows. Faces in rows 1 and 3
    // give 3 rows, and row 2 stays as an empty, formatted line.
    table.rows = std::max(table.rows, row);
    table.columns = std::max(table.columns, position);
    // A seated face without a name still gets an entry, with empty text, so its seat counts
    // towards the width of the table.
    table.names[{row, position}] = face.matchedName.value_or(QString());
  }
  return table;
}

Step writeText(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t column, const QString& text, lxw_format* format) {
  const QByteArray bytes = text.toUtf8();
  return checkXlsxStep(worksheet_write_string(sheet, row, column, bytes.constData(), format), "写入单元格");
}

// "座次" in A1, then borders, fills and fonts of the header row, the label column and the data rows; column
// widths, row heights and the frozen panes.
Step applyGprRosterSheetLook(lxw_worksheet* sheet, const RosterFormats& formats, int rows, int columns) {
  if (auto step = writeText(sheet, 0, 0, QStringLiteral("座次"), formats.header); !step) return step;
  for (int j = 1; j <= columns; ++j) {
    if (auto step = writeText(sheet, 0, static_cast<lxw_col_t>(j), gprChineseOrdinal(j, QStringLiteral("个")),
                              formats.header);
        !step) {
      return step;
    }
  }
  for (int j = 1; j <= rows; ++j) {
    // Row numbers run upwards from the bottom. With 3 rows, row 1 goes to index 3 and row 3 to
    // index 1, right below the header at index 0.
    if (auto step = writeText(sheet, static_cast<lxw_row_t>(rows - j + 1), 0, gprChineseOrdinal(j, QStringLiteral("排")),
                              formats.label);
        !step) {
      return step;
    }
  }
  const lxw_error sizes[] = {
      worksheet_set_column(sheet, 0, 0, 12, nullptr),
      worksheet_set_column(sheet, 1, static_cast<lxw_col_t>(std::max(columns, 1)), 15, nullptr),
      worksheet_set_row_pixels(sheet, 0, kRosterHeaderPixels, nullptr),
  };
  for (const lxw_error error : sizes) {
    if (auto step = checkXlsxStep(error, "设置行高列宽"); !step) return step;
  }
  for (int row = 1; row <= rows; ++row) {
    // Worksheet row row + 1: odd ones take the tinted fill.
    lxw_format* format = (row + 1) % 2 == 1 ? formats.oddRow : formats.evenRow;
    if (auto step = checkXlsxStep(worksheet_set_row_pixels(sheet, static_cast<lxw_row_t>(row), kRosterRowPixels, nullptr),
                                  "设置行高");
        !step) {
      return step;
    }
    for (int column = 1; column <= columns; ++column) {
      // Excel shows borders and fill only for cells that carry a format, so the blanks make empty
      // seats look like the rest of the grid.
      if (auto step = checkXlsxStep(
              worksheet_write_blank(sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), format), "设置格式");
          !step) {
        return step;
      }
    }
  }
  // Keeps the header row and the label column in view while scrolling.
  worksheet_freeze_panes(sheet, 1, 1);
  return {};
}

}  // namespace

std::expected<QByteArray, QString> buildGprRosterExcelBytes(const std::vector<GprGroupFace>& faces) {
  const RosterTable table = rosterTable(faces);
  auto workbook = XlsxWriterWorkbook::create();
  if (!workbook) return std::unexpected(workbook.error());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook->get(), "名单");
  if (!sheet) return std::unexpected(QStringLiteral("无法创建工作表"));
  const RosterFormats formats = rosterFormats(workbook->get());
  // Must come before the names: a later write to a cell replaces the earlier one, so blanks
  // written afterwards would erase them.
  if (auto step = applyGprRosterSheetLook(sheet, formats, table.rows, table.columns); !step) {
    return std::unexpected(step.error());
  }
  // Seat row r stands in worksheet row R − r + 2 (1-based), its position p in column p + 1.
  for (const auto& [seat, name] : table.names) {
    const auto row = static_cast<lxw_row_t>(table.rows - seat.first + 1);
    // Writing the name replaces the cell's format too, so the fill is chosen again by the same
    // rule. With 3 rows, seat row 2 has index 2, which is worksheet row 3, and takes the odd fill.
    lxw_format* format = (row + 1) % 2 == 1 ? formats.oddRow : formats.evenRow;
    if (auto step = writeText(sheet, row, static_cast<lxw_col_t>(seat.second), name, format); !step) {
      return std::unexpected(step.error());
    }
  }
  return workbook->saveToBytes();
}

QString gprExportFileStem(const QString& projectName) {
  QString stem = projectName;
  // Dots are replaced as well, so the extension has to be appended after this step. A project
  // called "A.B: 1" becomes "A_B_ 1"; an empty name stays empty.
  for (const QChar unsafe : QStringLiteral("<>:\"/\\|?*.")) stem.replace(unsafe, u'_');
  return stem;
}

// QSaveFile writes to a temporary file and puts it in place of the target only on commit. If
// opening, writing or committing fails, a file already at the path keeps its old content and the
// caller gets an exception.
void gprWriteFileReplacing(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    throw std::runtime_error(QStringLiteral("无法写入文件：%1（%2）").arg(path, file.errorString()).toStdString());
  }
}
