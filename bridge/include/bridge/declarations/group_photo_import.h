// Bridge functions of the group-photo import: the batch with its progress stream, the take of its output,
// the models' warm-up, cancellation, and 106 points for the faces of one photo.
#pragma once

#include <cstdint>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/face.h"
#include "bridge/records/group_photo_import.h"

namespace bridge {

template <>
struct Declaration<FunctionId::cancel_ogp_import_tasks> : Declared<uint64_t()> {};
template <>
struct Declaration<FunctionId::ogp_enrich_image_face_result_with_landmarks106>
    : Declared<ImageFaceResult(ImageFaceResult face_result)> {};
template <>
struct Declaration<FunctionId::ogp_run_import_pipeline_batch_with_progress>
    : Declared<void(std::vector<OgpImportPipelineImageInput> inputs, float eye_threshold, bool check_eyes,
                    float quality_threshold, StreamOf<OgpImportImageProgress> progress)> {};
template <>
struct Declaration<FunctionId::ogp_take_import_pipeline_batch_result> : Declared<OgpImportPipelineBatchOutput()> {};
template <>
struct Declaration<FunctionId::ogp_warmup_import_models> : Declared<void()> {};

}  // namespace bridge
