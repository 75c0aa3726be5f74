// The small line icons of project cards and avatars (plus, photo, person, check mark, error), drawn in one colour so
// that placeholders need no icon assets or opacity effects.
#pragma once

#include <QColor>
#include <QWidget>

#include "app_export.h"

enum class CardGlyph { Plus, Photo, Person, Check, Contact, Error };

class APP_EXPORT CardGlyphWidget : public QWidget {
  Q_OBJECT

 public:
  CardGlyphWidget(CardGlyph glyph, double size, QColor color, QWidget* parent = nullptr);

  CardGlyph glyph() const { return _glyph; }
  double glyphSize() const { return _size; }
  // The share of the colour's opacity the icon is drawn with, as a whole (its strokes do not add up where
  // they cross).
  double opacity() const { return _opacity; }
  void setOpacity(double opacity);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  CardGlyph _glyph;
  double _size;
  QColor _color;
  double _opacity = 1;
};
