// Small helpers over pugixml for the XML parts of .xlsx packages: parsing with a clear error, names without
// their namespace prefix, and a document-order walk that keeps no recursion (parts from outside may nest
// deeply).
#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <expected>
#include <functional>
#include <optional>
#include <string_view>

// Parses a part; the error names the part, pugixml's reason and the byte offset.
std::expected<void, QString> parseXlsxXml(pugi::xml_document& document, const QByteArray& bytes,
                                          const QString& partName);
// The element's name less any "prefix:".
std::string_view xlsxLocalName(const pugi::xml_node& node);
// The first child element with that local name, or an empty node.
pugi::xml_node xlsxChild(const pugi::xml_node& node, std::string_view localName);
// The value of the attribute with that local name, or nothing.
std::optional<QString> xlsxAttribute(const pugi::xml_node& node, std::string_view localName);
// Calls the visitor for every element below root (root itself left out), in document order; a visitor that
// returns false is not taken below that element.
void forEachXlsxElement(const pugi::xml_node& root, const std::function<bool(const pugi::xml_node&)>& visit);
