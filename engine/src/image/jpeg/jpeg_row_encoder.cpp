/*
 * Compresses RGB rows to a JPEG in memory as they arrive, so the caller need not hold the whole
 * image. The order is start, then write_rows until the full height is reached, then finish, which
 * hands over the bytes. All three share one heap-allocated State that libjpeg's callbacks reach
 * through client_data. A libjpeg failure while writing or finishing marks the State as failed, and
 * later calls are refused.
 */
#include "image/jpeg/jpeg_row_encoder.h"

#include <csetjmp>
#include <new>
#include <cstdio>
#include <string>
#include <utility>

#include <fmt/format.h>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

namespace engine {

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to the call that
// started the step, with the library's own text kept. The bytes go into a vector that doubles as it fills.
struct JpegRowEncoder::State {
  jpeg_compress_struct compress{};
  jpeg_error_mgr errors{};
  jpeg_destination_mgr destination{};
  std::jmp_buf failure_point{};
  std::string failure;
  // While encoding, the size includes room not yet written; end_output trims it.
  std::vector<uint8_t> bytes;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t rows_written = 0;
  // Set once jpeg_create_compress has returned, so the destructor does not destroy a struct that
  // was never set up.
  bool started = false;
  bool failed = false;
  bool finished = false;

  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State() {
    if (started) jpeg_destroy_compress(&compress);
  }
};

namespace {

using State = JpegRowEncoder::State;

[[noreturn]] void jump_back(j_common_ptr common) {
  auto* state = static_cast<State*>(common->client_data);
  char text[JMSG_LENGTH_MAX] = {};
  (*common->err->format_message)(common, text);
  state->failure = text;
  // The jump runs no destructors in the frames it leaves, so nothing that needs one may be alive
  // in them.
  std::longjmp(state->failure_point, 1);
}

constexpr size_t kFirstOutputBytes = size_t{1} << 20;

State& state_of(j_compress_ptr compress) { return *static_cast<State*>(compress->client_data); }

// Room for the output from `used` bytes on: the vector grown to `size`, or the library's out-of-memory
// failure.
void give_room(j_compress_ptr compress, size_t used, size_t size) {
  State& state = state_of(compress);
  bool grown = true;
  try {
    state.bytes.resize(size);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  // Raised after the handler has ended, because jumping out of a catch block would leave the
  // exception unfinished.
  if (!grown) ERREXIT1(compress, JERR_OUT_OF_MEMORY, 0);
  // Set again after each resize, since the vector may have moved its storage.
  state.destination.next_output_byte = state.bytes.data() + used;
  state.destination.free_in_buffer = size - used;
}

void start_output(j_compress_ptr compress) { give_room(compress, 0, kFirstOutputBytes); }

// libjpeg calls this when the buffer is full, so the whole size counts as used: 1 MiB grows to 2
// MiB and writing goes on at offset 1 MiB.
boolean grow_output(j_compress_ptr compress) {
  const size_t used = state_of(compress).bytes.size();
  give_room(compress, used, 2 * used);
  return TRUE;
}

void end_output(j_compress_ptr compress) {
  State& state = state_of(compress);
  state.bytes.resize(state.bytes.size() - state.destination.free_in_buffer);
}

EngineError compress_error(const std::string& cause) { return EngineError{"JPEG 压缩失败: " + cause, {}}; }

// The parameters TurboJPEG sets for a 4:4:4 RGB image at `quality` without flags: the accurate DCT from
// quality 96 on, the fast one below.
void set_parameters(jpeg_compress_struct& compress, uint32_t width, uint32_t height, int quality) {
  compress.image_width = width;
  compress.image_height = height;
  compress.input_components = 3;
  compress.in_color_space = JCS_EXT_RGB;
  // Needs in_color_space to be set already, and resets the quality, DCT method and sampling, so
  // those are set after it.
  jpeg_set_defaults(&compress);
  jpeg_set_quality(&compress, quality, TRUE);
  compress.dct_method = quality >= 96 ? JDCT_ISLOW : JDCT_FASTEST;
  jpeg_set_colorspace(&compress, JCS_YCbCr);
  // Comes after jpeg_set_colorspace, which gives YCbCr luma a 2 × 2 factor; equal factors keep
  // colour at full resolution.
  for (int c = 0; c < compress.num_components; ++c) {
    compress.comp_info[c].h_samp_factor = 1;
    compress.comp_info[c].v_samp_factor = 1;
  }
}

std::expected<void, EngineError> still_open(const State& state) {
  if (state.failed) return std::unexpected(compress_error("之前的写入已失败"));
  if (state.finished) return std::unexpected(compress_error("图像已写完"));
  return {};
}

}  // namespace

JpegRowEncoder::JpegRowEncoder(std::unique_ptr<State> state) : state_(std::move(state)) {}
JpegRowEncoder::JpegRowEncoder(JpegRowEncoder&&) noexcept = default;
JpegRowEncoder& JpegRowEncoder::operator=(JpegRowEncoder&&) noexcept = default;
JpegRowEncoder::~JpegRowEncoder() = default;

std::expected<JpegRowEncoder, EngineError> JpegRowEncoder::start(uint32_t width, uint32_t height, int quality) {
  if (quality < 1 || quality > 100) {
    return std::unexpected(
        EngineError{fmt::format("JPEG 参数设置失败: quality {} is outside 1…100", quality), {}});
  }
  if (width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
    return std::unexpected(compress_error(fmt::format("图像尺寸 {}x{} 超出 JPEG 范围", width, height)));
  }
  auto state = std::make_unique<State>();
  state->width = width;
  state->height = height;
  State* raw = state.get();
  raw->compress.err = jpeg_std_error(&raw->errors);
  raw->errors.error_exit = jump_back;
  // Set before jpeg_create_compress, which keeps err and client_data but clears the rest of the
  // struct; dest therefore has to be set after it.
  raw->compress.client_data = raw;
  if (setjmp(raw->failure_point) != 0) return std::unexpected(compress_error(raw->failure));
  jpeg_create_compress(&raw->compress);
  raw->started = true;
  raw->destination.init_destination = start_output;
  raw->destination.empty_output_buffer = grow_output;
  raw->destination.term_destination = end_output;
  raw->compress.dest = &raw->destination;
  set_parameters(raw->compress, width, height, quality);
  jpeg_start_compress(&raw->compress, TRUE);
  return JpegRowEncoder(std::move(state));
}

std::expected<void, EngineError> JpegRowEncoder::write_rows(const uint8_t* rows, uint32_t count) {
  State& state = *state_;
  if (auto open = still_open(state); !open) return open;
  // rows_written never exceeds height, so the subtraction cannot wrap. With height 100 and 90 rows
  // written, a count of 11 is refused and the encoder stays failed.
  if (count > state.height - state.rows_written) {
    state.failed = true;
    return std::unexpected(compress_error(
        fmt::format("写入 {} 行超出图像高度 {}（已写 {} 行）", count, state.height, state.rows_written)));
  }
  // Rows are packed RGB with no padding between them.
  const size_t row_bytes = size_t{state.width} * 3;
  // Set anew in each call, because a jump to a point whose function has returned is undefined.
  if (setjmp(state.failure_point) != 0) {
    state.failed = true;
    return std::unexpected(compress_error(state.failure));
  }
  for (uint32_t done = 0; done < count;) {
    auto* row = const_cast<JSAMPROW>(rows + size_t{done} * row_bytes);  // libjpeg only reads it
    done += jpeg_write_scanlines(&state.compress, &row, 1);
  }
  state.rows_written += count;
  return {};
}

std::expected<std::vector<uint8_t>, EngineError> JpegRowEncoder::finish() {
  State& state = *state_;
  if (auto open = still_open(state); !open) return std::unexpected(std::move(open.error()));
  // Too few rows does not mark the encoder failed, so the caller can write the rest and call
  // finish again.
  if (state.rows_written != state.height) {
    return std::unexpected(
        compress_error(fmt::format("只写入了 {} 行，图像高 {} 行", state.rows_written, state.height)));
  }
  if (setjmp(state.failure_point) != 0) {
    state.failed = true;
    return std::unexpected(compress_error(state.failure));
  }
  // Flushes the remaining data and calls end_output, so the vector is at its true length before it
  // is moved out.
  jpeg_finish_compress(&state.compress);
  state.finished = true;
  return std::move(state.bytes);
}

}  // namespace engine
