// The widgets of the photo sidebar, built again from its state after every change.
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

#include "page/component/common/app_style.h"
#include "face_cluster/page/component/editable_cluster_name_widget.h"
#include "face_cluster/page/view/fc_face_annotation_geometry.h"
#include "face_cluster/page/view/image_detail_sidebar.h"

namespace {

// Also subtracted from the fixed width in _buildGrid(), so changing it changes the width and
// height of the grid cells.
constexpr int kSidePadding = 15;
constexpr int kItemSpacing = 15;
constexpr int kOwnRowSpacing = 20;
constexpr int kValueMaxLines = 3;
constexpr char kWhite60[] = "rgba(255,255,255,0.6)";

QWidget* sidebarDivider(QWidget* parent) {
  auto* line = new QWidget(parent);
  line->setFixedHeight(1);
  line->setAttribute(Qt::WA_StyledBackground);
  line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.1);"));
  return line;
}

// The layout is installed on the widget, which then owns it. Margins are zeroed because the style
// would otherwise add its own; callers that need padding set it afterwards.
QVBoxLayout* column(QWidget* widget, int spacing) {
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// HexArgb keeps the alpha channel, which the default form of name() leaves out.
QString secondaryColour() { return QColor::fromRgba(app_style::kSecondaryText).name(QColor::HexArgb); }

}  // namespace

// The order comes from the child tree, so cells must be given their parents in the order in which
// they are displayed. Replaced content that still waits for deletion is not searched, since
// _content already points to its successor.
std::vector<FcSidebarFaceCell*> ImageDetailSidebar::faceCells() const {
  if (!_content) return {};
  const QList<FcSidebarFaceCell*> cells = _content->findChildren<FcSidebarFaceCell*>();
  return {cells.begin(), cells.end()};
}

// Swaps the whole content instead of updating it. Hiding takes the old widgets off the screen and
// out of the layout at once, while deleteLater() only acts once control is back in the event loop.
// No pointer to a widget inside the content may be kept across a call.
void ImageDetailSidebar::_rebuild() {
  if (_content) {
    // Later: the rebuild may come from inside an event of the old widgets.
    _content->hide();
    _content->deleteLater();
  }
  std::unique_ptr<QWidget> content = _buildContent();
  content->setParent(this);
  _content = content.release();
  _contentLayout->addWidget(_content);
  _content->show();
}

// A count of 1 without an image ends in the same prompt as a count of 0; a count of 3 gives the
// stacked icon and the text with 3 in it.
std::unique_ptr<QWidget> ImageDetailSidebar::_buildContent() {
  if (_input.selectedCount > 1)
    return _buildEmptyState(true, QStringLiteral("已选中%1张照片").arg(_input.selectedCount));
  if (_input.selectedCount == 1 && _input.image) return _buildDetails(*_input.image);
  return _buildEmptyState(false, QStringLiteral("选择一张照片查看"));
}

std::unique_ptr<QWidget> ImageDetailSidebar::_buildEmptyState(bool stacked, const QString& text) {
  auto box = std::make_unique<QWidget>();
  auto* layout = column(box.get(), 12);
  layout->addStretch(1);
  layout->addWidget(new FcSidebarPhotoIcon(stacked, box.get()), 0, Qt::AlignHCenter);
  QLabel* label = fcSidebarLabel(text, 14, secondaryColour(), QFont::Normal, box.get());
  label->setAlignment(Qt::AlignCenter);
  layout->addWidget(label);
  layout->addStretch(1);
  return box;
}

// The body has no parent until setWidget() hands it to the scroll area at the end; Qt wants its
// layout in place before that call.
std::unique_ptr<QWidget> ImageDetailSidebar::_buildDetails(const ImageModel& image) {
  auto scroll = std::make_unique<QScrollArea>();
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* body = new QWidget();
  body->setObjectName(QStringLiteral("sidebarDetails"));
  auto* layout = column(body, kItemSpacing);
  layout->setContentsMargins(kSidePadding, 0, kSidePadding, kSidePadding);
  // Every value label has the same object name, so the detailLabel property is what tells them
  // apart.
  const auto item = [body, layout](const QString& label, const QString& value, bool selectableValue) {
    auto* box = new QWidget(body);
    auto* itemLayout = column(box, 4);
    itemLayout->addWidget(fcSidebarLabel(label, 12, QString::fromLatin1(kWhite60), QFont::Normal, box));
    QLabel* shown = fcSidebarLabel(value, 13, QStringLiteral("white"), QFont::Medium, box);
    shown->setObjectName(QStringLiteral("detailValue"));
    shown->setProperty("detailLabel", label);
    shown->setWordWrap(true);
    if (selectableValue) {
      shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    } else {
      // Measured with the label's own font, so it must follow the creation of the label. Text
      // beyond three lines is cut off; the selectable file name has no such cap and wraps in full.
      shown->setMaximumHeight(shown->fontMetrics().lineSpacing() * kValueMaxLines);
    }
    itemLayout->addWidget(shown);
    layout->addWidget(box);
  };
  item(QStringLiteral("文件名"), QFileInfo(image.path).fileName(), true);
  // Needs both sides: a photo with only its width recorded gets no size row.
  if (image.width && image.height)
    item(QStringLiteral("图片尺寸"), QStringLiteral("%1 × %2").arg(*image.width).arg(*image.height), false);
  if (image.fileSize) item(QStringLiteral("文件大小"), fcFormatFileSize(*image.fileSize), false);
  layout->addWidget(sidebarDivider(body));
  layout->addWidget(_buildFacesContent().release());
  layout->addStretch(1);
  scroll->setWidget(body);
  return scroll;
}

// The order of the checks matters: _faces is also empty before a first read has ended, so loading
// and failure must be ruled out before an empty list may be reported as no faces found. While
// loading, the box stays empty.
std::unique_ptr<QWidget> ImageDetailSidebar::_buildFacesContent() {
  auto box = std::make_unique<QWidget>();
  box->setObjectName(QStringLiteral("sidebarFaces"));
  auto* layout = column(box.get(), kItemSpacing);
  if (_isLoading) return box;
  if (_errorText) {
    layout->addWidget(fcSidebarLabel(QStringLiteral("加载人脸信息失败"), 12, QStringLiteral("rgba(255,0,0,0.7)"),
                                     QFont::Normal, box.get()));
    return box;
  }
  if (_faces.empty()) {
    const std::int64_t targets = _context.targetPersonCount ? _context.targetPersonCount() : 0;
    const QString text = targets > 0 ? QStringLiteral("未检测到目标人物人脸") : QStringLiteral("未检测到人脸");
    layout->addWidget(fcSidebarLabel(text, 12, QString::fromLatin1(kWhite60), QFont::Normal, box.get()));
    return box;
  }
  const FcSidebarFaceGroups groups = fcSplitSidebarFaces(_faces, _shown());
  // A cover alone is enough for this section, even if the photo holds no face of the person. The
  // section below requires that no person is shown, so the two never appear together.
  const bool ownSection = _input.cluster && (_input.cluster->representativeFace || !groups.own.empty());
  const bool unclassifiedSection = !_input.cluster && _input.isUnclassified && !groups.own.empty();
  const auto heading = [&box](const QString& text) {
    return fcSidebarLabel(text, 12, QStringLiteral("white"), QFont::Medium, box.get());
  };
  if (ownSection) {
    layout->addWidget(heading(QStringLiteral("本人头像")));
    layout->addWidget(_buildOwnRow(groups).release());
    // The first own face already stands in the row above, so the grid starts at the second: of
    // three own faces, one goes to the row and two to the grid.
    if (groups.own.size() > 1) layout->addWidget(_buildGrid({groups.own.begin() + 1, groups.own.end()}).release());
  }
  if (unclassifiedSection) {
    layout->addWidget(heading(QStringLiteral("未分类头像")));
    layout->addWidget(_buildGrid(groups.own).release());
  }
  if (!groups.others.empty()) {
    const bool afterOwn = ownSection || unclassifiedSection;
    if (afterOwn) layout->addWidget(sidebarDivider(box.get()));
    auto* row = new QHBoxLayout();
    row->addWidget(heading(afterOwn ? QStringLiteral("其他头像") : QStringLiteral("头像")));
    row->addStretch(1);
    // Counts all faces of the photo, not just those in the grid below: with five faces, two of
    // them the person's own, it says 5.
    row->addWidget(fcSidebarLabel(QStringLiteral("共 %1 个头像").arg(_faces.size()), 12, secondaryColour(),
                                  QFont::Normal, box.get()));
    layout->addLayout(row);
    layout->addWidget(_buildGrid(groups.others).release());
  }
  return box;
}

// Reads _input.cluster unchecked, so it may only be called while a person is shown; ownSection
// ensures that. The cover and the first own face are not compared, so a face that is both gets two
// cells.
std::unique_ptr<QWidget> ImageDetailSidebar::_buildOwnRow(const FcSidebarFaceGroups& groups) {
  auto row = std::make_unique<QWidget>();
  auto* layout = new QHBoxLayout(row.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kOwnRowSpacing);
  const std::int64_t personId = _input.cluster->id;
  if (const std::optional<FaceModel>& cover = _input.cluster->representativeFace) {
    layout->addWidget(
        _buildFaceCell(*cover, kOwnAvatarSize, personId, FcSidebarFaceBadge{QStringLiteral("封面"), kFcFaceFrameAccent})
            .release());
  }
  if (!groups.own.empty()) {
    layout->addWidget(_buildFaceCell(groups.own.front(), kOwnAvatarSize, personId,
                                     FcSidebarFaceBadge{QStringLiteral("当前"), 0xFFFFFFFF})
                          .release());
  }
  layout->addStretch(1);
  return row;
}

std::unique_ptr<QWidget> ImageDetailSidebar::_buildGrid(const std::vector<FaceModel>& faces) {
  auto grid = std::make_unique<QWidget>();
  auto* layout = new QGridLayout(grid.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setHorizontalSpacing(kGridSpacing);
  layout->setVerticalSpacing(kGridSpacing);
  const int available = kWidth - 2 * kSidePadding;
  // 300 wide less 15 on both sides leaves 270; less three gaps of 10 that is 240, so each of the
  // four cells is 60 wide. The height is 60 / 0.65 = 92.3, rounded to 92.
  const int cellWidth = (available - (kGridColumns - 1) * kGridSpacing) / kGridColumns;
  const int cellHeight = static_cast<int>(std::lround(cellWidth / kGridCellAspect));
  for (std::size_t index = 0; index < faces.size(); ++index) {
    std::unique_ptr<FcSidebarFaceCell> cell = _buildFaceCell(faces[index], kGridAvatarSize, faces[index].clusterId);
    cell->setFixedSize(cellWidth, cellHeight);
    cell->setParent(grid.get());
    const int position = static_cast<int>(index);
    // Fills row by row: index 5 lands in row 1, column 1.
    layout->addWidget(cell.release(), position / kGridColumns, position % kGridColumns, Qt::AlignTop | Qt::AlignLeft);
  }
  // Keeps all four columns at full width even when there are fewer faces. The stretch goes to an
  // extra empty column after them, which takes up surplus width so that the cells stay at the
  // left.
  for (int index = 0; index < kGridColumns; ++index) layout->setColumnMinimumWidth(index, cellWidth);
  layout->setColumnStretch(kGridColumns, 1);
  return grid;
}

std::unique_ptr<FcSidebarFaceCell> ImageDetailSidebar::_buildFaceCell(const FaceModel& face, int avatarSize,
                                                                      std::optional<std::int64_t> nameClusterId,
                                                                      std::optional<FcSidebarFaceBadge> badge) {
  std::function<void()> onTap;
  // The face is captured by value because _faces may be replaced while the cell still exists.
  // Whether it can be clicked is settled here, for the person shown at build time; otherwise onTap
  // stays empty.
  if (fcIsFaceClickable(face, _shown())) onTap = [this, face] { _run(handleFaceTap(face)); };
  return std::make_unique<FcSidebarFaceCell>(face, avatarSize, _buildClusterNameText(nameClusterId),
                                             _context.readDimensions, std::move(badge), std::move(onTap));
}

std::unique_ptr<QWidget> ImageDetailSidebar::_buildClusterNameText(std::optional<std::int64_t> clusterId) {
  if (!clusterId) {
    auto label =
        std::unique_ptr<QLabel>(fcSidebarLabel(QString(), 11, QStringLiteral("white"), QFont::Normal, nullptr));
    label->setAlignment(Qt::AlignCenter);
    // Same height as the editable name, so cells with and without a person line up.
    label->setFixedHeight(EditableClusterNameWidget::kHeight);
    label->setText(QStringLiteral("未分类"));
    return label;
  }
  std::optional<QString> name;
  // An entry without a name still counts as known and ends the search. Otherwise the controller's
  // list is tried and a hit is stored for later builds. A person found in neither place is not
  // stored, so the next build looks again.
  if (const auto known = _clusterNames.find(*clusterId); known != _clusterNames.end()) {
    name = known->second;
  } else if (_context.controller) {
    for (const ClusterModel& person : _context.controller->clusters()) {
      if (person.id != *clusterId) continue;
      name = person.name;
      _clusterNames.emplace(*clusterId, name);
      break;
    }
  }
  const bool isShownPerson = _input.cluster && _input.cluster->id == *clusterId;
  auto rename = [this](std::int64_t id, std::optional<QString> newName) { return _rename(id, std::move(newName)); };
  return std::make_unique<EditableClusterNameWidget>(*clusterId, name, rename, isShownPerson ? 11 : 10, _events,
                                                     _context.uncaught);
}
