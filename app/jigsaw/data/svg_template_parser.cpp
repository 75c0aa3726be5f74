/*
 * Finds the canvas size and the photo slots in a template's SVG text. parseSvgTemplate loads the
 * text into a pugixml tree, takes the size from the root and hands the tree to a SlotFinder. That
 * one looks through the clip paths first and turns to plain shapes only if it still needs slots.
 * For both, shapeOutline builds the geometry in the element's own coordinates, and
 * accumulatedTransform carries it to those of the canvas.
 */
#include "jigsaw/data/svg_template_parser.h"

#include <QPainterPath>
#include <QSet>
#include <QTransform>

#include <algorithm>
#include <pugixml.hpp>

#include "jigsaw/data/svg_path_data.h"
#include "jigsaw/data/svg_transform.h"

namespace {

// Agrees with the default width and height of JigsawSvgParse, so an unreadable view box and a
// missing one give the same canvas.
constexpr int kDefaultSide = 1200;
const char kSlotPrefix[] = "slot-";

// A missing attribute reads as empty text, which the number readers turn into 0 and the path
// reader into an empty path.
QString attribute(const pugi::xml_node& node, const char* name) {
  return QString::fromUtf8(node.attribute(name).value());
}

double numberAttribute(const pugi::xml_node& node, const char* name) {
  return svgNumberOrZero(attribute(node, name).trimmed());
}

// A view-box piece read as a whole number; a fraction or anything else gives the default side.
int sideOf(const QString& piece) {
  bool ok = false;
  const int value = piece.toInt(&ok);
  return ok ? value : kDefaultSide;
}

// The element's own transform first, then each ancestor's, the root's last.
QTransform accumulatedTransform(pugi::xml_node node) {
  QTransform result;
  for (; node && node.type() == pugi::node_element; node = node.parent()) {
    const QString text = attribute(node, "transform");
    // Qt applies the left factor first, so multiplying each ancestor on the right makes it act
    // after everything inside it. The walk ends at the document node, which is not an element.
    if (!text.trimmed().isEmpty()) result = result * parseSvgTransform(text);
  }
  return result;
}

QPainterPath polyOutline(const pugi::xml_node& node, bool closed) {
  QList<double> numbers;
  for (const QString& piece : splitSvgNumberList(attribute(node, "points"))) numbers.append(svgNumberOrZero(piece));
  QPainterPath path;
  // Fewer than two points draw nothing.
  if (numbers.size() < 4) return path;
  path.moveTo(numbers[0], numbers[1]);
  // A last x without its y is dropped: five numbers give two points.
  for (qsizetype i = 2; i + 1 < numbers.size(); i += 2) path.lineTo(numbers[i], numbers[i + 1]);
  if (closed) path.closeSubpath();
  return path;
}

// The outline of a shape element; none for an element that gives no shape.
std::expected<std::optional<QPainterPath>, QString> shapeOutline(const pugi::xml_node& node, bool withPolys) {
  const std::string_view name = node.name();
  QPainterPath path;
  if (name == "path") {
    auto read = readSvgPathData(attribute(node, "d"));
    if (!read) return std::unexpected(read.error());
    return std::optional(*read);
  }
  if (name == "rect") {
    path.addRect(QRectF(numberAttribute(node, "x"), numberAttribute(node, "y"), numberAttribute(node, "width"),
                        numberAttribute(node, "height")));
    return std::optional(path);
  }
  if (name == "circle" || name == "ellipse") {
    const double rx = numberAttribute(node, name == "circle" ? "r" : "rx");
    const double ry = numberAttribute(node, name == "circle" ? "r" : "ry");
    path.addEllipse(QPointF(numberAttribute(node, "cx"), numberAttribute(node, "cy")), rx, ry);
    return std::optional(path);
  }
  // Polygons and polylines count only in the shape pass; as children of a clip path they give no
  // outline.
  if (withPolys && (name == "polygon" || name == "polyline")) return std::optional(polyOutline(node, name == "polygon"));
  return std::optional<QPainterPath>();
}

std::optional<QString> slotSuffix(const pugi::xml_node& node) {
  const QString id = attribute(node, "id");
  if (!id.startsWith(QLatin1String(kSlotPrefix))) return std::nullopt;
  // sizeof counts the terminating zero, hence the minus one: five characters go, and "slot-3"
  // gives "3".
  return id.mid(int(sizeof(kSlotPrefix)) - 1);
}

std::optional<int> integerOf(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? std::optional(value) : std::nullopt;
}

// An outline that is empty, or holds nothing but a move, gets a null rectangle as its bounds.
SvgPhotoSlot makeSlot(int index, const QPainterPath& outline) {
  return SvgPhotoSlot{index, outline, outline.isEmpty() ? QRectF() : outline.boundingRect()};
}

// Compares tag names without their namespace prefix. Results are appended, so calls for several
// names keep the groups in the order of the calls.
void collect(const pugi::xml_node& root, const char* name, std::vector<pugi::xml_node>& into) {
  for (const pugi::xpath_node& found : root.select_nodes(pugi::xpath_query(
           (std::string("//*[local-name()='") + name + "']").c_str())))
    into.push_back(found.node());
}

// Meant for one find() per object, since slots and taken indexes pile up in the members. The
// document is held by reference and must outlive the finder.
class SlotFinder {
 public:
  SlotFinder(const pugi::xml_document& document, int photoCount) : _document(document), _photoCount(photoCount) {}

  std::expected<QList<SvgPhotoSlot>, QString> find() {
    if (auto clips = clipPathPass(); !clips) return std::unexpected(clips.error());
    if (!_reachedCount)
      if (auto shapes = shapePass(); !shapes) return std::unexpected(shapes.error());
    // The sort follows the cut-off, so the order of discovery decides which slots are kept. With a
    // count of 2 and clip paths slot-3, slot-1 and slot-2, the result is 1 and 3.
    std::stable_sort(_slots.begin(), _slots.end(),
                     [](const SvgPhotoSlot& a, const SvgPhotoSlot& b) { return a.index < b.index; });
    return _slots;
  }

 private:
  // Checked after each added slot, so a count of 0 still takes the first one.
  bool full() {
    _reachedCount = _slots.size() >= _photoCount;
    return _reachedCount;
  }

  std::expected<void, QString> clipPathPass() {
    std::vector<pugi::xml_node> clips;
    collect(_document, "clipPath", clips);
    for (const pugi::xml_node& clip : clips) {
      const auto suffix = slotSuffix(clip);
      if (!suffix) continue;
      const QTransform clipTransform = accumulatedTransform(clip);
      // All shape children of a clip path are gathered into one outline, so a slot may consist of
      // several separate areas.
      QPainterPath outline;
      for (pugi::xml_node child = clip.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element) continue;
        auto shape = shapeOutline(child, false);
        if (!shape) return std::unexpected(shape.error());
        // The child's chain already holds the clip path's transform; it is applied once more on top, as
        // the templates were designed against.
        if (*shape) outline.addPath((accumulatedTransform(child) * clipTransform).map(**shape));
      }
      // A suffix that is not an integer still makes a slot here, with index 0, whereas shapePass
      // skips such an element. Clip paths that share an index are all kept.
      _slots.append(makeSlot(integerOf(*suffix).value_or(0), outline));
      // Keeps shapePass from adding a second slot for a shape with the same number.
      _taken.insert(_slots.back().index);
      if (full()) break;
    }
    return {};
  }

  // Candidates are ordered by element kind before position in the file, so if a path and a rect
  // are both slot-2, the path wins and the rect is skipped.
  std::expected<void, QString> shapePass() {
    std::vector<pugi::xml_node> candidates;
    for (const char* name : {"path", "rect", "circle", "ellipse", "polygon", "polyline"})
      collect(_document, name, candidates);
    for (const pugi::xml_node& node : candidates) {
      const auto suffix = slotSuffix(node);
      if (!suffix) continue;
      const auto index = integerOf(*suffix);
      if (!index || *index < 0 || _taken.contains(*index)) continue;
      auto shape = shapeOutline(node, true);
      if (!shape) return std::unexpected(shape.error());
      // A slot whose element yields no outline is still added, with an empty path, and counts
      // towards the total.
      _slots.append(makeSlot(*index, accumulatedTransform(node).map(shape->value_or(QPainterPath()))));
      _taken.insert(*index);
      if (full()) break;
    }
    return {};
  }

  const pugi::xml_document& _document;
  int _photoCount;
  QList<SvgPhotoSlot> _slots;
  QSet<int> _taken;
  bool _reachedCount = false;
};

}  // namespace

std::expected<JigsawSvgParse, QString> parseSvgTemplate(const QString& svgText, int photoCount) {
  pugi::xml_document document;
  const QByteArray utf8 = svgText.toUtf8();
  const pugi::xml_parse_result parsed = document.load_buffer(utf8.constData(), size_t(utf8.size()),
                                                             pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(QStringLiteral("SVG 不是有效的 XML: %1").arg(QString::fromUtf8(parsed.description())));
  JigsawSvgParse result;
  const QStringList viewBox = splitSvgNumberList(attribute(document.document_element(), "viewBox"));
  // Only the third and fourth numbers are used: "0 0 800 600" gives 800 by 600. A list with fewer
  // than four leaves the defaults in place.
  if (viewBox.size() >= 4) {
    result.width = sideOf(viewBox[2]);
    result.height = sideOf(viewBox[3]);
  }
  auto slots = SlotFinder(document, photoCount).find();
  if (!slots) return std::unexpected(slots.error());
  result.slots = *slots;
  return result;
}
