// Bridge functions of the group-photo composition: the preview base, the crop-point warm-up, the expression
// edit and smart replace of one face, and the takes of the batch jobs' result slots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/face.h"
#include "bridge/records/group_photo_edit.h"

namespace bridge {

// With no arguments and a void result, stream_count is 0 and stream_item is void.
template <>
struct Declaration<FunctionId::clear_optimal_group_photo_layer_cache> : Declared<void()> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_clear_preview_base_cache> : Declared<void()> {};
// The result is a plain byte list. Its type says nothing about pixel layout, so a caller has to
// know from the function which kind of bytes it receives.
template <>
struct Declaration<FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed>
    : Declared<std::vector<uint8_t>(std::string path, uint32_t width, uint32_t height)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_warm_lp_landmarks>
    : Declared<std::string(std::string path, FaceDetection face, bool is_target)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_warm_preview_base> : Declared<std::string(std::string path)> {};
// This has the same signature as take_optimal_group_photo_preview_batch_result. Calling one in
// place of the other compiles and decodes, so only the function id keeps the two results apart.
template <>
struct Declaration<FunctionId::take_optimal_group_photo_export_batch_packed_result> : Declared<std::vector<uint8_t>()> {
};
// The export that writes to a path answers with a String, while the packed export's take answers
// with a byte list. The types differ, so mixing up these two takes is caught at compile time.
template <>
struct Declaration<FunctionId::take_optimal_group_photo_export_batch_result> : Declared<std::string()> {};
template <>
struct Declaration<FunctionId::take_optimal_group_photo_preview_batch_result> : Declared<std::vector<uint8_t>()> {};

// The face and the controls are records, written as their fields in order with no length or tag in
// front. A field added to either record therefore moves sharpen_amount and changes this message
// too.
template <>
struct Declaration<FunctionId::optimal_group_photo_expression_edit_crop_preview>
    : Declared<std::vector<uint8_t>(std::string path, FaceDetection face, OgpExpressionControls controls,
                                    float sharpen_amount)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_expression_edit_source_crop_preview>
    : Declared<std::vector<uint8_t>(std::string path, FaceDetection face, float crop_factor)> {};
// The unused uint32 keeps its 4 bytes between donor_face and output_path; removing it on one side
// would break the match. Base and donor are told apart by position alone, both in the paths and in
// the faces.
template <>
struct Declaration<FunctionId::optimal_group_photo_fuse_single_face_to_file>
    : Declared<std::string(std::string base_path, std::string donor_path, FaceDetection base_face,
                           FaceDetection donor_face, uint32_t unused, std::string output_path)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_prepare_smart_replace_preview>
    : Declared<std::vector<uint8_t>(std::string base_path, std::string donor_path, FaceDetection base_face,
                                    FaceDetection donor_face)> {};
// The byte list carries its own count, independent of width and height. The codec does not compare
// them, so a buffer that does not fit the stated dimensions still decodes.
template <>
struct Declaration<FunctionId::optimal_group_photo_smart_replace_on_base_rgba>
    : Declared<std::vector<uint8_t>(std::vector<uint8_t> base_rgba, uint32_t width, uint32_t height,
                                    std::string donor_path, FaceDetection base_face, FaceDetection donor_face)> {};
// The output path comes third here, before the faces, whereas
// optimal_group_photo_fuse_single_face_to_file has it last. The three leading Strings share a
// type, so a changed order among them would not be noticed by the build.
template <>
struct Declaration<FunctionId::optimal_group_photo_compose_single_face_to_jpeg>
    : Declared<std::string(std::string base_path, std::string donor_path, std::string output_path,
                           FaceDetection target_face, FaceDetection donor_face, uint32_t max_long_side,
                           uint32_t jpeg_quality)> {};

template <>
struct Declaration<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_jpeg_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpFusionComposeStep> steps, std::string output_path,
                    uint32_t max_long_side, uint32_t quality, StreamOf<ClusterProgress> progress)> {};
// The signature equals that of the timeline preview below it. The export to JPEG differs by
// inserting the output path, long side and quality between the steps and the stream.
template <>
struct Declaration<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_packed_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpFusionComposeStep> steps,
                    StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpFusionComposeStep> steps,
                    StreamOf<ClusterProgress> progress)> {};

// This call has no stream and answers with a String directly.
// optimal_group_photo_export_batch_with_progress takes the same five arguments plus a stream and
// has a void reply.
template <>
struct Declaration<FunctionId::optimal_group_photo_export_apply_ops_to_jpeg>
    : Declared<std::string(std::string base_path, std::vector<OgpReplaceOp> ops, std::string output_path,
                           uint32_t max_long_side, uint32_t quality)> {};
// The packed bytes come before the base path, the reverse of the calls that start from a path
// alone. The preview from packed bytes has an identical signature, so the function id is the sole
// difference at this level.
template <>
struct Declaration<FunctionId::optimal_group_photo_export_batch_from_packed_with_progress>
    : Declared<void(std::vector<uint8_t> packed_rgba, std::string base_path, std::vector<OgpReplaceOp> ops,
                    StreamOf<ClusterProgress> progress)> {};
// The ops and the layer names are two lists with separate counts, and nothing in the layout makes
// them equally long. The preview dimensions are float while max_long_side is uint32; all are 4
// bytes wide, so without the type comparison a mix-up would decode as wrong numbers rather than
// fail.
template <>
struct Declaration<FunctionId::optimal_group_photo_export_batch_material_pack_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, std::vector<std::string> layer_names,
                    std::string output_path, uint32_t max_long_side, float preview_width, float preview_height,
                    std::vector<OgpAiInpaintPriorEdit> ai_edits, StreamOf<ClusterProgress> progress)> {};
// Unlike the material pack and PSD exports, this one has no output path: max_long_side follows the
// layer names directly, then the steps.
template <>
struct Declaration<FunctionId::optimal_group_photo_compose_layered_psd_composite_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, std::vector<std::string> layer_names,
                    uint32_t max_long_side, std::vector<OgpFusionComposeStep> steps,
                    StreamOf<ClusterProgress> progress)> {};
// The stroke layers stand before the steps. An empty list still sends its 4-byte count, so a job
// without strokes or steps has the same argument positions as one with both.
template <>
struct Declaration<FunctionId::optimal_group_photo_export_batch_psd_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, std::vector<std::string> layer_names,
                    std::string output_path, uint32_t max_long_side, std::vector<OgpPsdStrokeLayer> stroke_layers,
                    std::vector<OgpFusionComposeStep> steps, StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_export_batch_packed_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_export_batch_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, std::string output_path,
                    uint32_t max_long_side, uint32_t quality, StreamOf<ClusterProgress> progress)> {};
// The packed bytes come back in the reply itself. The progress variant takes the same path and
// ops, adds a stream and returns void.
template <>
struct Declaration<FunctionId::optimal_group_photo_preview_apply_ops_to_packed>
    : Declared<std::vector<uint8_t>(std::string base_path, std::vector<OgpReplaceOp> ops)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_preview_batch_from_packed_with_progress>
    : Declared<void(std::vector<uint8_t> packed_rgba, std::string base_path, std::vector<OgpReplaceOp> ops,
                    StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::optimal_group_photo_preview_batch_with_progress>
    : Declared<void(std::string base_path, std::vector<OgpReplaceOp> ops, StreamOf<ClusterProgress> progress)> {};
// Two sizes travel side by side: width and height as uint32, the preview size as float. The
// differing types keep the pairs from being exchanged unnoticed, but not width with height inside
// a pair. The region reuses the FaceBox record, so a change to that record's fields also changes
// this message.
template <>
struct Declaration<FunctionId::optimal_group_photo_prepare_inpaint_fusion_roi>
    : Declared<OgpInpaintFusionRoiResult(std::string image_path, std::string restore_source_path, uint32_t width,
                                         uint32_t height, float preview_width, float preview_height, FaceBox roi,
                                         std::vector<OgpReplaceOp> ops, std::vector<OgpCloneStampStroke> strokes)> {};

// The output path is separated from the two input paths by the strokes. The trailing reference
// dimensions are both float, so their order rests on the position alone.
template <>
struct Declaration<FunctionId::optimal_group_photo_clone_stamp_apply>
    : Declared<std::string(std::string photo_path, std::string original_path, std::vector<OgpCloneStampStroke> strokes,
                           std::string output_path, uint32_t quality, float reference_width, float reference_height)> {
};
// Compared with the variant that writes a file, the output path, quality and reference dimensions
// are gone, so this message ends after the strokes.
template <>
struct Declaration<FunctionId::optimal_group_photo_clone_stamp_apply_to_packed>
    : Declared<std::vector<uint8_t>(std::string photo_path, std::string original_path,
                                    std::vector<OgpCloneStampStroke> strokes)> {};
// Here strict_sizes precedes max_long_side; the upload call below has them the other way round.
// Copying the order from one to the other fails the comparison, since bool and uint32 differ. With
// an empty byte list the arguments take 4 + 1 + 4 = 9 bytes.
template <>
struct Declaration<FunctionId::optimal_group_photo_prepare_ai_inpaint_reference>
    : Declared<std::vector<uint8_t>(std::vector<uint8_t> reference_bytes, bool strict_sizes, uint32_t max_long_side)> {
};
// The selection is four doubles, 32 bytes, where the preview sizes elsewhere are float; passing
// float in an own signature does not match. The result is a record rather than a bare byte list.
template <>
struct Declaration<FunctionId::optimal_group_photo_prepare_ai_inpaint_upload>
    : Declared<OgpAiInpaintUploadResult(std::vector<uint8_t> packed_rgba, double selection_left, double selection_top,
                                        double selection_width, double selection_height, uint32_t max_long_side,
                                        bool strict_sizes)> {};
// The target dimensions are independent of the packed bytes' count, and the codec checks neither
// against the other. An empty edit list is valid on the wire and takes 4 bytes.
template <>
struct Declaration<FunctionId::optimal_group_photo_apply_prior_ai_edits_on_packed>
    : Declared<std::vector<uint8_t>(std::vector<uint8_t> packed_rgba, std::vector<OgpAiInpaintPriorEdit> edits,
                                    uint32_t target_width, uint32_t target_height)> {};

}  // namespace bridge
