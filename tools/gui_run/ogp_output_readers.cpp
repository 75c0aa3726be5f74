/*
 * Hands the exported files to a Python script in a separate process and turns its exit code and
 * output into either a report or an error text.
 */
#include "ogp_output_readers.h"

#include <QProcess>

namespace {

// Two minutes for the whole run of a script, however many files it reads, not for each file.
constexpr int kReadMs = 120000;

// argv: width, height, then "jpg" or "psd" before each path.
constexpr char kOutputReaderScript[] = R"(import sys
from PIL import Image
from psd_tools import PSDImage
size = (int(sys.argv[1]), int(sys.argv[2]))
for kind, path in zip(sys.argv[3::2], sys.argv[4::2]):
    if kind == 'jpg':
        with Image.open(path) as image:
            image.load()
            if image.format != 'JPEG' or image.size != size:
                sys.exit(f'{path}: {image.format} {image.size}, not a JPEG of {size}')
            print(f'{path}: JPEG {image.size} {image.mode}')
    else:
        psd = PSDImage.open(path)
        layers = list(psd.descendants())
        composite = psd.composite()
        if psd.size != size or not layers or composite is None or composite.size != size:
            sys.exit(f'{path}: PSD {psd.size} with {len(layers)} layers, not a layered picture of {size}')
        print(f'{path}: PSD {psd.size} {len(layers)} layers: ' + ', '.join(layer.name for layer in layers))
)";

}  // namespace

std::expected<QString, QString> runPythonReader(const char* script, const QStringList& arguments, const QString& what) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
  if (!python.waitForFinished(kReadMs)) return std::unexpected(QStringLiteral("python3 did not read %1 in time").arg(what));
  const QString out = QString::fromUtf8(python.readAllStandardOutput());
  const QString err = QString::fromUtf8(python.readAllStandardError()).trimmed();
  // The exit code means something only after a normal exit, so a crash is asked for first.
  // sys.exit with a text writes it to standard error and exits with 1, so a complaint arrives in
  // `err`; standard output is the fallback when that is empty.
  if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
    return std::unexpected(QStringLiteral("python3 could not read %1: %2").arg(what, err.isEmpty() ? out : err));
  return out;
}

std::expected<QString, QString> readExportsWithPython(const QStringList& jpegs, const QStringList& psds, QSize size) {
  // One JPEG and one PSD of 1880 × 1410 give "1880 1410 jpg a.jpg psd b.psd". The script pairs
  // kinds from argv[3] with paths from argv[4] in steps of two, so neither may be left out.
  QStringList arguments{QString::number(size.width()), QString::number(size.height())};
  for (const QString& path : jpegs) arguments << QStringLiteral("jpg") << path;
  for (const QString& path : psds) arguments << QStringLiteral("psd") << path;
  return runPythonReader(kOutputReaderScript, arguments, QStringLiteral("the exports"));
}
