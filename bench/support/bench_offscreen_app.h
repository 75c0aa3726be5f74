// What a benchmark of the app's controllers starts with: an offscreen GUI application, a temporary folder of its
// own and the machine's load printed. Header only: it needs Qt, which the benchmarks that use it link themselves.
#pragma once

#include <QGuiApplication>
#include <QString>

#include <cstdio>
#include <string_view>

#include "support/bench_limits.h"
#include "support/bench_temp_dir.h"

namespace bench {

class OffscreenApp {
 public:
  OffscreenApp(int& argc, char** argv, std::string_view name)
      : _platform(offscreen()), _app(argc, argv), _temp(name), root(QString::fromStdString(_temp.root().string())) {
    std::printf("%s\n", machine_load().c_str());
  }

 private:
  static bool offscreen() { return qputenv("QT_QPA_PLATFORM", "offscreen"); }

  bool _platform;  // set before the application reads it
  QGuiApplication _app;
  TempDir _temp;

 public:
  const QString root;
};

}  // namespace bench
