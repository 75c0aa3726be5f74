/* The C entries of libvexilo_ai_native. Any language that can call C can drive the engine through them:
 * store a post function, bind the port interface, then dispatch bridge functions by number with an
 * argument buffer that the engine allocated. Replies and progress items come back through the post
 * function as byte arrays that the receiver owns and hands back through their release callback. */
#ifndef VEXILO_BRIDGE_ENGINE_EXPORTS_H
#define VEXILO_BRIDGE_ENGINE_EXPORTS_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VEXILO_ENGINE_BUILDING)
#define VEXILO_ENGINE_API __attribute__((visibility("default")))
#else
#define VEXILO_ENGINE_API
#endif

/* Frees the bytes of one posted message; the receiver calls it exactly once. */
typedef void (*engine_release_fn)(uint8_t* bytes, intptr_t len);

/* Hands one message to the receiver of `port`. Returns false when the message was not taken; the
 * engine then releases the bytes itself. */
typedef bool (*engine_post_fn)(int64_t port, uint8_t* bytes, intptr_t len, engine_release_fn release);

/* Runs when an app instance shuts down; the argument is not read. Once the last instance's has returned,
 * the post function is neither running nor called again, so the app may free what it reaches. */
typedef void (*engine_shutdown_fn)(void*);

/* The port interface table that engine_init_port_api binds; it starts with its major version. */
#define ENGINE_PORT_API_MAJOR_VERSION 2
typedef struct engine_port_api_table {
  int32_t major_version;
  int32_t minor_version;
} engine_port_api_table;

VEXILO_ENGINE_API void engine_store_post_function(engine_post_fn post);
/* 0 when the table's major version is ENGINE_PORT_API_MAJOR_VERSION, else -1. */
VEXILO_ENGINE_API intptr_t engine_init_port_api(const void* table);
/* Counts one more live app instance and returns the callback to run when it shuts down. */
VEXILO_ENGINE_API engine_shutdown_fn engine_create_shutdown_callback(void);
VEXILO_ENGINE_API int32_t engine_content_hash(void);

/* Runs bridge function func_id (1..130) for the reply port. The engine owns `buf` from here on. */
VEXILO_ENGINE_API void engine_dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len,
                                       int32_t data_len);
/* No bridge function is synchronous: always aborts the process. */
VEXILO_ENGINE_API void engine_dispatch_sync(void);

VEXILO_ENGINE_API uint8_t* engine_buffer_new(int32_t len);
VEXILO_ENGINE_API uint8_t* engine_buffer_resize(uint8_t* buf, int32_t old_len, int32_t new_len);
VEXILO_ENGINE_API void engine_buffer_free(uint8_t* buf, int32_t len);

VEXILO_ENGINE_API void engine_array2f32_retain(uintptr_t id);
VEXILO_ENGINE_API void engine_array2f32_release(uintptr_t id);

#ifdef __cplusplus
}
#endif

#endif
