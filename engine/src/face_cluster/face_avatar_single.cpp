#include "face_cluster/face_avatar_single.h"

#include "face_cluster/face_avatar_decode.h"
#include "image/image_dimensions.h"
#include "image/raw/raw_extensions.h"

namespace engine {

std::expected<std::vector<uint8_t>, EngineError> cut_single_face_avatar(const FaceAvatarRequest& request,
                                                                        SingleAvatarGate& gate, DecodeBudget& budget) {
  const std::string& path = request.image_path;
  const auto size = read_image_dimensions(path);
  if (!size) return std::unexpected(size.error());

  SingleAvatarTicket ticket(gate);
  const DecodeBudgetGrant grant(single_avatar_charge(is_raw_extension(path), size->width, size->height), budget);
  auto avatar = [&]() -> std::expected<std::vector<uint8_t>, EngineError> {
    const auto image = decode_single_avatar_photo(path);
    if (!image) return std::unexpected(image.error());
    return crop_face_avatar(*image, size->width, size->height, request, false);
  }();
  // The gate opens before the booking is given back.
  ticket.leave();
  return avatar;
}

std::expected<std::vector<uint8_t>, EngineError> extract_face_avatar(
    const std::string& path, float x, float y, float width, float height, std::optional<float> left_eye_x,
    std::optional<float> left_eye_y, std::optional<float> right_eye_x, std::optional<float> right_eye_y,
    std::optional<float> nose_x, std::optional<float> nose_y, std::optional<float> left_mouth_x,
    std::optional<float> left_mouth_y, std::optional<float> right_mouth_x, std::optional<float> right_mouth_y,
    std::optional<uint32_t> size) {
  const FaceAvatarRequest request{path,          x,           y,      width,  height,       left_eye_x,   left_eye_y,
                                  right_eye_x,   right_eye_y, nose_x, nose_y, left_mouth_x, left_mouth_y, right_mouth_x,
                                  right_mouth_y, size};
  return cut_single_face_avatar(request, single_avatar_gate(), process_decode_budget());
}

}  // namespace engine
