/*
 * Picks the retouched photo's JPEG and PSD out of the exported files and has an embedded Python
 * script check their pixels. The painted bands travel as fractions and become pixel boxes only in
 * the script, from the size of the JPEG it opened, so the window's zoom does not matter. The
 * script ends with a message at the first check that fails and prints a line for each file or
 * layer that passes.
 */
#include "ogp_retouch_readers.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include "ogp_output_readers.h"

namespace {

// argv (after -c): the JPEG, the PSD, then the clone and the blur band as left, top, width, height fractions.
constexpr char kRetouchReaderScript[] = R"(import sys
from PIL import Image
from psd_tools import PSDImage
jpeg_path, psd_path = sys.argv[1], sys.argv[2]
fractions = [float(v) for v in sys.argv[3:11]]
TOLERANCE = 40

def box(image_size, f):
    w, h = image_size
    return (int(f[0] * w), int(f[1] * h), int((f[0] + f[2]) * w), int((f[1] + f[3]) * h))

def near(pixel, colour):
    return all(abs(a - b) <= TOLERANCE for a, b in zip(pixel[:3], colour[:3]))

def count(image, area, test):
    x0, y0 = max(area[0], 0), max(area[1], 0)
    x1, y1 = min(area[2], image.size[0]), min(area[3], image.size[1])
    return sum(1 for x in range(x0, x1) for y in range(y0, y1) if test(image.getpixel((x, y))))

with Image.open(jpeg_path) as opened:
    image = opened.convert('RGB')
w, h = image.size
left, right = image.getpixel((w // 10, h * 9 // 10)), image.getpixel((w * 9 // 10, h * 9 // 10))
clone, blur = box(image.size, fractions[0:4]), box(image.size, fractions[4:8])
clone_area = (clone[2] - clone[0]) * (clone[3] - clone[1])
cloned = count(image, clone, lambda p: near(p, left))
if cloned * 8 < clone_area:
    sys.exit(f'{jpeg_path}: the clone band {clone} shows the source colour {left} in {cloned} of {clone_area} pixels')
mixed = lambda p: not near(p, left) and not near(p, right)
blurred = count(image, blur, mixed)
above = (blur[0], h // 20, blur[2], h // 20 + (blur[3] - blur[1]))
sharp = count(image, above, mixed)
# JPEG's chroma rounding mixes a pixel or two of every row along a sharp line; the blur at least one more.
if blurred < sharp + (blur[3] - blur[1]):
    sys.exit(f'{jpeg_path}: the blur band {blur} mixes {blurred} pixels, the same line above it {sharp}')
print(f'{jpeg_path}: clone band {cloned}/{clone_area} in the source colour, blur band {blurred} mixed ({sharp} above)')

psd = PSDImage.open(psd_path)
layers = {layer.name: layer for layer in psd.descendants()}
for name, band in (('仿制图章', clone), ('模糊', blur)):
    layer = layers.get(name)
    if layer is None:
        sys.exit(f'{psd_path}: no layer {name} among ' + ', '.join(layers))
    # The layer paints where the stroke went: some of its band, and hardly anything outside it.
    alpha = layer.topil().convert('RGBA').getchannel('A')
    l, t = layer.bbox[0], layer.bbox[1]
    shifted = (band[0] - l, band[1] - t, band[2] - l, band[3] - t)
    inside = count(alpha, shifted, lambda a: a > 0)
    outside = sum(1 for a in alpha.getdata() if a > 0) - inside
    if inside == 0 or outside > inside // 4:
        sys.exit(f'{psd_path}: the layer {name} paints {inside} pixels in its band {band} and {outside} outside it')
    print(f'{psd_path}: {name} paints {inside} pixels in its band, {outside} outside it')
)";

// The order is the one the script's box() expects. The fractions 0.5, 0.25, 0.25, 0.5 on an image
// of 800 by 400 become the box (400, 100, 600, 300). QString::number writes a decimal point
// whatever the locale, which Python's float() needs.
QStringList fractionArguments(const QRectF& band) {
  return {QString::number(band.x()), QString::number(band.y()), QString::number(band.width()),
          QString::number(band.height())};
}

}  // namespace

std::expected<QString, QString> readRetouchedExports(const QStringList& jpegs, const QStringList& psds,
                                                     const OgpRetouchAreas& areas) {
  // Photo and exports are matched by file name up to the last dot, so "a.b.jpg" finds "a.b.psd".
  const QString name = QFileInfo(areas.photo).completeBaseName();
  // Gives the first match, or an empty string when there is none, which the check below turns into
  // an error.
  const auto exported = [&name](const QStringList& files) {
    const auto file = std::ranges::find(files, name, [](const QString& path) { return QFileInfo(path).completeBaseName(); });
    return file == files.end() ? QString() : *file;
  };
  const QString jpeg = exported(jpegs);
  const QString psd = exported(psds);
  if (jpeg.isEmpty() || psd.isEmpty())
    return std::unexpected(QStringLiteral("the exports hold no JPEG and PSD of the retouched %1").arg(areas.photo));
  // The script reads its arguments by position: JPEG, PSD, clone band, blur band. A clone band of
  // 200 by 40 needs 1000 of its 8000 pixels near the source colour. A blur band 50 rows high needs
  // at least 50 more mixed pixels than the same stretch near the top. A layer painting 400 pixels
  // inside its band may paint at most 100 outside it.
  return runPythonReader(kRetouchReaderScript, QStringList{jpeg, psd} + fractionArguments(areas.clone) + fractionArguments(areas.blur),
                         QStringLiteral("the retouched exports"));
}
