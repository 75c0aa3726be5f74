// The base-photo choice of the one-click dialog: four square tiles a row, each the photo as it is shown now,
// with a green border on the chosen one, a white one under the pointer and a preview button while hovered.
#pragma once

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

#include "app_export.h"

class OgpFileFadeIn;
class OgpHoverButton;

inline constexpr double kOgpBaseGridFallbackWidth = 394;
inline constexpr int kOgpBaseGridGap = 8;

// Side of a tile for a grid `width` wide (unbounded or not above 0: the fallback width), 1 to 512.
APP_EXPORT double ogpBaseGridTileSide(double width);
// Decode width of a tile's picture: 2.5 times its side, 120 to 560 pixels.
APP_EXPORT int ogpBaseTileDecodeWidth(double side);

class APP_EXPORT OgpBaseImagePickTile final : public QWidget {
  Q_OBJECT

 public:
  OgpBaseImagePickTile(QString file, bool selected, std::function<void()> onTap, std::function<void()> onPreview,
                       QWidget* parent = nullptr);

  void setSide(int side);
  void setSelected(bool selected);
  bool isSelected() const { return _selected; }
  bool isHovered() const { return _hovered; }
  // The border shown now: none, white (hovered) or green (chosen).
  QColor borderColour() const;
  OgpHoverButton* previewButton() const { return _preview; }
  OgpFileFadeIn* image() const { return _image; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _setHovered(bool hovered);

  QString _file;
  bool _selected = false;
  bool _hovered = false;
  std::function<void()> _onTap;
  OgpFileFadeIn* _image = nullptr;
  QWidget* _border = nullptr;
  OgpHoverButton* _preview = nullptr;
};

struct OgpBaseGridEntry {
  std::int64_t id = 0;
  QString displayFile;
};

class APP_EXPORT OgpBaseImageGrid final : public QWidget {
  Q_OBJECT

 public:
  OgpBaseImageGrid(std::vector<OgpBaseGridEntry> entries, std::function<void(std::int64_t)> onChoose,
                   std::function<void(std::int64_t)> onPreview, QWidget* parent = nullptr);

  void setChosen(std::int64_t id);
  const std::vector<OgpBaseImagePickTile*>& tiles() const { return _tiles; }
  double tileSide() const { return _side; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::vector<OgpBaseGridEntry> _entries;
  std::vector<OgpBaseImagePickTile*> _tiles;
  double _side = 0;
};
