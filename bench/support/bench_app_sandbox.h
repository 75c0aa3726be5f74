// What a benchmark of the app's controllers sets around them: every folder of the app inside the benchmark's
// temporary folder, and info bars printed (one is a failure of the benchmark's setting). Header only: it needs
// the app library, which the benchmarks that use it link themselves.
#pragma once

#include <QString>

#include <cstdio>
#include <expected>
#include <utility>

#include "utils/app_platform_paths.h"
#include "utils/view_util.h"

namespace bench {

class SandboxPaths final : public AppPlatformPaths {
 public:
  explicit SandboxPaths(QString root) : _root(std::move(root)) {}
  std::expected<QString, QString> documentsFolder() const override { return _root + QStringLiteral("/Documents"); }
  std::expected<QString, QString> applicationSupportFolder() const override {
    return _root + QStringLiteral("/AppSupport");
  }

 private:
  QString _root;
};

class PrintingViewUtil final : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override {
    std::fprintf(stderr, "info bar: %s %s\n", qPrintable(options.title), qPrintable(options.content));
  }
  void releaseAllLoading() override {}
};

}  // namespace bench
