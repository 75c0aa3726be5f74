// The desktop portal's file chooser on the wire: its names, the options of a question (with the filter list
// it takes as a(sa(us))), the parent-window handle, the path of the Request it answers on, and the file
// URIs it answers with.
#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGui/qwindowdefs.h>

#include "app_export.h"
#include "utils/file_chooser_request.h"

namespace portal_wire {

inline constexpr char kService[] = "org.freedesktop.portal.Desktop";
inline constexpr char kPath[] = "/org/freedesktop/portal/desktop";
inline constexpr char kFileChooser[] = "org.freedesktop.portal.FileChooser";
inline constexpr char kRequest[] = "org.freedesktop.portal.Request";
// Folder questions ("directory") came with version 3 of the interface.
inline constexpr uint kFolderVersion = 3;

// The first argument of a Request's Response signal.
enum class Response : uint { Chosen = 0, Cancelled = 1, Other = 2 };

}  // namespace portal_wire

struct PortalFilterRule {
  uint type = 0;  // 0: a glob pattern, 1: a MIME type
  QString pattern;
  bool operator==(const PortalFilterRule&) const = default;
};

struct PortalFilter {
  QString name;
  QList<PortalFilterRule> rules;
  bool operator==(const PortalFilter&) const = default;
};

using PortalFilters = QList<PortalFilter>;

APP_EXPORT QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilterRule& rule);
APP_EXPORT const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilterRule& rule);
APP_EXPORT QDBusArgument& operator<<(QDBusArgument& argument, const PortalFilter& filter);
APP_EXPORT const QDBusArgument& operator>>(const QDBusArgument& argument, PortalFilter& filter);

Q_DECLARE_METATYPE(PortalFilterRule)
Q_DECLARE_METATYPE(PortalFilter)

// Makes the filter types known to Qt D-Bus; repeating it does no harm.
APP_EXPORT void registerPortalWireTypes();

// The group as one filter of case-insensitive globs ("*.[jJ][pP][gG]"): the portal's dialog may match
// patterns by case. None for a group without extensions.
APP_EXPORT PortalFilters portalFilters(const FilePickerTypeGroup& group);
// The options of OpenFile or SaveFile for the question, answered on the Request named by `handleToken`.
APP_EXPORT QVariantMap portalOptions(const FileChooserRequest& request, const QString& handleToken);
// "x11:<hex id>" for a window on X11; empty elsewhere or without a window (the portal then places its dialog
// on its own).
APP_EXPORT QString portalParentWindow(const QString& platformName, WId window);
// Where the portal puts the Request for `handleToken` of the connection `uniqueName` (":1.42").
APP_EXPORT QString portalRequestPath(const QString& uniqueName, const QString& handleToken);
// The local paths of the answer's URIs, in their order; a URI that is no local file is left out.
APP_EXPORT QStringList localPathsFromPortalUris(const QStringList& uris);
