# What keeps a cold build within CI's budget on a 2-core machine: the compiler cache, the mold linker,
# line tables only under the sanitizers, precompiled headers and unity batches.

# The compiler cache, with the settings a build needs wherever it is started from (not only the scripts):
# paths relative to the checkout so that a fresh clone elsewhere reuses the cache, and the sloppiness that
# precompiled headers require (their .gch is hashed as an input; its time stamps are not).
find_program(VEXILO_CCACHE ccache)
if(VEXILO_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(_vexilo_launcher ${CMAKE_COMMAND} -E env
    CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
    CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    ${VEXILO_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${_vexilo_launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${_vexilo_launcher})
endif()

# mold links the test programs several times faster than ld.bfd.
find_program(VEXILO_MOLD mold)
if(VEXILO_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

# Unity batches: a target's sources compiled a few at a time in one translation unit.
set(VEXILO_UNITY_BATCH_SIZE 8 CACHE STRING "Sources per unity batch (0 turns unity builds off)")

# Headers most of a layer's sources include, parsed once per target (or once for a family of targets).
set(VEXILO_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstring> <exception> <expected>
  <functional> <limits> <map> <memory> <mutex> <optional> <span> <stdexcept> <string> <string_view>
  <tuple> <type_traits> <unordered_map> <utility> <variant> <vector>)
set(VEXILO_PCH_ENGINE ${VEXILO_PCH_STD} <filesystem> <shared_mutex> <fmt/format.h> <onnxruntime_cxx_api.h>)
set(VEXILO_PCH_QT ${VEXILO_PCH_STD} <deque> <set> <system_error> <coroutine>
  <QByteArray> <QColor> <QDateTime> <QDir> <QEventLoop> <QFile> <QFileInfo> <QFuture> <QHash> <QImage>
  <QJsonArray> <QJsonDocument> <QJsonObject> <QJsonValue> <QLabel> <QList> <QObject> <QPainter>
  <QPointer> <QPromise> <QPushButton> <QSet> <QString> <QStringList> <QThread> <QTimer> <QVariant>
  <QVariantMap> <QWidget> <qcoro/qcorotask.h> <qcoro/qcorofuture.h>)
set(VEXILO_PCH_GTEST <gtest/gtest.h> <gmock/gmock.h>)

# Gives TARGET the precompiled headers of a layer: HEADERS, or the ones another target REUSE_FROM built
# with the same flags.
function(vexilo_precompile target)
  cmake_parse_arguments(ARG "" "REUSE_FROM" "HEADERS" ${ARGN})
  if(ARG_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${ARG_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()

# Compiles TARGET's sources in unity batches.
function(vexilo_unity target)
  if(VEXILO_UNITY_BATCH_SIZE GREATER 0)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VEXILO_UNITY_BATCH_SIZE})
  endif()
endfunction()
