// The project card the tools' project panes share: a card frame whose click opens the project and whose
// menu offers a tool's own entries, then "重命名" and "删除" (the latter after a confirmation naming the project), holding a cover with
// rounded top corners above an information strip with the project's name and a tool-specific line, and an
// optional badge over the cover's lower right corner. What a card shows comes from ProjectCardData, so
// each tool supplies its own cover and line.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app_export.h"

class CardDrawnPart;
class ContainerWithMore;
class ProjectMosaicCover;
class QPainter;
class QLabel;

// What one card shows; a tool's pane supplies one per project.
class APP_EXPORT ProjectCardData {
 public:
  virtual ~ProjectCardData();
  virtual QString name() const = 0;
  // The cover, built for exactly `size`.
  virtual std::unique_ptr<QWidget> buildCover(QSizeF size) const = 0;
  // The line under the name (counts, a date) at the card's scale, shown at half opacity; `width` is the
  // strip's inner width.
  virtual std::unique_ptr<QWidget> buildDetails(double scale, double width) const = 0;
  // Text of the badge over the cover's lower right corner; empty for none.
  virtual QString badge() const { return {}; }
  // A widget at the right end of the strip, beside the name and the line; none by default.
  virtual std::unique_ptr<QWidget> buildStripEnd(double /*scale*/) const { return nullptr; }
};

// A menu entry of a tool's own, listed before "重命名".
struct ProjectCardMenuAction {
  QString text;
  std::function<void()> onPressed;
};

struct ProjectCardActions {
  std::function<void()> open;
  std::function<void()> rename;
  std::function<void()> remove;  // after the user confirmed
  std::vector<ProjectCardMenuAction> leadingMenu = {};
};

// The card's size and the sizes that follow from it.
struct ProjectCardMetrics {
  QSizeF size;
  double infoHeight = 62;
  double scale = 1;  // texts, badge and insets
  QFont::Weight nameWeight = QFont::Medium;
  // The strip's padding above and below and the space between its lines, at scale 1.
  double stripPaddingY = 0;
  double stripSpacing = 4;
  // The opaque colour the card stands on; with it the card's look is one opaque picture, copied without
  // blending. None: the look is translucent over whatever lies beneath.
  std::optional<QColor> ground = std::nullopt;

  // A card that scales with its cell: scale = width / 200, strip = height × 62 / 260.
  static ProjectCardMetrics scaled(QSizeF cell);
  // The same for a card designed `designHeight` high at width 200: strip = height × 62 / designHeight.
  static ProjectCardMetrics scaledFromDesign(QSizeF cell, double designHeight);
  // The fixed 220 × 220 card with a 62-high strip and a semibold name.
  static ProjectCardMetrics fixed();
};

// `确定要删除项目"<name>"吗？`
APP_EXPORT QString projectDeleteConfirmText(const QString& name);

class APP_EXPORT ProjectCard : public QWidget {
  Q_OBJECT

 public:
  ProjectCard(ProjectCardMetrics metrics, std::shared_ptr<const ProjectCardData> data, ProjectCardActions actions,
              QWidget* parent = nullptr);
  ~ProjectCard() override;

  // Shows another project, or the same one with new values.
  void setContent(std::shared_ptr<const ProjectCardData> data, ProjectCardActions actions);
  // Builds the cover again from the current data (its preview material changed).
  void refreshCover();
  // Asks to delete the project: the confirmation, then the delete action when confirmed.
  void confirmDelete();

  const ProjectCardMetrics& metrics() const { return _metrics; }
  const ProjectCardData& data() const { return *_data; }
  ContainerWithMore* container() const { return _container; }
  QWidget* cover() const { return _cover; }
  QLabel* nameLabel() const { return _name; }
  QLabel* badgeLabel() const { return _badge; }  // null without a badge
  // How often the card's look (background, a mosaic cover with its veil, the information strip) was composed
  // into its picture.
  int looksComposed() const { return _looksComposed; }
  // The part of the card its last composition drew, in the card's coordinates.
  QRect lastComposedArea() const { return _lastComposedArea; }

 protected:
  // The look is one picture of the card's size and pixel ratio, composed again only when the hover state, the
  // size, the ratio, the cover or the strip's widgets changed (only a mosaic cover's tile when its photo
  // arrives or has faded in; a photo fading in is drawn over the copy), and copied otherwise; the window
  // passes over a mosaic cover's host and, over an opaque ground, the strip's widgets, which the picture then
  // holds.
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  void _placeCover();
  QSize _coverSize() const;
  bool _lookIsOpaque() const;
  void _lookStale();
  void _coverLookStale();
  void _composeLook(QSize pixels, qreal ratio, bool hovered);
  void _composeCoverLook(qreal ratio);
  QRect _coverRect() const;
  void _paintFadingCover(QPainter& painter, qreal ratio) const;
  // The ground, the background and the cover, within the painter's clip.
  void _paintLook(QPainter& painter, qreal ratio, bool hovered);
  // The card's ground and its container's background, within what the painter clips to.
  void _paintGround(QPainter& painter, qreal ratio, bool hovered) const;

  ProjectCardMetrics _metrics;
  std::shared_ptr<const ProjectCardData> _data;
  ProjectCardActions _actions;
  ContainerWithMore* _container = nullptr;
  QWidget* _coverHost = nullptr;
  QWidget* _cover = nullptr;
  QLabel* _name = nullptr;
  QLabel* _badge = nullptr;
  CardDrawnPart* _strip = nullptr;  // owned by the strip; only over an opaque ground
  QPointer<ProjectMosaicCover> _mosaic;  // the cover when the look holds it
  QImage _look;
  bool _lookHovered = false;
  bool _lookIsStale = true;
  QRect _staleCoverArea;  // where only the cover's settled look changed
  QRegion _coverCorners;  // the cover's top corners outside its rounded shape, in the cover's coordinates
  QRect _lastComposedArea;
  int _looksComposed = 0;
};
