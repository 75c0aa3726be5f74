// The SVG 1.1 path grammar ("d" attributes) read into a QPainterPath; elliptical arcs become cubic curves.
#pragma once

#include <QPainterPath>
#include <QString>

#include <expected>

#include "app_export.h"

// Empty data gives an empty path; data that breaks the grammar is an error naming where it broke.
APP_EXPORT std::expected<QPainterPath, QString> readSvgPathData(const QString& data);
