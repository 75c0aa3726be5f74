/* A C entry present only in test builds (VEXILO_BUILD_TESTS): bridge functions that exist to exercise the
 * bridge itself from the other side (streams, error and panic replies). Resolve it by name. */
#ifndef VEXILO_ENGINE_TEST_EXPORTS_H
#define VEXILO_ENGINE_TEST_EXPORTS_H

#include "bridge/engine_exports.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Test function ids, with the arguments they read and what they reply:
 *   1 stream_numbers(uint32 count, progress stream) -> uint32 count; posts the items 0..count-1 (uint32)
 *     to the stream, closes it, then replies
 *   2 fail_with(String text) -> error reply with that text
 *   3 fault_with(String text) -> panic reply with that text
 * Any other id aborts the process, as engine_dispatch does. */
#define ENGINE_TEST_STREAM_NUMBERS 1
#define ENGINE_TEST_FAIL_WITH 2
#define ENGINE_TEST_FAULT_WITH 3

VEXILO_ENGINE_API void engine_test_dispatch(int32_t test_func_id, int64_t port, uint8_t* buf, int32_t alloc_len,
                                            int32_t data_len);

#ifdef __cplusplus
}
#endif

#endif
