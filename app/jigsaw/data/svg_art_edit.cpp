/*
 * Edits SVG text by parsing it, changing the tree and writing it out again. Each public function
 * loads a document of its own, so no edit carries over to the next call, and text that is not
 * valid XML comes back as an error. Slots are known by an id starting with "slot-" or, when
 * hiding, also by a clip-path that points to one.
 */
#include "jigsaw/data/svg_art_edit.h"

#include <QRegularExpression>

#include <pugixml.hpp>
#include <sstream>
#include <vector>

#include <QDebug>

namespace {

std::expected<void, QString> load(pugi::xml_document& document, const QString& svgText) {
  // load_buffer copies the bytes, so the document can outlive this local array.
  const QByteArray utf8 = svgText.toUtf8();
  const pugi::xml_parse_result parsed =
      document.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) return std::unexpected(QStringLiteral("SVG 不是有效的 XML: %1").arg(QString::fromUtf8(parsed.description())));
  return {};
}

// The serialised document from "<svg" on when it starts with an XML declaration.
QString serialise(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
  QString text = QString::fromStdString(out.str());
  const qsizetype svgAt = text.indexOf(QLatin1String("<svg"));
  if (text.startsWith(QLatin1String("<?xml")) && svgAt > 0) text = text.mid(svgAt);
  return text;
}

bool hasSlotId(const pugi::xml_node& node) {
  return std::string_view(node.attribute("id").value()).starts_with("slot-");
}

int removeSlots(pugi::xml_node element) {
  std::vector<pugi::xml_node> marked;
  int count = 0;
  for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (hasSlotId(child)) {
      qInfo().noquote() << QStringLiteral("  📌 找到插槽: %1#%2")
                               .arg(QString::fromUtf8(child.name()), QString::fromUtf8(child.attribute("id").value()));
      // Removal waits until the loop is over, as removing the current child would break the step
      // to its next sibling. A slot inside a marked one goes with it and is not counted.
      marked.push_back(child);
    } else {
      count += removeSlots(child);
    }
  }
  for (const pugi::xml_node& child : marked) element.remove_child(child);
  return count + int(marked.size());
}

std::optional<QString> slotKey(const pugi::xml_node& node) {
  static const QRegularExpression clipKey(QStringLiteral("#(slot-\\d+)"));
  // The clip-path goes first: url(#slot-3) gives "slot-3" even if the element has a slot id of its
  // own.
  const QRegularExpressionMatch match = clipKey.match(QString::fromUtf8(node.attribute("clip-path").value()));
  if (match.hasMatch()) return match.captured(1);
  if (hasSlotId(node)) return QString::fromUtf8(node.attribute("id").value());
  return std::nullopt;
}

// A pugixml node is a handle, so the copy passed here still changes the document.
void setAttribute(pugi::xml_node node, const char* name, const char* value) {
  pugi::xml_attribute attribute = node.attribute(name);
  if (!attribute) attribute = node.append_attribute(name);
  attribute.set_value(value);
}

}  // namespace

std::expected<JigsawSlotRemoval, QString> removeSvgSlotElements(const QString& svgText) {
  pugi::xml_document document;
  if (auto loaded = load(document, svgText); !loaded) return std::unexpected(loaded.error());
  JigsawSlotRemoval removal;
  removal.rootName = QString::fromUtf8(document.document_element().name());
  removal.removed = removeSlots(document.document_element());
  removal.svgText = serialise(document);
  return removal;
}

std::expected<QString, QString> hideFilledSvgSlots(const QString& svgText, const QSet<QString>& filledKeys) {
  pugi::xml_document document;
  if (auto loaded = load(document, svgText); !loaded) return std::unexpected(loaded.error());
  for (const char* name : {"path", "rect", "circle", "ellipse", "image", "polygon", "polyline", "g", "use"}) {
    // local-name() ignores a namespace prefix, so svg:path is found as well as path.
    const std::string query = std::string("//*[local-name()='") + name + "']";
    for (const pugi::xpath_node& found : document.select_nodes(query.c_str())) {
      pugi::xml_node node = found.node();
      const auto key = slotKey(node);
      if (!key) continue;
      if (filledKeys.contains(*key)) {
        setAttribute(node, "fill", "none");
        setAttribute(node, "opacity", "0");
      } else {
        // A slot without a photo loses its opacity attribute, even one the artwork itself had.
        node.remove_attribute("opacity");
      }
    }
  }
  return serialise(document);
}

std::expected<QString, QString> svgTextForRendering(const QString& svgText) {
  pugi::xml_document document;
  if (auto loaded = load(document, svgText); !loaded) return std::unexpected(loaded.error());
  // The round trip is the whole job: default parsing leaves out comments, the doctype and the XML
  // declaration, so they are gone from the result.
  return serialise(document);
}
