// Bridge functions of face clustering: the batch jobs and their results, avatars, embeddings, badge text
// recognition, person names and scene splitting.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bridge/declaration.h"
#include "bridge/function_ids.h"
#include "bridge/records/cluster.h"
#include "bridge/records/cluster_face_input.h"
#include "bridge/records/face.h"
#include "bridge/records/face_avatar.h"
#include "bridge/records/progress.h"

namespace bridge {

// An absent optional is one zero flag byte and differs from a present false or 0: optional<bool>
// takes 1 or 2 bytes, optional<float> 1 or 5. The last two thresholds share a type, so swapping
// them on one side still passes the compile-time comparison. Unlike the void progress jobs, this
// call also carries its result in its own reply.
template <>
struct Declaration<FunctionId::batch_process_with_progress>
    : Declared<ClusterResult(std::vector<std::string> image_paths, double similarity_threshold,
                             bool single_face_per_image, StreamOf<ClusterProgress> progress,
                             std::optional<bool> enable_saliency_detection, std::optional<float> saliency_threshold,
                             std::optional<bool> use_whole_image_if_no_face,
                             std::optional<float> face_quality_threshold,
                             std::optional<float> face_detect_score_threshold, std::optional<bool> skip_clustering)> {};
// Each inner embedding has its own count, so the wire format does not force equal lengths. Two
// embeddings of 3 floats take 4 + 2 * (4 + 12) = 36 bytes. The optionals end at
// face_quality_threshold; the two that follow it in batch_process_with_progress do not exist here.
template <>
struct Declaration<FunctionId::batch_process_with_target_persons_progress>
    : Declared<ClusterResult(std::vector<std::string> image_paths, std::vector<std::vector<float>> target_embeddings,
                             double similarity_threshold, bool single_face_per_image,
                             StreamOf<ClusterProgress> progress, std::optional<bool> enable_saliency_detection,
                             std::optional<float> saliency_threshold, std::optional<bool> use_whole_image_if_no_face,
                             std::optional<float> face_quality_threshold)> {};
template <>
struct Declaration<FunctionId::cluster_from_prepared_image_results>
    : Declared<ClusterResult(std::vector<ImageFaceResult> image_results, double similarity_threshold,
                             StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::cluster_faces>
    : Declared<std::vector<FaceCluster>(std::vector<ClusterFaceInput> inputs, double similarity_threshold)> {};
template <>
struct Declaration<FunctionId::get_last_cluster_result> : Declared<ClusterResult()> {};
template <>
struct Declaration<FunctionId::cancel_all_face_tasks> : Declared<uint64_t()> {};
// Both vectors travel with their own counts, so a and b can arrive with different lengths; the
// declaration does not rule that out.
template <>
struct Declaration<FunctionId::calculate_similarity> : Declared<double(std::vector<float> a, std::vector<float> b)> {};
template <>
struct Declaration<FunctionId::extract_face_embedding>
    : Declared<std::vector<float>(std::string image_path, FaceBox box)> {};

// Each landmark coordinate is a separate optional, so the format allows an x without its y. With
// all ten coordinates and the size absent, the tail of the message is 11 zero flag bytes. The ten
// coordinates share one type, so their order is not protected by the signature comparison and must
// be kept equal by hand on both sides.
template <>
struct Declaration<FunctionId::extract_face_avatar>
    : Declared<std::vector<uint8_t>(
          std::string path, float x, float y, float width, float height, std::optional<float> left_eye_x,
          std::optional<float> left_eye_y, std::optional<float> right_eye_x, std::optional<float> right_eye_y,
          std::optional<float> nose_x, std::optional<float> nose_y, std::optional<float> left_mouth_x,
          std::optional<float> left_mouth_y, std::optional<float> right_mouth_x, std::optional<float> right_mouth_y,
          std::optional<uint32_t> size)> {};
// The unused bool still occupies one byte between the requests and upper_body, so it has to stay
// in both signatures. The two bools are adjacent and of one type: exchanging them would compile.
template <>
struct Declaration<FunctionId::extract_face_avatars_batch>
    : Declared<void(std::vector<FaceAvatarBatchItem> requests, bool unused, bool upper_body,
                    StreamOf<FaceAvatarBatchProgress> progress)> {};
// An empty inner list still takes its 4-byte count, so it keeps its position and the entries after
// it do not shift.
template <>
struct Declaration<FunctionId::get_last_face_avatar_batch_result> : Declared<std::vector<std::vector<uint8_t>>()> {};

// Five paths come first, then five keys in the same model order. As all ten are String, the
// signature comparison notices a missing or added one but not two that were exchanged.
template <>
struct Declaration<FunctionId::load_ocr>
    : Declared<void(std::string detector_server_path, std::string detector_mobile_path, std::string classifier_path,
                    std::string recognizer_server_path, std::string recognizer_mobile_path,
                    std::string detector_server_key, std::string detector_mobile_key, std::string classifier_key,
                    std::string recognizer_server_key, std::string recognizer_mobile_key)> {};
template <>
struct Declaration<FunctionId::ocr_detect> : Declared<std::vector<std::string>(std::string image_path, bool fast_ocr)> {
};
template <>
struct Declaration<FunctionId::ocr_detect_batch>
    : Declared<std::vector<std::string>(std::vector<std::string> image_paths, bool fast_ocr)> {};
// This progress call returns the whole list in its reply as well; get_last_ocr_detect_batch_result
// declares the same list type without arguments.
template <>
struct Declaration<FunctionId::ocr_detect_batch_with_progress>
    : Declared<std::vector<std::string>(std::vector<std::string> image_paths, bool fast_ocr,
                                        StreamOf<OcrBatchProgress> progress)> {};
template <>
struct Declaration<FunctionId::get_last_ocr_detect_batch_result> : Declared<std::vector<std::string>()> {};

// The second String is part of the layout even though it is unused: left empty, it still costs its
// 4-byte count.
template <>
struct Declaration<FunctionId::load_chinese_ner> : Declared<void(std::string model_path, std::string unused)> {};
// The optional sits inside the list, so a text without a name can be reported as a single zero
// flag byte in its place, distinct from a present empty String.
template <>
struct Declaration<FunctionId::chinese_ner_extract_person_names>
    : Declared<std::vector<std::optional<std::string>>(std::vector<std::string> texts)> {};

// The mode is a plain uint32, so the codec passes on every value without a range check. The reply
// is void; the labels have their own call, fc_take_scene_split_labels.
template <>
struct Declaration<FunctionId::fc_scene_split_with_progress>
    : Declared<void(std::string onnx_file, std::optional<std::string> saliency_onnx_file, uint32_t scene_split_mode,
                    double sensitivity, std::vector<std::string> image_paths, StreamOf<ClusterProgress> progress)> {};
template <>
struct Declaration<FunctionId::fc_take_scene_split_labels> : Declared<std::vector<int32_t>()> {};

}  // namespace bridge
