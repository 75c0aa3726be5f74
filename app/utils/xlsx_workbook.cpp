/*
 * Turns a package's bytes into sheets of typed cells. The archive is unpacked into a table of
 * parts by name; the workbook part gives the sheets and their order, the relationships give each
 * sheet's path, and the shared strings are loaded before any sheet because cells refer to them by
 * position. A SheetBuilder then fills each sheet, tracking the current row and the slots taken.
 * Errors travel up as text, and the first one ends the read without a partial workbook.
 */
#include "utils/xlsx_workbook.h"

#include <QDir>
#include <QHash>

#include "utils/xlsx_xml.h"

namespace {

// Excel's worksheet grid; its last column, XFD, is number 16,384.
constexpr std::size_t kMaxRows = 1'048'576;
constexpr std::size_t kMaxColumns = 16'384;

using Parts = QHash<QString, QByteArray>;
template <class T>
using Result = std::expected<T, QString>;

// The returned pointer is the caller's own document, which has to outlive every node taken from
// it.
Result<pugi::xml_document*> loadPart(const Parts& parts, const QString& name, pugi::xml_document& document) {
  const auto found = parts.constFind(name);
  if (found == parts.constEnd()) return std::unexpected(QStringLiteral("缺少部件 %1").arg(name));
  if (auto parsed = parseXlsxXml(document, *found, name); !parsed) return std::unexpected(parsed.error());
  return &document;
}

// Relationship id to package path, targets taken relative to the xl folder.
Result<QHash<QString, QString>> workbookRelationships(const Parts& parts, QString* sharedStringsPath) {
  pugi::xml_document document;
  if (auto loaded = loadPart(parts, QStringLiteral("xl/_rels/workbook.xml.rels"), document); !loaded) {
    return std::unexpected(loaded.error());
  }
  QHash<QString, QString> targets;
  forEachXlsxElement(document, [&](const pugi::xml_node& node) {
    if (xlsxLocalName(node) != "Relationship") return true;
    const auto id = xlsxAttribute(node, "Id");
    const auto target = xlsxAttribute(node, "Target");
    if (!id || !target || target->isEmpty()) return false;
    // A leading slash means the package root, so "/xl/styles.xml" becomes "xl/styles.xml".
    // Anything else starts in xl: "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and
    // cleanPath folds "..".
    const QString path = target->startsWith(u'/') ? QDir::cleanPath(target->mid(1))
                                                   : QDir::cleanPath(QStringLiteral("xl/") + *target);
    targets.insert(*id, path);
    // Only the end of the type is compared, because the URI before it differs between the format's
    // transitional and strict variants.
    if (xlsxAttribute(node, "Type").value_or(QString()).endsWith(QStringLiteral("/sharedStrings"))) {
      *sharedStringsPath = path;
    }
    return false;
  });
  return targets;
}

// The text of a string item: its own text runs, phonetic hints left out.
QString stringItemText(const pugi::xml_node& item) {
  QString text;
  forEachXlsxElement(item, [&](const pugi::xml_node& node) {
    const std::string_view name = xlsxLocalName(node);
    if (name == "rPh") return false;
    if (name == "t") text += QString::fromUtf8(node.child_value());
    return true;
  });
  return text;
}

// A workbook without this part is valid and gives an empty list; a cell that still refers to a
// shared string then fails the index check in cellValue.
Result<std::vector<QString>> sharedStrings(const Parts& parts, const QString& path) {
  std::vector<QString> strings;
  if (path.isEmpty() || !parts.contains(path)) return strings;
  pugi::xml_document document;
  if (auto loaded = loadPart(parts, path, document); !loaded) return std::unexpected(loaded.error());
  for (pugi::xml_node item = document.document_element().first_child(); item; item = item.next_sibling()) {
    // An item without text is pushed as well, since skipping it would shift the index of every
    // later string.
    if (item.type() == pugi::node_element && xlsxLocalName(item) == "si") strings.push_back(stringItemText(item));
  }
  return strings;
}

// "B12" -> 1 (0-based column); nothing when the reference has no column letters.
std::optional<std::size_t> referenceColumn(const QString& reference) {
  std::size_t column = 0;
  qsizetype letters = 0;
  for (; letters < reference.size() && reference.at(letters).isLetter(); ++letters) {
    const char16_t letter = reference.at(letters).toUpper().unicode();
    if (letter < u'A' || letter > u'Z') return std::nullopt;
    // Letters are base-26 digits from 1 to 26: "AB7" gives 1, then 1 * 26 + 2 = 28, returned as
    // 27. Testing the limit after each letter keeps a long run of letters from overflowing the
    // sum.
    column = column * 26 + (letter - u'A' + 1);
    if (column > kMaxColumns) return std::nullopt;
  }
  if (letters == 0) return std::nullopt;
  return column - 1;
}

// Fills one sheet from its row elements, which have to come in document order because a row
// without a number takes the place after the previous one. It holds references, so the sheet and
// the strings must outlive it.
class SheetBuilder {
 public:
  SheetBuilder(XlsxSheet& sheet, const std::vector<QString>& strings, std::size_t maxCells)
      : _sheet(sheet), _strings(strings), _maxCells(maxCells) {}

  Result<void> addRow(const pugi::xml_node& row) {
    std::size_t rowIndex = _nextRow;
    if (const auto number = xlsxAttribute(row, "r")) {
      bool ok = false;
      const qulonglong value = number->trimmed().toULongLong(&ok);
      // Row numbers start at 1, so 0 has to be refused before the subtraction, which would
      // otherwise wrap round to a huge index.
      if (!ok || value < 1 || value > kMaxRows) return fail(QStringLiteral("行号无效: %1").arg(*number));
      rowIndex = static_cast<std::size_t>(value - 1);
    }
    _nextRow = rowIndex + 1;
    std::size_t nextColumn = 0;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
      if (cell.type() != pugi::node_element || xlsxLocalName(cell) != "c") continue;
      std::size_t column = nextColumn;
      if (const auto reference = xlsxAttribute(cell, "r")) {
        const auto parsed = referenceColumn(*reference);
        if (!parsed) return fail(QStringLiteral("单元格位置无效: %1").arg(*reference));
        column = *parsed;
      }
      // A cell without a reference goes right after the one before it: following C5 (column 2) it
      // lands in column 3, which is D.
      nextColumn = column + 1;
      auto value = cellValue(cell);
      if (!value) return std::unexpected(value.error());
      // A cell element without a value, such as one that carries only a style, moves the column on
      // but takes no slot.
      if (*value) {
        if (auto placed = place(rowIndex, column, std::move(**value)); !placed) return placed;
      }
    }
    return {};
  }

 private:
  std::unexpected<QString> fail(const QString& message) const {
    return std::unexpected(QStringLiteral("工作表 %1: %2").arg(_sheet.name, message));
  }

  // Two kinds of nothing come back: an error ends the read, while an empty optional means the cell
  // holds no value. A missing type counts as "n", the format's default.
  Result<std::optional<XlsxCell>> cellValue(const pugi::xml_node& cell) const {
    const QString type = xlsxAttribute(cell, "t").value_or(QStringLiteral("n"));
    if (type == QStringLiteral("inlineStr")) {
      const pugi::xml_node inlineString = xlsxChild(cell, "is");
      if (!inlineString) return std::optional<XlsxCell>();
      return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Text, stringItemText(inlineString)});
    }
    const pugi::xml_node valueNode = xlsxChild(cell, "v");
    if (!valueNode) return std::optional<XlsxCell>();
    const QString value = QString::fromUtf8(valueNode.child_value());
    if (type == QStringLiteral("s")) {
      bool ok = false;
      const qulonglong index = value.trimmed().toULongLong(&ok);
      // toULongLong refuses a sign or stray text, and the comparison with the size keeps the
      // lookup below in range.
      if (!ok || index >= _strings.size()) return fail(QStringLiteral("共享字符串索引无效: %1").arg(value));
      return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Text, _strings[index]});
    }
    if (type == QStringLiteral("b")) return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Boolean, value.trimmed()});
    if (type == QStringLiteral("e")) return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Error, value.trimmed()});
    if (type == QStringLiteral("n")) return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Number, value.trimmed()});
    return std::optional<XlsxCell>(XlsxCell{XlsxCellKind::Text, value});  // "str" formula results, "d" dates
  }

  // Grows the sheet just enough for this cell and counts the growth against the limit. In an empty
  // sheet, row 2 and column 3 add 3 rows and 4 columns, 7 slots in all; row 2 and column 1
  // afterwards add none.
  Result<void> place(std::size_t row, std::size_t column, XlsxCell cell) {
    std::vector<XlsxRow>& rows = _sheet.rows;
    const std::size_t rowGrowth = row >= rows.size() ? row + 1 - rows.size() : 0;
    const std::size_t width = row < rows.size() ? rows[row].size() : 0;
    const std::size_t columnGrowth = column >= width ? column + 1 - width : 0;
    _slots += rowGrowth + columnGrowth;
    // This test has to stay ahead of the resizes, so that a single cell far down or far right is
    // refused before memory is taken for the gap.
    if (_slots > _maxCells) return fail(QStringLiteral("单元格范围超过 %1 个上限").arg(_maxCells));
    if (rowGrowth) rows.resize(row + 1);
    if (columnGrowth) rows[row].resize(column + 1);
    rows[row][column] = std::move(cell);
    return {};
  }

  XlsxSheet& _sheet;
  const std::vector<QString>& _strings;
  std::size_t _maxCells;
  // Rows created plus cells allotted within them, empty ones included; it only grows.
  std::size_t _slots = 0;
  std::size_t _nextRow = 0;
};

Result<XlsxSheet> readSheet(const Parts& parts, const QString& name, const QString& path,
                            const std::vector<QString>& strings, std::size_t maxCells) {
  pugi::xml_document document;
  if (auto loaded = loadPart(parts, path, document); !loaded) return std::unexpected(loaded.error());
  XlsxSheet sheet{name, {}};
  const pugi::xml_node data = xlsxChild(document.document_element(), "sheetData");
  // A part without sheetData, as a chart sheet is, gives a sheet with a name and no rows.
  if (!data) return sheet;
  SheetBuilder builder(sheet, strings, maxCells);
  for (pugi::xml_node row = data.first_child(); row; row = row.next_sibling()) {
    if (row.type() != pugi::node_element || xlsxLocalName(row) != "row") continue;
    if (auto added = builder.addRow(row); !added) return std::unexpected(added.error());
  }
  return sheet;
}

}  // namespace

const XlsxCell* XlsxSheet::cell(std::size_t row, std::size_t column) const {
  // The tests run from the outside in, since rows differ in length and may be empty. The pointer
  // goes into the sheet and lasts only while its rows stay unchanged.
  if (row >= rows.size() || column >= rows[row].size() || !rows[row][column]) return nullptr;
  return &*rows[row][column];
}

// Compares names exactly, case included, and returns the first match. The pointer is good only
// while the sheets vector is unchanged.
const XlsxSheet* XlsxWorkbook::sheetNamed(const QString& name) const {
  for (const XlsxSheet& sheet : sheets) {
    if (sheet.name == name) return &sheet;
  }
  return nullptr;
}

std::optional<std::size_t> xlsxHeaderColumn(const XlsxSheet& sheet, const QString& title) {
  if (sheet.rows.empty()) return std::nullopt;
  const XlsxRow& header = sheet.rows.front();
  for (std::size_t column = 0; column < header.size(); ++column) {
    if (header[column] && header[column]->text.trimmed() == title) return column;
  }
  return std::nullopt;
}

std::expected<XlsxWorkbook, QString> readXlsxWorkbook(const QByteArray& bytes, const XlsxReadLimits& limits) {
  auto entries = readZipArchive(bytes, limits.zip);
  if (!entries) return std::unexpected(entries.error());
  Parts parts;
  for (ZipArchiveEntry& entry : *entries) parts.insert(entry.name, std::move(entry.bytes));

  pugi::xml_document workbookDocument;
  if (auto loaded = loadPart(parts, QStringLiteral("xl/workbook.xml"), workbookDocument); !loaded) {
    return std::unexpected(loaded.error());
  }
  QString sharedStringsPath;
  // This call also fills sharedStringsPath, so it has to run before sharedStrings; the path stays
  // empty when no such relationship is listed.
  const auto relationships = workbookRelationships(parts, &sharedStringsPath);
  if (!relationships) return std::unexpected(relationships.error());
  const auto strings = sharedStrings(parts, sharedStringsPath);
  if (!strings) return std::unexpected(strings.error());

  XlsxWorkbook workbook;
  const pugi::xml_node sheets = xlsxChild(workbookDocument.document_element(), "sheets");
  for (pugi::xml_node entry = sheets.first_child(); entry; entry = entry.next_sibling()) {
    if (entry.type() != pugi::node_element || xlsxLocalName(entry) != "sheet") continue;
    const QString name = xlsxAttribute(entry, "name").value_or(QString());
    // Matches r:id under any prefix. The sheetId attribute beside it is not taken, because whole
    // local names are compared.
    const auto id = xlsxAttribute(entry, "id");
    const auto path = id ? relationships->constFind(*id) : relationships->constEnd();
    if (path == relationships->constEnd()) {
      return std::unexpected(QStringLiteral("工作表 %1 没有对应的部件").arg(name));
    }
    // The builder inside starts from zero, so maxCells applies to each sheet by itself and not to
    // the workbook's sum.
    auto sheet = readSheet(parts, name, *path, *strings, limits.maxCells);
    if (!sheet) return std::unexpected(sheet.error());
    workbook.sheets.push_back(std::move(*sheet));
  }
  return workbook;
}
