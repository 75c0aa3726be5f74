/* A C entry present only in test builds (VEXILO_BUILD_TESTS): bridge functions that exist to exercise the
 * bridge itself from the other side (streams, error and panic replies). Resolve it by name. */
#ifndef VEXILO_ENGINE_TEST_EXPORTS_H
#define VEXILO_ENGINE_TEST_EXPORTS_H

#include "bridge/engine_exports.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The test functions, their ids and types are declared in bridge/declarations/test_functions.h. Any other
 * id aborts the process, as engine_dispatch does. */

VEXILO_ENGINE_API void engine_test_dispatch(int32_t test_func_id, int64_t port, uint8_t* buf, int32_t alloc_len,
                                            int32_t data_len);

#ifdef __cplusplus
}
#endif

#endif
