/*
 * Opens the engine library with the dynamic loader and reports a failure as the loader's own text
 * instead of throwing.
 */
#include "bridge_client/engine_library.h"

#include <dlfcn.h>
#include <link.h>

namespace {

// `dlerror` also clears the pending error, so this must be called once, straight after the
// failure.
QString lastLoaderError() {
  const char* error = dlerror();
  return error != nullptr ? QString::fromLocal8Bit(error) : QStringLiteral("unknown dynamic loader error");
}

// Where the loader found the library, for messages that must say which file is in use.
QString loadedPath(void* handle, const QString& fallback) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return fallback;
  return QString::fromLocal8Bit(map->l_name);
}

}  // namespace

std::expected<EngineLibrary, QString> EngineLibrary::open(const QString& path) {
  void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return std::unexpected(lastLoaderError());
  return EngineLibrary(handle, loadedPath(handle, path));
}

std::expected<EngineLibrary, QString> EngineLibrary::openDefault() {
  // A name without a slash makes `dlopen` search its usual directories.
  return open(QString::fromLatin1(kFileName));
}
