/*
 * Writes the workbook with libxlsxwriter through one state object that holds the workbook and the
 * pointers into it. The calls run from `create` through the person rows, pictures and layout to
 * `toBytes`, which closes the object for writing. Each writing step first asks the state for the
 * open sheet, so a late call gets an error text instead of touching freed memory. The header takes
 * row index 0, so a person's number k, counted from 1, is also its zero-based row index.
 */
#include "face_cluster/page/component/fc_assist_naming_sheet.h"

#include <optional>

#include "utils/xlsx_writer.h"

namespace {

// Columns count from 0: the ids take 0 and 1 (A and B), the avatar 2 (C) and the name 3 (D).
constexpr lxw_col_t kAvatarColumn = 2;
constexpr lxw_col_t kNameColumn = 3;
constexpr lxw_col_t kColumnCount = 4;

using Step = std::expected<void, QString>;

// The horizontal and the vertical alignment are separate settings, so the second call adds to the
// first. The workbook owns the format and frees it.
lxw_format* centredFormat(lxw_workbook* workbook) {
  lxw_format* format = workbook_add_format(workbook);
  format_set_align(format, LXW_ALIGN_CENTER);
  format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
  return format;
}

// The calls in the list have all run, in the order written, before this loop looks at their
// results. A failure therefore does not stop the calls after it; it only decides which error is
// reported.
Step firstFailure(std::initializer_list<lxw_error> errors, const char* step) {
  for (const lxw_error error : errors) {
    if (auto checked = checkXlsxStep(error, step); !checked) return checked;
  }
  return {};
}

}  // namespace

// The sheet and both formats belong to the workbook and die with it. `sheet` also serves as the
// mark that writing is still allowed.
struct FcAssistNamingSheet::State {
  std::optional<XlsxWriterWorkbook> workbook;
  lxw_worksheet* sheet = nullptr;
  lxw_format* header = nullptr;
  lxw_format* cell = nullptr;

  // Fails once the bytes have been taken.
  std::expected<lxw_worksheet*, QString> openSheet() const {
    if (!workbook || sheet == nullptr) return std::unexpected(QStringLiteral("表格已保存，不能再写入"));
    return sheet;
  }
};

FcAssistNamingSheet::FcAssistNamingSheet(std::unique_ptr<State> state) : _state(std::move(state)) {}
// The moves and the destructor are defined here because `State` is complete only in this file, and
// `unique_ptr` needs the full type to delete it. A moved-from object has no state, so its writing
// methods must not be called.
FcAssistNamingSheet::FcAssistNamingSheet(FcAssistNamingSheet&&) noexcept = default;
FcAssistNamingSheet& FcAssistNamingSheet::operator=(FcAssistNamingSheet&&) noexcept = default;
FcAssistNamingSheet::~FcAssistNamingSheet() = default;

std::expected<FcAssistNamingSheet, QString> FcAssistNamingSheet::create() {
  auto workbook = XlsxWriterWorkbook::create();
  if (!workbook) return std::unexpected(workbook.error());
  auto state = std::make_unique<State>();
  state->workbook.emplace(std::move(*workbook));
  lxw_workbook* book = state->workbook->get();
  state->sheet = workbook_add_worksheet(book, "Sheet1");
  if (state->sheet == nullptr) return std::unexpected(QStringLiteral("无法创建工作表"));
  state->header = centredFormat(book);
  format_set_bold(state->header);
  format_set_bg_color(state->header, 0xE0E0E0);
  state->cell = centredFormat(book);

  // The order must match the column constants, with the avatar title at index 2 and the name title
  // at index 3. The import finds its columns by the id and name titles, so a changed text has to
  // change there too.
  const char* titles[kColumnCount] = {"项目ID", "人物ID", "头像", "姓名"};
  for (lxw_col_t column = 0; column < kColumnCount; ++column) {
    if (auto step = checkXlsxStep(worksheet_write_string(state->sheet, 0, column, titles[column], state->header),
                                  "写入表头");
        !step) {
      return std::unexpected(step.error());
    }
  }
  return FcAssistNamingSheet(std::move(state));
}

std::expected<void, QString> FcAssistNamingSheet::writePerson(int k, std::int64_t projectId, std::int64_t personId) {
  auto sheet = _state->openSheet();
  if (!sheet) return std::unexpected(sheet.error());
  // Person 1 goes to index 1, the second worksheet row; a k of 0 would overwrite the header.
  const auto row = static_cast<lxw_row_t>(k);
  // Ids are written as text because a spreadsheet number is a double and would round long ids.
  const QByteArray project = QByteArray::number(projectId);
  const QByteArray person = QByteArray::number(personId);
  // The avatar and name cells hold no text but still get the format, so a name typed in later
  // appears centred.
  return firstFailure({worksheet_write_string(*sheet, row, 0, project.constData(), _state->cell),
                       worksheet_write_string(*sheet, row, 1, person.constData(), _state->cell),
                       worksheet_write_blank(*sheet, row, kAvatarColumn, _state->cell),
                       worksheet_write_string(*sheet, row, kNameColumn, "", _state->cell)},
                      "写入表格行");
}

std::expected<void, QString> FcAssistNamingSheet::insertAvatar(int k, const QByteArray& picture) {
  auto sheet = _state->openSheet();
  if (!sheet) return std::unexpected(sheet.error());
  // Asks for the size that `finishLayout` gives the avatar column and the person rows, so picture
  // and cell match.
  auto options = xlsxPictureSizedInPixels(picture, kAvatarPixels, kAvatarPixels);
  if (!options) return std::unexpected(options.error());
  return checkXlsxStep(worksheet_insert_image_buffer_opt(*sheet, static_cast<lxw_row_t>(k), kAvatarColumn,
                                                         reinterpret_cast<const unsigned char*>(picture.constData()),
                                                         static_cast<size_t>(picture.size()), &*options),
                       "插入头像");
}

std::expected<void, QString> FcAssistNamingSheet::finishLayout(int personCount) {
  auto sheet = _state->openSheet();
  if (!sheet) return std::unexpected(sheet.error());
  lxw_row_col_options hidden{};
  hidden.hidden = 1;
  const lxw_col_t avatar = kAvatarColumn;
  // The column calls take a first and a last column, so the same number twice means just that one.
  // The avatar width is in pixels, while the name width is in characters.
  if (auto step = firstFailure({worksheet_set_column_pixels(*sheet, avatar, avatar, kAvatarPixels, nullptr),
                                worksheet_set_column(*sheet, kNameColumn, kNameColumn, kNameColumnChars, nullptr),
                                worksheet_set_column_opt(*sheet, 0, 0, LXW_DEF_COL_WIDTH, nullptr, &hidden),
                                worksheet_set_column_opt(*sheet, 1, 1, LXW_DEF_COL_WIDTH, nullptr, &hidden),
                                worksheet_set_row_pixels(*sheet, 0, kHeaderPixels, nullptr)},
                               "设置列宽");
      !step) {
    return step;
  }
  // Starts at 1 because row 0 has its own header height; with a count of 0 only the header is
  // sized.
  for (int k = 1; k <= personCount; ++k) {
    if (auto step = checkXlsxStep(worksheet_set_row_pixels(*sheet, static_cast<lxw_row_t>(k), kAvatarPixels, nullptr),
                                  "设置行高");
        !step) {
      return step;
    }
  }
  return {};
}

std::expected<QByteArray, QString> FcAssistNamingSheet::toBytes() {
  auto sheet = _state->openSheet();
  if (!sheet) return std::unexpected(sheet.error());
  // Cleared before saving, so a failed save closes the sheet as well and a second `toBytes`
  // returns the error text.
  _state->sheet = nullptr;
  auto bytes = _state->workbook->saveToBytes();
  // The workbook may go only after the bytes are out; the format pointers in the state are invalid
  // from here on.
  _state->workbook.reset();
  return bytes;
}
