// Bridge functions of the single-model image tools: face restoration, super resolution (a progress job whose
// outcome is taken afterwards) and brush inpainting, with the releases of their models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/inpaint.h"

namespace bridge {

// Sets the argument and reply types of the three tools. Forms that write a file take an output
// path, and the previews reply with bytes instead. The strokes are sent whole with each inpaint
// call, so the file form needs nothing from an earlier preview.
template <>
struct Declaration<FunctionId::inpaint_image>
    : Declared<std::string(std::string image_path, std::vector<InpaintStroke> strokes, std::string output_path,
                           uint32_t quality)> {};
template <>
struct Declaration<FunctionId::inpaint_preview>
    : Declared<std::vector<uint8_t>(std::string image_path, std::vector<InpaintStroke> strokes)> {};
template <>
struct Declaration<FunctionId::release_face_restoration> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::release_super_resolution> : Declared<std::string()> {};
// The two flags are neighbouring bools, so swapping them still compiles.
template <>
struct Declaration<FunctionId::restore_face_image>
    : Declared<std::string(std::string input_path, std::string output_path, bool only_center_face,
                           bool paste_by_face_shape, uint32_t quality, float fidelity)> {};
// Has no quality parameter, unlike the file form; an absent max_side is distinct from 0.
template <>
struct Declaration<FunctionId::restore_face_preview>
    : Declared<std::vector<uint8_t>(std::string image_path, bool only_center_face, bool paste_by_face_shape,
                                    float fidelity, std::optional<uint32_t> max_side)> {};
template <>
struct Declaration<FunctionId::super_resolve_image>
    : Declared<std::string(std::string input_path, std::string output_path, uint32_t scale, uint32_t jpeg_quality)> {};
// Takes the same first four arguments as the plain form but replies with no value, as the stream
// carries only progress items.
template <>
struct Declaration<FunctionId::super_resolve_image_with_progress>
    : Declared<void(std::string input_path, std::string output_path, uint32_t scale, uint32_t jpeg_quality,
                    StreamOf<ClusterProgress> progress)> {};
// Has the reply type of super_resolve_image. It names no job, so the caller must keep it paired
// with the progress job it started.
template <>
struct Declaration<FunctionId::take_super_resolve_image_result> : Declared<std::string()> {};

}  // namespace bridge
