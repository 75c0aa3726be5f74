// The results of a best group photo project's page, driven through its widgets: the one-click dialog run
// with its celebration, and the export dialog writing the photos into a chosen folder, the folder chosen
// through the system's folder chooser as a user does.
#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <optional>

#include "ogp_shots.h"
#include "optimal_group_photo/controller/ogp_export_naming.h"

class OgpProjectDetailPage;

// The one-click run on the photo shown (the dialog's automatic choice of base unticked), its celebration shot
// in flight as "ogp_celebration"; or, when the run stops before merging (it tells why on a bar), the page
// with that bar shot as "ogp_one_click_stopped" and the bar's words handed back.
std::expected<OgpOneClickOutcome, QString> runOneClick(QWidget& window, OgpProjectDetailPage& page,
                                                          std::chrono::milliseconds safety, const OgpShoot& shoot);

// Every photo exported in `format` below `folder`; the files written. `shotName` non-empty: the dialog is shot
// under that name before it is confirmed.
std::expected<QStringList, QString> exportThroughDialog(QWidget& window, OgpProjectDetailPage& page,
                                                        OgpExportFormat format, const QString& folder,
                                                        const QString& shotName, std::chrono::milliseconds safety,
                                                        const OgpShoot& shoot);
