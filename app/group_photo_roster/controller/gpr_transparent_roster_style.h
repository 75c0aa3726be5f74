// How the transparent roster is set: font, size, weight, colour, spacing, an optional text shadow, a
// transparent margin and an optional row label column; kept in the key-value store as a map of its fields.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <qcoro/qcorotask.h>

#include <optional>

#include "app_export.h"

inline constexpr const char* kGprTransparentRosterStyleKey = "gpr_transparent_roster_export_style_v1";

// Wording of the row labels and, with labels on, the order of a row's names.
enum class GprTransparentRosterRowNumberDirection { normal = 0, leftStart = 1, rightStart = 2 };

struct GprTextShadow {
  QColor color;
  double offsetX = 0;
  double offsetY = 0;
  double blurRadius = 0;
  bool operator==(const GprTextShadow&) const = default;
};

struct APP_EXPORT GprTransparentRosterStyle {
  double rowSpacing = 8.0;
  double colSpacing = 12.0;
  double fontSize = 18.0;
  double letterSpacing = 0.0;
  QString fontFamily;
  double fontWeight = 500.0;
  QColor fontColor = QColor::fromRgba(0xFF000000);
  bool shadowEnabled = false;
  QColor shadowColor = QColor::fromRgba(0x80000000);
  double shadowBlur = 4.0;
  double shadowOffsetX = 1.0;
  double shadowOffsetY = 2.0;
  double sheetPadding = 20.0;
  bool showRowNumber = false;
  GprTransparentRosterRowNumberDirection rowNumberDirection = GprTransparentRosterRowNumberDirection::normal;
  double rowNumberFontWeight = 700.0;
  double rowNumberColSpacing = 0.0;

  // The 17 fields by name; colours as ARGB integers, the direction as its index.
  QVariantMap toPersistMap() const;
  // Defaults for anything that is not a map, and field by field for a missing key or a value of the wrong kind.
  static GprTransparentRosterStyle fromPersist(const QVariant& stored);

  // One shadow when enabled, its blur held to 0..64; none otherwise.
  std::optional<GprTextShadow> rosterTextShadow() const;
  // The trimmed family, or the platform family when blank.
  QString resolvedFontFamily() const;
  // Completes once the family can be drawn at the names' weight.
  QCoro::Task<> ensureExportFontLoaded() const;
  // The row's label: 第一排：, 第一排左起： or 第一排右起：.
  QString rowLabel(int row) const;

  bool operator==(const GprTransparentRosterStyle&) const = default;
};

// The weight held to 100..900 and rounded to the nearest hundred.
APP_EXPORT int gprTransparentRosterNameFontWeight(double weight);
// A colour as one 32-bit ARGB integer, each channel rounded and held to 0..255.
APP_EXPORT qint64 gprArgb(const QColor& color);
