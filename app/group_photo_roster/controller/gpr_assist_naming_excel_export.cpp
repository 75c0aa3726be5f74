/*
 * Builds the assist-naming workbook in memory and hands back its bytes. The formats are made
 * first, then the header, one row per payload entry, and last the column widths and the sheet
 * protection. Each step returns an expected, and the first failure ends the build with its
 * message, so a half-written workbook is never returned. The workbook object owns the sheet and
 * the formats, and the helpers just borrow them.
 */
#include "group_photo_roster/controller/gpr_assist_naming_excel_export.h"

#include "utils/xlsx_writer.h"

namespace {

// Serves as picture size, row height and column width alike, so an avatar fills its square cell;
// change one use and the picture no longer fits.
constexpr int kAvatarPixels = 147;
constexpr int kHeaderPixels = 30;
constexpr lxw_col_t kAvatarColumn = 2;
constexpr lxw_col_t kNameColumn = 3;

struct SheetFormats {
  lxw_format* header;
  lxw_format* nameHeader;  // the header of the only editable column
  lxw_format* cell;
  lxw_format* nameCell;
};

// The workbook owns the format: callers must not free it, nor use it once the workbook is gone.
// Horizontal and vertical alignment are separate properties, so the second call does not undo the
// first.
lxw_format* centred(lxw_workbook* workbook) {
  lxw_format* format = workbook_add_format(workbook);
  format_set_align(format, LXW_ALIGN_CENTER);
  format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
  return format;
}

lxw_format* headerFormat(lxw_workbook* workbook) {
  lxw_format* format = centred(workbook);
  format_set_bold(format);
  format_set_bg_color(format, 0xE0E0E0);
  return format;
}

lxw_format* cellFormat(lxw_workbook* workbook) {
  lxw_format* format = centred(workbook);
  format_set_font_name(format, "Microsoft YaHei");
  format_set_font_size(format, 11);
  return format;
}

SheetFormats sheetFormats(lxw_workbook* workbook) {
  SheetFormats formats{headerFormat(workbook), headerFormat(workbook), cellFormat(workbook), cellFormat(workbook)};
  // Cells are locked by default, and the flag takes effect once the sheet is protected. Name cells
  // therefore need formats of their own; sharing the plain ones would unlock the other columns
  // too.
  format_set_unlocked(formats.nameHeader);
  format_set_unlocked(formats.nameCell);
  return formats;
}

using Step = std::expected<void, QString>;

Step writeHeader(lxw_worksheet* sheet, const SheetFormats& formats) {
  const char* titles[] = {"项目ID", "座次", "头像", "姓名"};
  for (lxw_col_t column = 0; column < 4; ++column) {
    lxw_format* format = column == kNameColumn ? formats.nameHeader : formats.header;
    if (auto step = checkXlsxStep(worksheet_write_string(sheet, 0, column, titles[column], format), "写入表头"); !step) {
      return step;
    }
  }
  // Row 0 is the header; the null format leaves the formats of its cells in charge.
  return checkXlsxStep(worksheet_set_row_pixels(sheet, 0, kHeaderPixels, nullptr), "设置表头行高");
}

Step writeAvatar(lxw_worksheet* sheet, lxw_row_t row, const QByteArray& avatar) {
  auto options = xlsxPictureSizedInPixels(avatar, kAvatarPixels, kAvatarPixels);
  // An avatar that cannot be sized fails the whole export, not just its own row.
  if (!options) return std::unexpected(options.error());
  return checkXlsxStep(worksheet_insert_image_buffer_opt(sheet, row, kAvatarColumn,
                                                         reinterpret_cast<const unsigned char*>(avatar.constData()),
                                                         static_cast<size_t>(avatar.size()), &*options),
                       "插入头像");
}

Step writeRow(lxw_worksheet* sheet, lxw_row_t row, const QByteArray& projectId, const GprAssistNamingExcelRow& data,
              const SheetFormats& formats) {
  const QByteArray seat = data.seatLabel.toUtf8();
  const QByteArray name = data.name.toUtf8();
  // All five calls run before any result is looked at, and the loop then reports the first error
  // in this order. An empty name still leaves a formatted blank cell, so it stays unlocked and can
  // be filled in.
  const lxw_error errors[] = {
      worksheet_write_string(sheet, row, 0, projectId.constData(), formats.cell),
      worksheet_write_string(sheet, row, 1, seat.constData(), formats.cell),
      worksheet_write_blank(sheet, row, kAvatarColumn, formats.cell),
      worksheet_write_string(sheet, row, kNameColumn, name.constData(), formats.nameCell),
      worksheet_set_row_pixels(sheet, row, kAvatarPixels, nullptr),
  };
  for (const lxw_error error : errors) {
    if (auto step = checkXlsxStep(error, "写入数据行"); !step) return step;
  }
  // A face without an avatar keeps its full-height row with an empty picture cell.
  if (data.avatar.isEmpty()) return {};
  return writeAvatar(sheet, row, data.avatar);
}

Step setColumnsAndProtection(lxw_worksheet* sheet) {
  // Column A keeps the project id in the file but out of sight.
  lxw_row_col_options hidden{};
  hidden.hidden = 1;
  const lxw_error errors[] = {
      worksheet_set_column_opt(sheet, 0, 0, 12, nullptr, &hidden),
      worksheet_set_column(sheet, 1, 1, 10, nullptr),
      worksheet_set_column_pixels(sheet, kAvatarColumn, kAvatarColumn, kAvatarPixels, nullptr),
      worksheet_set_column(sheet, kNameColumn, kNameColumn, 18, nullptr),
  };
  for (const lxw_error error : errors) {
    if (auto step = checkXlsxStep(error, "设置列宽"); !step) return step;
  }
  // Every exception allowed: the protection only keeps columns A to C (locked cells) from being edited.
  lxw_protection protection{};
  protection.format_cells = protection.format_columns = protection.format_rows = 1;
  protection.insert_columns = protection.insert_rows = protection.insert_hyperlinks = 1;
  protection.delete_columns = protection.delete_rows = 1;
  protection.sort = protection.autofilter = protection.pivot_tables = 1;
  protection.objects = protection.scenarios = 1;
  // The null argument means no password. This call is what makes the locked and unlocked formats
  // count.
  worksheet_protect(sheet, nullptr, &protection);
  return {};
}

}  // namespace

std::expected<QByteArray, QString> buildGprAssistNamingExcelBytes(const GprAssistNamingExcelPayload& payload) {
  auto workbook = XlsxWriterWorkbook::create();
  if (!workbook) return std::unexpected(workbook.error());
  lxw_worksheet* sheet = workbook_add_worksheet(workbook->get(), "协助命名");
  if (!sheet) return std::unexpected(QStringLiteral("无法创建工作表"));
  const SheetFormats formats = sheetFormats(workbook->get());
  if (auto step = writeHeader(sheet, formats); !step) return std::unexpected(step.error());
  const QByteArray projectId = payload.projectId.toUtf8();
  for (qsizetype k = 0; k < payload.rows.size(); ++k) {
    // Row 0 holds the header, so entry 0 goes to row 1, which Excel shows as row 2.
    const auto row = static_cast<lxw_row_t>(k + 1);
    if (auto step = writeRow(sheet, row, projectId, payload.rows[k], formats); !step) {
      return std::unexpected(step.error());
    }
  }
  if (auto step = setColumnsAndProtection(sheet); !step) return std::unexpected(step.error());
  // Saving comes last, because the bytes must include the widths and the protection.
  return workbook->saveToBytes();
}
