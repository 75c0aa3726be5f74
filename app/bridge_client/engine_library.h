// An opened engine library. It is never closed: the engine's threads and the messages they post may
// outlive every object of the app.
#pragma once

#include <QString>

#include <expected>

#include "app_export.h"

class APP_EXPORT EngineLibrary {
 public:
  // The file name that the default library search looks for.
  static constexpr const char* kFileName = "libvexilo_ai_native.so";

  static std::expected<EngineLibrary, QString> open(const QString& path);
  // Opens the library through the dynamic loader's default search by its file name.
  static std::expected<EngineLibrary, QString> openDefault();

  void* handle() const { return _handle; }
  // The path the library was opened from.
  const QString& path() const { return _path; }

 private:
  EngineLibrary(void* handle, QString path) : _handle(handle), _path(std::move(path)) {}

  void* _handle;
  QString _path;
};
