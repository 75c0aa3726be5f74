/*
 * Checks exported files by running small Python scripts on them and turning what those print into
 * Qt values. Each function passes its script, the file's path and the numbers it needs to
 * runPythonReader, and hands a failed read on as its own error. The printed text is the contract
 * between the two sides, so a script's output or argument order has to change together with the
 * C++ that reads or builds it.
 */
#include "gpr_export_readers.h"

#include <QStringList>

#include "ogp_output_readers.h"

namespace {

// Reading starts at row 2 and column 2, which leaves out the first row and the first column. Cells
// come row by row, so D2 and F2 precede C3, and empty cells print nothing.
constexpr char kWorkbookNamesScript[] = R"(import sys
from openpyxl import load_workbook
sheet = load_workbook(sys.argv[1])['名单']
print(' '.join('%s=%s' % (c.coordinate, c.value) for row in sheet.iter_rows(min_row=2, min_col=2) for c in row if c.value))
)";

// Prints "width height", then one line per grey label block, top to bottom, with the centres of the dark
// runs to its right (as fractions of the width). Name columns closer than 2% of the width are one column.
constexpr char kNameSheetScript[] = R"(import sys
import numpy as np
from PIL import Image
with Image.open(sys.argv[1]) as image:
    if image.format != 'PNG':
        sys.exit(f'{image.format}, not a PNG')
    px = np.asarray(image.convert('RGB')).astype(int)
h, w, _ = px.shape
corners = [px[0, 0], px[0, w - 1], px[h - 1, 0], px[h - 1, w - 1]]
if any(c.min() < 250 for c in corners):
    sys.exit(f'the ground is not white: {[list(c) for c in corners]}')
grey = (np.abs(px - 0xE8) <= 3).all(axis=2)
dark = (px < 100).all(axis=2)
print(w, h)
# The label column: the columns mostly grey somewhere (antialiased ink elsewhere is only a few pixels).
counts = grey.sum(axis=0)
if counts.max() == 0:
    sys.exit('no grey label column')
cols = np.nonzero(counts >= counts.max() * 0.5)[0]
left, right = cols.min(), cols.max()
# A row's block: grey across the column, its label's strokes (thinner than 1% of the height) bridged.
rows = grey[:, left:right + 1].any(axis=1)
blocks = []
for y in np.nonzero(rows)[0]:
    if blocks and y - blocks[-1][1] <= h * 0.01:
        blocks[-1][1] = y + 1
    else:
        blocks.append([y, y + 1])
for top, bottom in blocks:
    ink = np.nonzero(dark[top:bottom, right + 1:].any(axis=0))[0] + right + 1
    runs = []
    for x in ink:
        if runs and x - runs[-1][1] <= w * 0.02:
            runs[-1][1] = x
        else:
            runs.append([x, x])
    print(' '.join('%.4f' % ((a + b) / 2 / w) for a, b in runs))
)";

// argv: path, width, height, reach, ink red, green, blue, then x y w h per name box.
constexpr char kTransparentScript[] = R"(import sys
import numpy as np
from PIL import Image
path = sys.argv[1]
w, h, reach, r, g, b = map(int, sys.argv[2:8])
boxes = list(map(int, sys.argv[8:]))
with Image.open(path) as image:
    if image.format != 'PNG' or image.mode != 'RGBA' or image.size != (w, h):
        sys.exit(f'{image.format} {image.mode} {image.size}, not an RGBA PNG of {(w, h)}')
    px = np.asarray(image).astype(int)
away = np.ones((h, w), dtype=bool)
for i in range(0, len(boxes), 4):
    x, y, bw, bh = boxes[i:i + 4]
    away[max(0, y - reach):y + bh + reach, max(0, x - reach):x + bw + reach] = False
    cell = px[y:y + bh, x:x + bw]
    solid = cell[cell[:, :, 3] >= 250]
    if solid.size == 0:
        sys.exit(f'nothing opaque in the name box {boxes[i:i + 4]}')
    mean = solid[:, :3].mean(axis=0)
    if np.abs(mean - [r, g, b]).max() > 40:
        sys.exit(f'the name box {boxes[i:i + 4]} is drawn in {list(mean.round())}, not {[r, g, b]}')
stray = int((px[:, :, 3][away] > 0).sum())
if stray:
    sys.exit(f'{stray} pixels away from the names are not transparent')
print('ok')
)";

}  // namespace

std::expected<QString, QString> readRosterWorkbookNames(const QString& path) {
  auto read = runPythonReader(kWorkbookNamesScript, {path}, path);
  if (!read) return read;
  // Removes the newline that print adds, so the caller can compare the whole string.
  return read->trimmed();
}

std::expected<GprNameSheetReading, QString> readNameSheet(const QString& path) {
  const auto read = runPythonReader(kNameSheetScript, {path}, path);
  if (!read) return std::unexpected(read.error());
  QString text = *read;
  // Only the final newline goes. A label block without names prints an empty line that must
  // survive as an empty row: "800 600\n0.2500 0.7500\n\n" becomes the size 800 × 600 and the rows
  // {0.25, 0.75} and {}.
  if (text.endsWith(u'\n')) text.chop(1);
  QStringList lines = text.split(u'\n');
  // split gives at least one element even for empty text, so takeFirst has something to take. A
  // missing number reads as 0 through value().
  const QStringList size = lines.takeFirst().split(u' ');
  GprNameSheetReading reading{.size = QSize(size.value(0).toInt(), size.value(1).toInt()), .rowNameCentres = {}};
  for (const QString& line : lines) {
    std::vector<double>& row = reading.rowNameCentres.emplace_back();
    // Skipping empty parts keeps an empty line from turning into a single centre at 0.
    for (const QString& centre : line.split(u' ', Qt::SkipEmptyParts)) row.push_back(centre.toDouble());
  }
  return reading;
}

std::expected<void, QString> checkTransparentRoster(const QString& path, QSize size, const std::vector<QRect>& names,
                                                    int reach, QColor ink) {
  // The order must match the script's argv: the path first, six numbers in positions 2 to 7, then
  // four numbers per box from position 8. The script clears each box grown by reach: x 20, width
  // 30 and reach 5 leave columns 15 to 54 out of the transparency check. Inside a box only pixels
  // with alpha 250 or more are averaged, so soft edges do not shift the colour.
  QStringList arguments{path,
                        QString::number(size.width()),
                        QString::number(size.height()),
                        QString::number(reach),
                        QString::number(ink.red()),
                        QString::number(ink.green()),
                        QString::number(ink.blue())};
  for (const QRect& box : names) {
    arguments << QString::number(box.x()) << QString::number(box.y()) << QString::number(box.width())
              << QString::number(box.height());
  }
  const auto read = runPythonReader(kTransparentScript, arguments, path);
  if (!read) return std::unexpected(read.error());
  // The script leaves with a message on a mismatch, so a successful read is the verdict and the
  // printed text is not looked at.
  return {};
}
