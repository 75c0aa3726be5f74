/*
 * Translates a file question into the portal's D-Bus options, and the answered URIs back into
 * local paths. The stream operators define how filters are marshalled and must be registered
 * before a QVariant holding PortalFilters is sent. portalOptions() and portalRequestPath() have to
 * get the same handle token, so that the predicted path matches the Request.
 */
#include "utils/portal_file_chooser_wire.h"

#include <QDBusMetaType>
#include <QUrl>

// Marshalled as (us): the order and types of the fields are the wire format, and the reading
// operator has to mirror them.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule) {
  argument.beginStructure();
  argument << rule.type << rule.pattern;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule) {
  argument.beginStructure();
  argument >> rule.type >> rule.pattern;
  argument.endStructure();
  return argument;
}

// Marshalled as (sa(us)); the inner array goes through the rule operator above.
QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter) {
  argument.beginStructure();
  argument << filter.name << filter.rules;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter) {
  argument.beginStructure();
  argument >> filter.name >> filter.rules;
  argument.endStructure();
  return argument;
}

// The list types need a registration of their own besides their elements, because Qt D-Bus looks
// up the marshalling by the exact type in the QVariant.
void registerPortalWireTypes() {
  qDBusRegisterMetaType<PortalFilterRule>();
  qDBusRegisterMetaType<QList<PortalFilterRule>>();
  qDBusRegisterMetaType<PortalFilter>();
  qDBusRegisterMetaType<PortalFilters>();
}

namespace {

// "jpg" as "[jJ][pP][gG]"; characters without case stay as they are.
QString caseInsensitiveGlob(const QString& extension) {
  QString glob;
  for (const QChar c : extension) {
    const QChar lower = c.toLower();
    const QChar upper = c.toUpper();
    // Digits and signs have equal cases, so "mp4" becomes "[mM][pP]4".
    if (lower == upper) {
      glob += c;
    } else {
      glob += u'[';
      glob += lower;
      glob += upper;
      glob += u']';
    }
  }
  return glob;
}

}  // namespace

PortalFilters portalFilters(const FilePickerTypeGroup& group) {
  // An empty result makes portalOptions() leave out "filters" altogether.
  if (group.extensions.isEmpty()) return {};
  PortalFilter filter{.name = group.label, .rules = {}};
  for (const QString& extension : group.extensions) {
    filter.rules.push_back({.type = 0, .pattern = QStringLiteral("*.") + caseInsensitiveGlob(extension)});
  }
  return {filter};
}

QVariantMap portalOptions(const FileChooserRequest& request, const QString& handleToken) {
  QVariantMap options{{QStringLiteral("handle_token"), handleToken}, {QStringLiteral("modal"), true}};
  using Kind = FileChooserRequest::Kind;
  // The portal takes the folder as a NUL-terminated byte string.
  if (!request.startFolder.isEmpty()) options.insert(QStringLiteral("current_folder"), request.startFolder.toUtf8() + '\0');
  // Folder questions end here, so a type group or suggested name in the request does not reach the
  // portal.
  if (request.kind == Kind::Folder) {
    options.insert(QStringLiteral("directory"), true);
    return options;
  }
  if (request.kind == Kind::OpenFiles) options.insert(QStringLiteral("multiple"), true);
  if (request.kind == Kind::SaveFile && !request.suggestedName.isEmpty()) {
    options.insert(QStringLiteral("current_name"), request.suggestedName);
  }
  const PortalFilters filters = portalFilters(request.types);
  if (!filters.isEmpty()) options.insert(QStringLiteral("filters"), QVariant::fromValue(filters));
  return options;
}

QString portalParentWindow(const QString& platformName, WId window) {
  // The id is written in hex without a prefix: window 26 on X11 gives "x11:1a".
  if (platformName != QStringLiteral("xcb") || window == 0) return {};
  return QStringLiteral("x11:") + QString::number(window, 16);
}

QString portalRequestPath(const QString& uniqueName, const QString& handleToken) {
  // Dots are not allowed in an object path, so ":1.42" with token "t" ends in "request/1_42/t".
  QString sender = uniqueName.startsWith(u':') ? uniqueName.mid(1) : uniqueName;
  sender.replace(u'.', u'_');
  return QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' + handleToken;
}

QStringList localPathsFromPortalUris(const QStringList& uris) {
  QStringList paths;
  for (const QString& uri : uris) {
    const QUrl url(uri);
    if (url.isValid() && url.isLocalFile()) paths << url.toLocalFile();
  }
  return paths;
}
