/*
 * Parses package parts with pugixml and looks up elements and attributes by local name, so the
 * prefix a producer chose does not matter. Names are compared as views into the parsed document,
 * while values are returned as QString copies.
 */
#include "utils/xlsx_xml.h"

#include <optional>

std::expected<void, QString> parseXlsxXml(pugi::xml_document& document, const QByteArray& bytes,
                                          const QString& partName) {
  // Text made only of blanks is a value in cells (<t xml:space="preserve"> </t>), so it is kept.
  const pugi::xml_parse_result result = document.load_buffer(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                                             pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!result) {
    return std::unexpected(QStringLiteral("%1 不是有效的 XML: %2（字节 %3）")
                               .arg(partName, QString::fromUtf8(result.description()))
                               .arg(result.offset));
  }
  if (!document.document_element()) return std::unexpected(QStringLiteral("%1 没有根元素").arg(partName));
  return {};
}

// The view points into the document's own memory and must not outlive it. "x:row" gives "row", and
// a name without a colon comes back whole.
std::string_view xlsxLocalName(const pugi::xml_node& node) {
  const std::string_view name = node.name();
  const std::size_t colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node xlsxChild(const pugi::xml_node& node, std::string_view localName) {
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_element && xlsxLocalName(child) == localName) return child;
  }
  return {};
}

// An attribute that is present but empty gives an empty string, not nothing. If two differ only in
// prefix, the first one wins.
std::optional<QString> xlsxAttribute(const pugi::xml_node& node, std::string_view localName) {
  for (const pugi::xml_attribute& attribute : node.attributes()) {
    std::string_view name = attribute.name();
    const std::size_t colon = name.rfind(':');
    if (colon != std::string_view::npos) name = name.substr(colon + 1);
    if (name == localName) return QString::fromUtf8(attribute.value());
  }
  return std::nullopt;
}

void forEachXlsxElement(const pugi::xml_node& root, const std::function<bool(const pugi::xml_node&)>& visit) {
  pugi::xml_node node = root.first_child();
  while (node) {
    // Text and comments never reach the visitor, as the type is tested first.
    const bool descend = node.type() == pugi::node_element && visit(node);
    if (descend && node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != root && !node.next_sibling()) node = node.parent();
    // Climbing stops at root, so a walk over one anchor does not run on into the anchors beside
    // it.
    if (!node || node == root) return;
    node = node.next_sibling();
  }
}
