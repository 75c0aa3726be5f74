#include "page/component/project_card/project_card.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "page/component/common/container_with_more.h"
#include "page/component/common/view_util_dialogs.h"
#include "page/component/project_card/card_detail_fade.h"
#include "page/component/project_card/card_drawn_part.h"
#include "page/component/project_card/cover_mosaic.h"
#include "page/component/project_card/card_sizes.h"
#include "page/component/project_card/card_text_label.h"

namespace {

constexpr double kBaseHeight = 260;
constexpr double kBaseInfoHeight = 62;
constexpr double kCoverRadius = 4;
constexpr double kStripPadding = 10;
constexpr double kDetailsOpacity = 0.5;

// Unlike project_card_sizes::px, a length that may round to zero.
int roundedPx(double value) { return static_cast<int>(std::lround(value)); }

QRegion topRoundedRegion(QSize size) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);  // the two shapes overlap: their union, not their difference
  const QRectF box(0, 0, size.width(), size.height());
  path.addRoundedRect(box, kCoverRadius, kCoverRadius);
  path.addRect(box.adjusted(0, kCoverRadius, 0, 0));  // square lower corners
  return QRegion(path.simplified().toFillPolygon().toPolygon());
}

}  // namespace

ProjectCardData::~ProjectCardData() = default;

ProjectCardMetrics ProjectCardMetrics::scaled(QSizeF cell) { return scaledFromDesign(cell, kBaseHeight); }

ProjectCardMetrics ProjectCardMetrics::scaledFromDesign(QSizeF cell, double designHeight) {
  ProjectCardMetrics metrics;
  metrics.size = cell;
  metrics.infoHeight = cell.height() * kBaseInfoHeight / designHeight;
  metrics.scale = cell.width() / project_card_sizes::kBaseWidth;
  return metrics;
}

ProjectCardMetrics ProjectCardMetrics::fixed() {
  constexpr double side = project_card_sizes::kFixedSide;
  ProjectCardMetrics metrics;
  metrics.size = QSizeF(side, side);
  metrics.nameWeight = QFont::DemiBold;
  return metrics;
}

QString projectDeleteConfirmText(const QString& name) {
  return QStringLiteral("确定要删除项目\"") + name + QStringLiteral("\"吗？");
}

ProjectCard::ProjectCard(ProjectCardMetrics metrics, std::shared_ptr<const ProjectCardData> data,
                         ProjectCardActions actions, QWidget* parent)
    : QWidget(parent), _metrics(metrics), _data(std::move(data)), _actions(std::move(actions)) {
  setFixedSize(_metrics.size.toSize());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  _build();
}

// The strip's notices of change reach a card that is whole: its widgets go first.
ProjectCard::~ProjectCard() { delete _container; }

void ProjectCard::setContent(std::shared_ptr<const ProjectCardData> data, ProjectCardActions actions) {
  _data = std::move(data);
  _actions = std::move(actions);
  _build();
}

QSize ProjectCard::_coverSize() const {
  return QSize(roundedPx(_metrics.size.width()),
               std::max(0, roundedPx(_metrics.size.height() - _metrics.infoHeight)));
}

void ProjectCard::_build() {
  delete _container;  // its open menu goes with it
  _cover = nullptr;
  _badge = nullptr;
  _strip = nullptr;
  const double s = _metrics.scale;
  auto body = std::make_unique<QWidget>();
  body->setAttribute(Qt::WA_TransparentForMouseEvents);

  _coverHost = new QWidget(body.get());
  _coverHost->setGeometry(QRect(QPoint(0, 0), _coverSize()));
  _coverHost->setMask(topRoundedRegion(_coverSize()));
  const QRect topBand(QPoint(0, 0), QSize(_coverSize().width(), static_cast<int>(std::ceil(kCoverRadius))));
  _coverCorners = QRegion(topBand) - _coverHost->mask();
  _placeCover();

  auto* strip = new QWidget(body.get());
  strip->setGeometry(0, _coverSize().height(), roundedPx(_metrics.size.width()), roundedPx(_metrics.infoHeight));
  auto* row = new QHBoxLayout(strip);
  const int padding = roundedPx(kStripPadding * s);
  const int paddingY = roundedPx(_metrics.stripPaddingY * s);
  row->setContentsMargins(padding, paddingY, padding, paddingY);
  row->setSpacing(padding);
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(roundedPx(_metrics.stripSpacing * s));
  row->addLayout(column, 1);
  std::unique_ptr<QWidget> stripEnd = _data->buildStripEnd(s);
  const int endWidth = stripEnd ? stripEnd->sizeHint().width() + padding : 0;
  if (stripEnd) row->addWidget(stripEnd.release(), 0, Qt::AlignVCenter);
  column->addStretch();
  _name = new CardTextLabel(QString(), strip);
  _name->setTextFormat(Qt::PlainText);  // a project's name as typed
  QFont nameFont = _name->font();
  nameFont.setPixelSize(std::max(1, roundedPx(14 * s)));
  nameFont.setWeight(_metrics.nameWeight);
  _name->setFont(nameFont);
  const int innerWidth = std::max(0, roundedPx(_metrics.size.width()) - 2 * padding - endWidth);
  _name->setText(QFontMetrics(nameFont).elidedText(_data->name(), Qt::ElideRight, innerWidth));
  _name->setToolTip(_data->name());
  column->addWidget(_name);
  std::unique_ptr<QWidget> details = _data->buildDetails(s, innerWidth);
  fadeCardDetails(*details, kDetailsOpacity);
  column->addWidget(details.release());
  column->addStretch();
  // Text drawn into a translucent picture and blended over the page comes out a little unlike text drawn
  // over the page itself: only an opaque look holds the strip.
  if (_lookIsOpaque()) _strip = new CardDrawnPart(*strip, [this] { _lookStale(); });

  if (const QString badge = _data->badge(); !badge.isEmpty()) {
    _badge = new QLabel(badge, body.get());
    QFont badgeFont = _badge->font();
    badgeFont.setPixelSize(std::max(1, roundedPx(11 * s)));
    badgeFont.setWeight(QFont::Medium);
    _badge->setFont(badgeFont);
    _badge->setStyleSheet(
        QStringLiteral("QLabel { color: black; background: #00E64B; border-radius: 4px; padding: %1px %2px; }")
            .arg(roundedPx(2 * s))
            .arg(roundedPx(6 * s)));
    _badge->adjustSize();
    const int inset = roundedPx(10 * s);
    _badge->move(_coverSize().width() - inset - _badge->width(), _coverSize().height() - inset - _badge->height());
  }

  // The menu's handlers outlive nothing: the card may be gone (a list reload) when the user answers.
  QPointer<ProjectCard> self(this);
  std::vector<MenuEntry> menu;
  for (std::size_t i = 0; i < _actions.leadingMenu.size(); ++i) {
    menu.push_back(MenuItem{.text = _actions.leadingMenu[i].text,
                            .leading = {},
                            .trailing = {},
                            .selected = false,
                            .onPressed = [self, i] {
                              if (self && i < self->_actions.leadingMenu.size() &&
                                  self->_actions.leadingMenu[i].onPressed)
                                self->_actions.leadingMenu[i].onPressed();
                            }});
  }
  menu.insert(menu.end(), {
      MenuItem{.text = QStringLiteral("重命名"),
               .leading = {},
               .trailing = {},
               .selected = false,
               .onPressed =
                   [self] {
                     if (self && self->_actions.rename) self->_actions.rename();
                   }},
      MenuItem{.text = QStringLiteral("删除"), .leading = {}, .trailing = {}, .selected = false, .onPressed = [self] {
                 if (self) self->confirmDelete();
               }}});
  _container = new ContainerWithMore(
      std::move(body),
      [self] {
        if (self && self->_actions.open) self->_actions.open();
      },
      std::move(menu), this);
  _container->setBackgroundDrawn(false);  // part of the card's look
  connect(_container, &ContainerWithMore::hoveredChanged, this, [this] { _lookStale(); });
  layout()->addWidget(_container);
  _lookStale();
  if (_badge) _badge->raise();
}

void ProjectCard::_placeCover() {
  delete _cover;
  std::unique_ptr<QWidget> cover = _data->buildCover(QSizeF(_coverSize()));
  _cover = cover.release();
  _cover->setParent(_coverHost);
  _cover->setGeometry(_coverHost->rect());
  _cover->show();
  _mosaic = qobject_cast<ProjectMosaicCover*>(_cover);
  passOverInWindowPaint(*_coverHost, _mosaic != nullptr);  // the card's picture holds a mosaic
  if (_mosaic) {
    _mosaic->setDrawnByHost(true);
    connect(_mosaic, &ProjectMosaicCover::lookChanged, this, [this] { _coverLookStale(); });
  }
  _lookStale();
}

bool ProjectCard::_lookIsOpaque() const { return _metrics.ground && _metrics.ground->alpha() == 255; }

void ProjectCard::_lookStale() {
  _lookIsStale = true;
  update();
}

QRect ProjectCard::_coverRect() const { return QRect(_coverHost->mapTo(this, QPoint(0, 0)), _coverSize()); }

void ProjectCard::_coverLookStale() {
  const QRect cover = _coverRect();
  const ProjectMosaicCover::Change change = _mosaic->takeChange();
  _staleCoverArea |= change.settled.translated(cover.topLeft()) & cover;
  update(change.shown.translated(cover.topLeft()) & cover);
}

void ProjectCard::_composeLook(QSize pixels, qreal ratio, bool hovered) {
  // Over an opaque ground the picture has no alpha, and copying it is a plain copy of its rows.
  const QImage::Format format = _lookIsOpaque() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  if (_look.size() != pixels || _look.format() != format) _look = QImage(pixels, format);
  _look.setDevicePixelRatio(ratio);
  QPainter painter(&_look);
  _paintLook(painter, ratio, hovered);
  if (_strip) _strip->paint(painter, *this);
  _lastComposedArea = rect();
  _lookHovered = hovered;
  _lookIsStale = false;
}

void ProjectCard::_composeCoverLook(qreal ratio) {
  // Only the tiles whose settled look changed: the rest of the picture stays as it was.
  const QRect area = _staleCoverArea;
  QPainter painter(&_look);
  painter.setClipRect(area);
  _paintLook(painter, ratio, _lookHovered);
  _lastComposedArea = area;
}

void ProjectCard::_paintLook(QPainter& painter, qreal ratio, bool hovered) {
  ++_looksComposed;
  _staleCoverArea = QRect();
  _paintGround(painter, ratio, hovered);
  if (!_mosaic || !_mosaic->hasLook()) return;
  // Within the cover's rounded top, as the cover host's mask shows it: clipped to the cover's rectangle, with
  // the card drawn again in the corners outside the rounded shape. Under a clip of the shape itself each tile
  // would be a fill of many spans, which Qt splits into jobs on the shared thread pool and waits for, behind
  // the photos decoding there.
  const QRect cover = _coverRect();
  painter.save();
  painter.setClipRect(cover, Qt::IntersectClip);
  painter.translate(cover.topLeft());
  _mosaic->paintSettledLook(painter, ratio);
  painter.restore();
  painter.save();
  painter.setClipRegion(_coverCorners.translated(cover.topLeft()), Qt::IntersectClip);
  _paintGround(painter, ratio, hovered);
  painter.restore();
}

void ProjectCard::_paintGround(QPainter& painter, qreal ratio, bool hovered) const {
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.fillRect(rect(), _metrics.ground.value_or(QColor(Qt::transparent)));
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawPixmap(QPointF(0, 0), containerBackgroundPicture(size(), ratio, hovered));
}

void ProjectCard::paintEvent(QPaintEvent*) {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(size()) * ratio).toSize();
  if (pixels.isEmpty() || !_container) return;
  const bool hovered = _container->isHovered();
  if (_lookIsStale || hovered != _lookHovered || _look.size() != pixels ||
      !qFuzzyCompare(_look.devicePixelRatio(), ratio)) {
    _composeLook(pixels, ratio, hovered);
  } else if (!_staleCoverArea.isEmpty()) {
    _composeCoverLook(ratio);
  }
  QPainter painter(this);
  painter.drawImage(QPointF(0, 0), _look);
  if (_mosaic && _mosaic->fading()) _paintFadingCover(painter, ratio);
}

void ProjectCard::_paintFadingCover(QPainter& painter, qreal ratio) const {
  // Each photo within its tile and the cover's rounded top. Over an opaque ground, as the picture is composed,
  // the tiles are clipped to the cover's rectangle and the corners' rows of the picture drawn again over them
  // (the card, not the photo). A translucent picture drawn again would not cover the photo.
  const QRect cover = _coverRect();
  const bool opaque = _lookIsOpaque();
  painter.save();
  if (opaque) {
    painter.setClipRect(cover, Qt::IntersectClip);
  } else {
    painter.setClipRegion(_coverHost->mask().translated(cover.topLeft()), Qt::IntersectClip);
  }
  painter.translate(cover.topLeft());
  _mosaic->paintFadingLook(painter, ratio);
  painter.restore();
  if (!opaque) return;
  const QRect corners = _coverCorners.boundingRect().translated(cover.topLeft());
  painter.save();
  painter.setClipRegion(_coverCorners.translated(cover.topLeft()), Qt::IntersectClip);
  painter.drawImage(QRectF(corners), _look, QRectF(QPointF(corners.topLeft()) * ratio, QSizeF(corners.size()) * ratio));
  painter.restore();
}

void ProjectCard::refreshCover() {
  _placeCover();
  if (_badge) _badge->raise();
}

void ProjectCard::confirmDelete() {
  const std::function<void()> remove = _actions.remove;
  ConfirmDialogOptions options;
  options.content = projectDeleteConfirmText(_data->name());
  ViewUtilDialogs::showConfirmDialog(
      this,
      [remove] {
        if (remove) remove();
      },
      QStringLiteral("确认删除吗？"), std::move(options));
}
