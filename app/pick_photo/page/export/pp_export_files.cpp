/*
 * Turns photo data into the bytes of a text list or a one-sheet workbook, and writes bytes to
 * disk. The two workbook functions differ in their headers and in the function that makes a
 * photo's cells; workbookOf does the rest. Failures travel up as a message in std::expected, so a
 * caller gets either complete bytes or a reason.
 */
#include "pick_photo/page/export/pp_export_files.h"

#include <QSaveFile>

#include <functional>

#include "pick_photo/data/local_photo.h"
#include "utils/xlsx_writer.h"

namespace {

using RowCells = std::function<QStringList(const LocalPhoto&)>;

// Headers go to row 0 and the photos to the rows from 1 on in the order given, so two photos fill
// rows 0 to 2. The cells function must return its values in the order of the headers, since
// nothing matches them up by name. The first failed step ends the work and no bytes are returned.
std::expected<QByteArray, QString> workbookOf(const QStringList& headers, const std::vector<LocalPhoto>& photos,
                                              const RowCells& cells) {
  auto made = XlsxWriterWorkbook::create();
  if (!made) return std::unexpected(made.error());
  XlsxWriterWorkbook workbook = std::move(*made);
  // With no name given the library picks its default sheet name.
  lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), nullptr);
  if (sheet == nullptr) return std::unexpected(QStringLiteral("无法新建工作表"));
  const auto write = [sheet](lxw_row_t row, const QStringList& values) -> std::expected<void, QString> {
    for (qsizetype column = 0; column < values.size(); ++column) {
      // Named so that the UTF-8 bytes live through the call that reads them. An empty value
      // without a format writes no cell and counts as success.
      const QByteArray text = values[column].toUtf8();
      auto step = checkXlsxStep(
          worksheet_write_string(sheet, row, static_cast<lxw_col_t>(column), text.constData(), nullptr), "写入单元格");
      if (!step) return step;
    }
    return {};
  };
  if (auto step = write(0, headers); !step) return std::unexpected(step.error());
  lxw_row_t row = 1;
  for (const LocalPhoto& photo : photos) {
    if (auto step = write(row++, cells(photo)); !step) return std::unexpected(step.error());
  }
  return workbook.saveToBytes();
}

}  // namespace

// An empty list gives empty bytes, so the file is still written, with nothing in it.
QByteArray ppNamesText(const QStringList& names) { return names.join(QStringLiteral(",\n")).toUtf8(); }

QString ppStarsText(std::int64_t stars) { return stars > 0 ? QString(QChar(0x2605)).repeated(stars) : QString(); }

QString ppFlagText(std::int64_t flag) {
  if (flag == 1) return QString(QChar(0x2713));
  if (flag == 2) return QString(QChar(0x2717));
  return {};
}

// Missing tags or remarks become empty text, which keeps the later columns in place.
std::expected<QByteArray, QString> ppSelectionWorkbook(const std::vector<LocalPhoto>& photos) {
  return workbookOf({QStringLiteral("文件名"), QStringLiteral("标记"), QStringLiteral("备注")}, photos,
                    [](const LocalPhoto& photo) {
                      return QStringList{photo.fileName, photo.tags.value_or(QString()), photo.remark.value_or(QString())};
                    });
}

std::expected<QByteArray, QString> ppStarWorkbook(const std::vector<LocalPhoto>& photos) {
  return workbookOf({QStringLiteral("文件名"), QStringLiteral("星标"), QStringLiteral("旗标"), QStringLiteral("标记"),
                     QStringLiteral("备注")},
                    photos, [](const LocalPhoto& photo) {
                      return QStringList{photo.fileName, ppStarsText(photo.stars), ppFlagText(photo.flag),
                                         photo.tags.value_or(QString()), photo.remark.value_or(QString())};
                    });
}

// QSaveFile writes to a temporary file and puts it in place on commit. A return before that
// discards the temporary file and leaves a file already at the path as it was.
std::expected<void, QString> ppWriteExportFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return std::unexpected(file.errorString());
  // Fewer bytes taken than given, or -1, counts as a failure.
  if (file.write(bytes) != bytes.size()) return std::unexpected(file.errorString());
  if (!file.commit()) return std::unexpected(file.errorString());
  return {};
}
