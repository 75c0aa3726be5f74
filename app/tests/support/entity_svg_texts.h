// SVG texts from outside that declare entities, each drawing a green square over its 40 × 40 view box
// with a blue slot in the top-left corner: one uses an internal entity "777" as its width, one an external
// entity naming a file that holds "777", one nests entities ten deep ("billion laughs") in its description.
// Read with their entities expanded, the first two are 777 wide and the third grows to 10^11 characters.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTemporaryDir>

namespace test_support {

struct EntitySvgText {
  QString name;
  QString text;
};

class EntitySvgTexts {
 public:
  EntitySvgTexts();
  const QList<EntitySvgText>& cases() const { return _cases; }

 private:
  QTemporaryDir _folder;  // holds the file the external entity names
  QList<EntitySvgText> _cases;
};

// Whether the art is drawn as designed over the whole image: square (to a pixel), and green in the lower left, where
// the art stretched to a 777-wide box would leave the image empty.
bool showsEntitySvgArt(const QImage& image);

}  // namespace test_support
