// Bridge functions of the engine as a whole: start-up, models, acceleration, memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/system.h"

namespace bridge {

// Sets the signatures of the engine-wide calls. No bridge function is synchronous, so even the
// plain bool queries here are answered by a message to the reply port. Model ids are ordinary
// strings in both directions, so the compiler cannot catch a wrong one.
template <>
struct Declaration<FunctionId::get_native_version> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::test_ffi> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::init_system> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::is_gpu_compute_available> : Declared<bool()> {};
template <>
struct Declaration<FunctionId::trim_memory> : Declared<void()> {};
template <>
struct Declaration<FunctionId::embedded_model_exists> : Declared<bool(std::string relative_path)> {};
template <>
struct Declaration<FunctionId::init_embedded_bundle> : Declared<void(std::string bundle_path)> {};
template <>
struct Declaration<FunctionId::clear_basic_models> : Declared<void()> {};
// Replies with no value, so the reply does not say whether acceleration is in use;
// onnx_gpu_acceleration_active is the separate query.
template <>
struct Declaration<FunctionId::configure_onnx_acceleration> : Declared<void(bool enabled)> {};
// Replies with a list, so one call can bring several reports or none.
template <>
struct Declaration<FunctionId::drain_onnx_gpu_infer_fail_reports> : Declared<std::vector<OnnxGpuInferFailReport>()> {};
template <>
struct Declaration<FunctionId::get_basic_model_ids> : Declared<std::vector<std::string>()> {};
template <>
struct Declaration<FunctionId::get_deferred_model_ids> : Declared<std::vector<std::string>()> {};
// All three arguments are strings, so only their order tells the id from the two paths.
template <>
struct Declaration<FunctionId::load_model>
    : Declared<void(std::string model_id, std::string model_path, std::string relative_path)> {};
template <>
struct Declaration<FunctionId::onnx_gpu_acceleration_active> : Declared<bool()> {};
template <>
struct Declaration<FunctionId::release_deferred_model> : Declared<void(std::string model_id)> {};

}  // namespace bridge
