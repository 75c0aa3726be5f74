// How controllers and services give the user transient feedback without holding a widget: the page or the
// home frame implements it over its own overlay and the app's one loading overlay. A bar asked for after the
// page has gone is dropped by the implementation without notice.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

enum class InfoBarSeverity { Info, Success, Warning, Error };

struct InfoBarOptions {
  QString content;
  QString title;  // empty: a content of several lines gives its first line as the title
  InfoBarSeverity severity = InfoBarSeverity::Error;
  std::optional<int> seconds;  // none: 2 s, or 5 s for content of several lines
};

class APP_EXPORT ViewUtil {
 public:
  virtual ~ViewUtil();
  virtual void showInfoBar(const InfoBarOptions& options) = 0;
  // Drops every hold on the loading overlay and removes it (sign-out).
  virtual void releaseAllLoading() = 0;
};
