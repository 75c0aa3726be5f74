/*
 * Routes a bridge call, given as a number, to the engine function that serves it. The compiler
 * builds one table with a slot per id; dispatch looks up the slot and hands over the raw argument
 * buffer. The wire function found there decodes the arguments on the calling thread and queues the
 * work on the process job pool, so dispatch does not wait for the engine function to finish. The
 * table is constant and no other state is kept here, so calls from several threads need no lock.
 * An id in range without a function has its buffer freed and gets an error reply.
 */
#include "api/dispatch.h"

#include <array>

#include <fmt/format.h>

#include "api/image_tool_bridge_functions.h"
#include "api/native_info.h"
#include "api/system_bridge_functions.h"
#include "api/wire_function.h"
#include "bridge/declarations.h"
#include "bridge/function_ids.h"
#include "compression/compress_tool.h"
#include "eye_detection/eye_bridge_functions.h"
#include "face_cluster/batch_job/batch_job_bridge_functions.h"
#include "face_cluster/clustering/clustering_bridge_functions.h"
#include "face_cluster/face_embedding_functions.h"
#include "face_restoration/restoration.h"
#include "image/crop_bridge_functions.h"
#include "image/image_data_complete.h"
#include "image/image_dimensions.h"
#include "image/raw/raw_bridge_functions.h"
#include "inpaint/inpaint_bridge_functions.h"
#include "long_jigsaw/long_jigsaw_bridge_functions.h"
#include "live_portrait/group_photo_result_slots.h"
#include "models/model_runtime_functions.h"
#include "optimal_group_photo/import_bridge_functions.h"
#include "ogp_ai_repaint/ai_prior_edits_bridge.h"
#include "ogp_ai_repaint/ai_reference_bridge.h"
#include "ogp_ai_repaint/ai_upload_bridge.h"
#include "ogp_retouch/clone_stamp_bridge_functions.h"
#include "optimal_group_photo/compose/batch_fusion_jobs.h"
#include "optimal_group_photo/compose/clear_compose_caches.h"
#include "optimal_group_photo/compose/fusion_timeline.h"
#include "optimal_group_photo/compose/inpaint_fusion_roi.h"
#include "optimal_group_photo/expression_edit.h"
#include "optimal_group_photo/layered_export/layered_psd_export.h"
#include "optimal_group_photo/layered_export/material_pack_export.h"
#include "optimal_group_photo/fuse_replace_roi.h"
#include "optimal_group_photo/landmark_enrichment.h"
#include "optimal_group_photo/lp_landmark_warmup.h"
#include "optimal_group_photo/preview_base.h"
#include "optimal_group_photo/smart_replace_bridge.h"
#include "pdf_export/images_to_pdf_export.h"
#include "person_names/ner_bridge_functions.h"
#include "portrait_matting/matting.h"
#include "portrait_matting/portrait_matting_bridge_functions.h"
#include "portrait_retouching/color_grading/tone_equalizer_bridge.h"
#include "portrait_retouching/orchestration/retouch_bridge_functions.h"
#include "psd_template/psd_template_bridge_functions.h"
#include "runtime/fatal.h"
#include "scene_split/scene_split_job.h"
#include "smart_pick/analysis.h"
#include "super_resolution/super_resolution_bridge_functions.h"
#include "text_recognition/ocr_bridge_functions.h"
#include "text_recognition/ocr_functions.h"
#include "watermark/pick_watermark_bridge_functions.h"
#include "watermark/system_fonts/system_font_functions.h"

namespace engine {
namespace {

using bridge::FunctionId;

// Both ends count, hence the plus one: with ids 1 to 130 this gives 130 slots, index 0 for id 1
// and index 129 for id 130. When ids are added at the end, the table grows with kLastFunctionId.
constexpr size_t kFunctionCount = bridge::kLastFunctionId - bridge::kFirstFunctionId + 1;
using DispatchTable = std::array<WireFunction, kFunctionCount>;

// Puts Fn in the slot of Id. Both are template arguments, so each pair gets its own wire_function,
// whose static assertions compare the parameters and result of Fn with the declaration of Id
// during compilation. A wrong pairing is caught only when the signatures differ: two functions of
// the same signature can be swapped and still compile, so compare the names on both sides of a new
// line.
template <FunctionId Id, auto Fn>
constexpr void wire(DispatchTable& table) {
  // The index is the id less the first id, so id 7 goes to slot 6 when ids begin at 1. dispatch
  // and is_built do the same subtraction, and the three must stay in step. Wiring one id twice
  // keeps the later function without a message, while an index past the end stops compilation,
  // because the table is a constant.
  table[bridge::to_int(Id) - bridge::kFirstFunctionId] = wire_function<Id, Fn>;
}

// One line per built bridge function; the entries left empty answer that they are not built yet.
constexpr DispatchTable make_dispatch_table() {
  // The empty braces set the slots to null, which is the value dispatch and is_built test for. The
  // order of the lines below does not matter, as long as no id appears twice.
  DispatchTable table{};
  wire<FunctionId::get_native_version, get_native_version>(table);
  // Although it takes no arguments, this call still goes through the buffer check, the job queue
  // and the reply, so it exercises the same path as the others.
  wire<FunctionId::test_ffi, test_ffi>(table);
  wire<FunctionId::crop_image_region_to_jpeg, crop_image_region_to_jpeg>(table);
  wire<FunctionId::generate_center_crop_thumbnail, generate_center_crop_thumbnail>(table);
  // The engine function need not share the name of the id, since the id alone decides the slot. It
  // must not be overloaded, though: an auto template parameter cannot be deduced from a name that
  // stands for several functions.
  wire<FunctionId::decode_camera_raw_preview_jpeg, raw_preview_for_color_space>(table);
  wire<FunctionId::extract_camera_raw_embedded_jpeg, extract_camera_raw_embedded_jpeg>(table);
  wire<FunctionId::ogp_convert_raw_to_jpeg, develop_raw_to_jpeg>(table);
  wire<FunctionId::embedded_model_exists, embedded_model_exists>(table);
  wire<FunctionId::init_embedded_bundle, init_embedded_bundle>(table);
  // Start-up is a queued job like the rest. A call sent right after it can run on another worker
  // before start-up has ended, so a caller that depends on it has to wait for its reply.
  wire<FunctionId::init_system, init_system>(table);
  wire<FunctionId::is_gpu_compute_available, is_gpu_compute_available>(table);
  wire<FunctionId::trim_memory, trim_memory>(table);
  wire<FunctionId::list_system_font_families, list_system_font_families>(table);
  wire<FunctionId::load_system_font_bytes, load_system_font_bytes>(table);
  wire<FunctionId::clear_basic_models, clear_basic_models>(table);
  wire<FunctionId::configure_onnx_acceleration, configure_onnx_acceleration>(table);
  wire<FunctionId::drain_onnx_gpu_infer_fail_reports, drain_onnx_gpu_infer_fail_reports>(table);
  wire<FunctionId::get_basic_model_ids, get_basic_model_ids>(table);
  wire<FunctionId::get_deferred_model_ids, get_deferred_model_ids>(table);
  wire<FunctionId::load_model, load_model>(table);
  wire<FunctionId::onnx_gpu_acceleration_active, onnx_gpu_acceleration_active>(table);
  wire<FunctionId::release_deferred_model, release_deferred_model>(table);
  wire<FunctionId::get_image_dimensions, read_image_dimensions>(table);
  wire<FunctionId::check_image_data_complete, check_image_data_complete>(table);
  wire<FunctionId::copy_exif_to_jpeg_from_source, copy_exif_into_jpeg>(table);
  wire<FunctionId::create_hard_link_or_copy, create_hard_link_or_copy>(table);
  wire<FunctionId::extract_face_avatar, extract_face_avatar>(table);
  wire<FunctionId::extract_face_avatars_batch, extract_face_avatars_batch>(table);
  // The batch call and this query are separate jobs, which two free workers can run at the same
  // time. A caller that wants the outcome of a certain batch needs that batch's reply before it
  // sends this.
  wire<FunctionId::get_last_face_avatar_batch_result, get_last_face_avatar_batch_result>(table);
  wire<FunctionId::resize_image, resize_image_to_jpeg>(table);
  // Comes in through image_tool_bridge_functions.h together with the avatar and resize functions,
  // not through the inpaint header.
  wire<FunctionId::inpaint_save_preview_rgba, inpaint_save_preview_rgba>(table);
  wire<FunctionId::inpaint_image, inpaint_image>(table);
  wire<FunctionId::inpaint_preview, inpaint_preview>(table);
  wire<FunctionId::restore_face_image, restore_face_image>(table);
  wire<FunctionId::restore_face_preview, restore_face_preview>(table);
  // A release is queued behind the jobs already waiting, but it does not wait for running ones to
  // end. Jobs start in the order they were queued, yet a later one can run beside an earlier one
  // on another worker.
  wire<FunctionId::release_face_restoration, release_face_restoration>(table);
  wire<FunctionId::super_resolve_image, super_resolve_image>(table);
  // A function that streams progress takes a ProgressSinkOf parameter, which is read from the
  // message as a stream port and so is part of the wire signature. That is why a plain form and a
  // streaming form need an id each.
  wire<FunctionId::super_resolve_image_with_progress, super_resolve_image_with_progress>(table);
  wire<FunctionId::take_super_resolve_image_result, take_super_resolve_image_result>(table);
  wire<FunctionId::release_super_resolution, release_super_resolution>(table);
  wire<FunctionId::portrait_matting_composite_preview_from_rgba, portrait_matting_composite_preview_from_rgba>(table);
  wire<FunctionId::portrait_matting_image, portrait_matting_image>(table);
  wire<FunctionId::portrait_matting_layout_export, portrait_matting_layout_export>(table);
  wire<FunctionId::portrait_matting_preview, portrait_matting_preview>(table);
  wire<FunctionId::portrait_matting_render_id_photo_tile_jpeg, portrait_matting_render_id_photo_tile_jpeg>(table);
  wire<FunctionId::portrait_matting_render_id_photo_tile_jpeg_from_rgba,
       portrait_matting_render_id_photo_tile_jpeg_from_rgba>(table);
  wire<FunctionId::release_portrait_matting, release_portrait_matting>(table);
  wire<FunctionId::warmup_portrait_matting, warmup_portrait_matting>(table);
  wire<FunctionId::parse_psd_template, parse_psd_template>(table);
  wire<FunctionId::export_psd_jigsaw_png, render_psd_jigsaw>(table);
  wire<FunctionId::export_images_to_pdf_with_progress, export_images_to_pdf_with_progress>(table);
  wire<FunctionId::export_long_jigsaw_jpeg_with_progress, export_long_jigsaw_jpeg_with_progress>(table);
  wire<FunctionId::take_long_jigsaw_export_result, take_long_jigsaw_export_result>(table);
  wire<FunctionId::compress_tool_image, compress_tool_image>(table);
  wire<FunctionId::resize_pick_thumb_with_watermark_json, resize_pick_thumb_with_watermark>(table);
  wire<FunctionId::export_watermark_tool_image, export_watermark_tool_image>(table);
  wire<FunctionId::detect_eye_state, detect_eye_state>(table);
  wire<FunctionId::detect_eye_state_and_min_open_for_face_bboxes, detect_eye_state_for_face_boxes>(table);
  wire<FunctionId::detect_eye_state_and_min_open_for_face_bboxes_with_progress,
       detect_eye_state_for_face_boxes_with_progress>(table);
  wire<FunctionId::detect_ogp_eye_state_batch_with_progress, detect_ogp_eye_state_batch_with_progress>(table);
  wire<FunctionId::measure_eye_open_for_face_bbox, measure_eye_open_for_face_box>(table);
  wire<FunctionId::take_eye_state_detection_result_for_face_boxes, take_eye_state_result_for_face_boxes>(table);
  wire<FunctionId::take_ogp_eye_state_batch_result, take_ogp_eye_state_batch_result>(table);
  wire<FunctionId::take_optimal_group_photo_export_batch_packed_result,
       take_optimal_group_photo_export_batch_packed_result>(table);
  wire<FunctionId::take_optimal_group_photo_export_batch_result, take_optimal_group_photo_export_batch_result>(table);
  wire<FunctionId::take_optimal_group_photo_preview_batch_result, take_optimal_group_photo_preview_batch_result>(table);
  wire<FunctionId::clear_optimal_group_photo_layer_cache, clear_optimal_group_photo_layer_cache>(table);
  wire<FunctionId::optimal_group_photo_clear_preview_base_cache, clear_preview_base_cache>(table);
  wire<FunctionId::optimal_group_photo_warm_preview_base, warm_preview_base>(table);
  wire<FunctionId::optimal_group_photo_warm_lp_landmarks, warm_lp_landmarks>(table);
  wire<FunctionId::optimal_group_photo_load_fused_preview_jpeg_to_packed, load_fused_preview_jpeg_packed>(table);
  wire<FunctionId::optimal_group_photo_expression_edit_crop_preview, expression_edit_crop_preview>(table);
  wire<FunctionId::optimal_group_photo_expression_edit_source_crop_preview, expression_edit_source_crop_preview>(table);
  wire<FunctionId::optimal_group_photo_fuse_single_face_to_file, fuse_single_face_to_file>(table);
  wire<FunctionId::optimal_group_photo_prepare_smart_replace_preview, prepare_smart_replace_preview>(table);
  wire<FunctionId::optimal_group_photo_smart_replace_on_base_rgba, smart_replace_on_base_rgba>(table);
  wire<FunctionId::optimal_group_photo_compose_single_face_to_jpeg, compose_single_face_to_jpeg>(table);
  wire<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_jpeg_with_progress,
       compose_fusion_timeline_export_to_jpeg_with_progress>(table);
  wire<FunctionId::optimal_group_photo_compose_fusion_timeline_export_to_packed_with_progress,
       compose_fusion_timeline_export_to_packed_with_progress>(table);
  wire<FunctionId::optimal_group_photo_compose_fusion_timeline_preview_with_progress,
       compose_fusion_timeline_preview_with_progress>(table);
  wire<FunctionId::optimal_group_photo_export_apply_ops_to_jpeg, export_apply_ops_to_jpeg>(table);
  wire<FunctionId::optimal_group_photo_export_batch_from_packed_with_progress, export_batch_from_packed_with_progress>(
      table);
  wire<FunctionId::optimal_group_photo_export_batch_material_pack_with_progress,
       export_batch_material_pack_with_progress>(table);
  wire<FunctionId::optimal_group_photo_export_batch_psd_with_progress, export_batch_psd_with_progress>(table);
  wire<FunctionId::optimal_group_photo_compose_layered_psd_composite_with_progress,
       compose_layered_psd_composite_with_progress>(table);
  wire<FunctionId::optimal_group_photo_export_batch_packed_with_progress, export_batch_packed_with_progress>(table);
  wire<FunctionId::optimal_group_photo_export_batch_with_progress, export_batch_with_progress>(table);
  wire<FunctionId::optimal_group_photo_preview_apply_ops_to_packed, preview_apply_ops_to_packed>(table);
  wire<FunctionId::optimal_group_photo_preview_batch_from_packed_with_progress,
       preview_batch_from_packed_with_progress>(table);
  wire<FunctionId::optimal_group_photo_preview_batch_with_progress, preview_batch_with_progress>(table);
  wire<FunctionId::optimal_group_photo_prepare_inpaint_fusion_roi, prepare_inpaint_fusion_roi>(table);
  wire<FunctionId::optimal_group_photo_clone_stamp_apply, clone_stamp_apply_to_file>(table);
  wire<FunctionId::optimal_group_photo_clone_stamp_apply_to_packed, clone_stamp_apply_to_packed>(table);
  wire<FunctionId::optimal_group_photo_prepare_ai_inpaint_reference, prepare_ai_inpaint_reference>(table);
  wire<FunctionId::optimal_group_photo_prepare_ai_inpaint_upload, prepare_ai_inpaint_upload>(table);
  wire<FunctionId::optimal_group_photo_apply_prior_ai_edits_on_packed, apply_prior_ai_edits_on_packed>(table);
  wire<FunctionId::sp_analyze_image_for_smart_pick, analyze_image_for_smart_pick>(table);
  wire<FunctionId::batch_process_with_progress, batch_process_with_progress>(table);
  wire<FunctionId::batch_process_with_target_persons_progress, batch_process_with_target_persons_progress>(table);
  // This call takes its place in the same queue as other bridge work, so it starts once a worker
  // is free. With four processors and four long jobs running, it waits until one of them ends.
  wire<FunctionId::cancel_all_face_tasks, cancel_all_face_tasks>(table);
  wire<FunctionId::cluster_faces, cluster_faces>(table);
  wire<FunctionId::cluster_from_prepared_image_results, cluster_from_prepared_image_results>(table);
  wire<FunctionId::get_last_cluster_result, get_last_cluster_result>(table);
  wire<FunctionId::calculate_similarity, calculate_similarity>(table);
  wire<FunctionId::extract_face_embedding, extract_face_embedding>(table);
  wire<FunctionId::load_ocr, load_ocr>(table);
  wire<FunctionId::ocr_detect, ocr_detect>(table);
  wire<FunctionId::ocr_detect_batch, ocr_detect_batch>(table);
  wire<FunctionId::ocr_detect_batch_with_progress, ocr_detect_batch_with_progress>(table);
  wire<FunctionId::get_last_ocr_detect_batch_result, get_last_ocr_detect_batch_result>(table);
  wire<FunctionId::chinese_ner_extract_person_names, chinese_ner_extract_person_names>(table);
  wire<FunctionId::load_chinese_ner, load_chinese_ner_model>(table);
  wire<FunctionId::fc_scene_split_with_progress, fc_scene_split_with_progress>(table);
  wire<FunctionId::fc_take_scene_split_labels, fc_take_scene_split_labels>(table);
  wire<FunctionId::ogp_enrich_image_face_result_with_landmarks106, enrich_faces_with_landmarks_106>(table);
  wire<FunctionId::ogp_run_import_pipeline_batch_with_progress, run_import_pipeline_batch_with_progress>(table);
  wire<FunctionId::ogp_take_import_pipeline_batch_result, take_import_pipeline_batch_result>(table);
  wire<FunctionId::ogp_warmup_import_models, warm_up_import_models>(table);
  wire<FunctionId::cancel_ogp_import_tasks, cancel_ogp_import_tasks>(table);
  wire<FunctionId::solve_tone_equalizer_curve, solve_tone_equalizer_curve>(table);
  wire<FunctionId::cleanup_disk_cache, cleanup_disk_cache>(table);
  wire<FunctionId::init_preview_session, open_preview_session>(table);
  wire<FunctionId::release_all_preview_sessions, release_all_preview_sessions>(table);
  wire<FunctionId::release_eye_detection, release_eye_detection>(table);
  wire<FunctionId::release_inpaint, release_inpaint>(table);
  wire<FunctionId::release_preview_session, release_preview_session>(table);
  wire<FunctionId::preview_body_notice, preview_body_notice>(table);
  wire<FunctionId::retouch_portrait_image, retouch_portrait_image>(table);
  wire<FunctionId::save_preview_thumbnail, save_preview_thumbnail>(table);
  wire<FunctionId::update_preview, update_preview_job>(table);
  // An id without a line above still has a null slot here. Leaving a line out therefore compiles,
  // and shows only at run time as the error reply.
  return table;
}

// Being constexpr, the table is complete before any code runs, so even a call made during static
// initialisation finds its slots filled. Nothing can change it afterwards.
constexpr DispatchTable kDispatchTable = make_dispatch_table();

// Takes over both duties of a wire function for an id whose slot is empty: it frees the argument
// buffer and posts a reply on the port, so that the app's call ends with an error instead of
// staying unanswered.
void reply_not_built(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len) {
  // The engine owns the buffer from the call on, so it is freed although nobody reads it. The
  // allocator needs the allocated length here, not the data length. The temporary's destructor
  // calls release again, which then finds a null pointer and does nothing.
  ArgumentBuffer(buf, alloc_len).release();
  post_error_reply(port, fmt::format("bridge function {} is not built yet", func_id));
}

}  // namespace

// One comparison covers both ends of the range. With ids 1 to 130 the limit is 129: id 130 gives
// 129 and passes, id 131 gives 130 and aborts, id 0 gives 4294967295 and id -5 gives 4294967290,
// so both abort too. Being noexcept, the function ends the process if an exception reaches its
// edge.
void dispatch(int32_t func_id, int64_t port, uint8_t* buf, int32_t alloc_len, int32_t data_len) noexcept {
  // Unsigned, so that ids below the first one wrap around and fail the same test.
  if (static_cast<uint32_t>(func_id) - static_cast<uint32_t>(bridge::kFirstFunctionId) > kFunctionCount - 1) {
    // No reply is posted and the buffer is not freed on this path, since the process ends here.
    abort_with(fmt::format("bridge function id {} is out of range (entered unreachable code)", func_id));
  }
  // The range test has to come first, because std::array does not promise to check an index given
  // in brackets.
  const WireFunction wire = kDispatchTable[static_cast<size_t>(func_id - bridge::kFirstFunctionId)];
  // An empty slot must be caught before the call below, since calling a null function pointer is
  // undefined behaviour.
  if (wire == nullptr) return reply_not_built(func_id, port, buf, alloc_len);
  // The buffer now belongs to the wire function, which frees it before returning, so buf must not
  // be touched after this line. A fault while decoding is answered through the port and does not
  // come back here.
  wire(port, buf, alloc_len, data_len);
}

// Reads the same table as dispatch, so the two agree on which ids have a function. The id must
// already be known to lie in range, as it is used as an index directly.
bool is_built(int32_t func_id) noexcept {
  return kDispatchTable[static_cast<size_t>(func_id - bridge::kFirstFunctionId)] != nullptr;
}

}  // namespace engine
