#include "support/entity_svg_texts.h"

#include <QFile>

#include <cstdlib>

#include <gtest/gtest.h>

namespace test_support {

namespace {

QString art(const QString& doctype, const QString& width, const QString& text) {
  return QStringLiteral("<?xml version=\"1.0\"?>%1<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 40 40\" "
                        "width=\"%2\" height=\"40\"><rect width=\"40\" height=\"40\" fill=\"#00ff00\"/>"
                        "<rect id=\"slot-0\" width=\"10\" height=\"10\" fill=\"#0000ff\"/><desc>%3</desc></svg>")
      .arg(doctype, width, text);
}

// Ten levels, each entity ten of the one before.
QString billionLaughsDoctype() {
  QString doctype = QStringLiteral("<!DOCTYPE svg [<!ENTITY l0 \"laughs\">");
  for (int level = 1; level <= 10; ++level) {
    doctype += QStringLiteral("<!ENTITY l%1 \"").arg(level);
    for (int i = 0; i < 10; ++i) doctype += QStringLiteral("&l%1;").arg(level - 1);
    doctype += QStringLiteral("\">");
  }
  return doctype + QStringLiteral("]>");
}

}  // namespace

EntitySvgTexts::EntitySvgTexts() {
  EXPECT_TRUE(_folder.isValid());
  const QString widthFile = _folder.filePath(QStringLiteral("width.txt"));
  QFile file(widthFile);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write("777") == 3);
  file.close();
  _cases = {
      {QStringLiteral("internal entity"),
       art(QStringLiteral("<!DOCTYPE svg [<!ENTITY w \"777\">]>"), QStringLiteral("&w;"), QStringLiteral("art"))},
      {QStringLiteral("external entity"),
       art(QStringLiteral("<!DOCTYPE svg [<!ENTITY w SYSTEM \"file://%1\">]>").arg(widthFile), QStringLiteral("&w;"),
           QStringLiteral("art"))},
      {QStringLiteral("billion laughs"), art(billionLaughsDoctype(), QStringLiteral("40"), QStringLiteral("&l10;"))},
  };
}

bool showsEntitySvgArt(const QImage& image) {
  if (image.isNull() || std::abs(image.width() - image.height()) > 1) return false;
  const QColor lowerLeft = image.pixelColor(image.width() / 5, image.height() * 3 / 4);
  return lowerLeft.green() > 200 && lowerLeft.red() < 50 && lowerLeft.blue() < 50 && lowerLeft.alpha() == 255;
}

}  // namespace test_support
