/*
 * Searches a very large photo in overlapping windows, with an extra pass over the whole photo when
 * window_face_screen yields a screen. The passes run side by side on the session pool, each
 * writing its own slot, and the second looks at whole-pass faces are queued behind them. Once the
 * pool has returned, a single thread judges the whole-pass faces, screens the window faces, shifts
 * them into photo pixels and joins them in pass order, so timing does not change the order of the
 * result. That list can still hold one face several times; merge_window_faces is the separate step
 * that reduces it.
 */
#include "face/detection/large_photo_windows.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "face/detection/detection_window_plan.h"
#include "face/detection/face_box_filters.h"
#include "face/detection/face_detection.h"
#include "face/detection/growing_pool_runs.h"
#include "face/detection/whole_pass_confirmation.h"
#include "face/detection/window_face_screen.h"
#include "image/image_crop.h"
#include "runtime/logging.h"

namespace engine {
namespace {

// Resamples the window straight from the photo's rows, so no copy of the window is made. Faces
// come back in window pixels.
std::expected<std::vector<DetectedFace>, EngineError> detect_window(const SlotModel& detector, const Rgb8Image& photo,
                                                                    uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                                                                    float threshold) {
  return detect_faces_in_region_rgb8(detector, photo, x, y, w, h, threshold);
}

// The float form cuts the window out first. Going through detect_faces_tiled means that a window
// which itself met the long-photo rule would be split again; either way the faces are in window
// pixels.
std::expected<std::vector<DetectedFace>, EngineError> detect_window(const SlotModel& detector,
                                                                    const DecodedImage& photo, uint32_t x, uint32_t y,
                                                                    uint32_t w, uint32_t h, float threshold) {
  return detect_faces_tiled(detector, crop_image(photo, x, y, w, h), w, h, threshold);
}

// A single pass whatever the photo's shape, since the windows are run as passes of their own. Its
// boxes are already in photo pixels and need no shift.
std::expected<std::vector<DetectedFace>, EngineError> detect_whole(const SlotModel& detector, const Rgb8Image& photo,
                                                                   float threshold) {
  return detect_faces_once_rgb8(detector, photo, photo.width, photo.height, threshold);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_whole(const SlotModel& detector,
                                                                   const DecodedImage& photo, float threshold) {
  return detect_faces_once(detector, photo, photo.width, photo.height, threshold);
}

// What the whole pass found and what the screen did with the windows' faces, for the diagnostics line.
struct ScreenCounts {
  size_t whole_pass = 0;
  // Such a face has passed the screen first, so it is counted under the verdict `kept` as well.
  size_t dropped_with_whole_pass = 0;  // window faces on a whole-pass face its second look dropped
  std::array<size_t, 4> verdicts{};  // by WindowFaceVerdict
  // The verdict's value is the array index, so the enumeration must stay within 0 to 3; a fifth
  // verdict needs a larger array.
  void count(WindowFaceVerdict verdict) { ++verdicts[static_cast<size_t>(verdict)]; }
  size_t of(WindowFaceVerdict verdict) const { return verdicts[static_cast<size_t>(verdict)]; }
};

void log_screen(std::string_view log_module, const WindowFaceScreen& screen, const ScreenCounts& counts,
                const WholePassCheck& check) {
  log_info(log_module,
           "{} window_screen whole_pass={} confirmed={} left_to_whole_pass={} unsure={} cut_by_window_edge={} "
           "dropped_with_whole_pass={} (largest_window_face={:.0f} window_threshold={:.3f})",
           kLargeFaceDiagTag, counts.whole_pass, check.confirmed.size(),
           counts.of(WindowFaceVerdict::left_to_whole_pass), counts.of(WindowFaceVerdict::unsure),
           counts.of(WindowFaceVerdict::cut_by_window_edge), counts.dropped_with_whole_pass,
           screen.largest_window_face, screen.window_threshold);
}

// What one pass of the search found: empty while it has not run (a pass before it failed).
using PassResult = std::optional<std::expected<std::vector<DetectedFace>, EngineError>>;

// The looks' scores once every look has run (a look left unrun, after a failed pass, is never judged).
std::vector<std::expected<float, EngineError>> looks_done(
    std::vector<std::optional<std::expected<float, EngineError>>> looks) {
  // The list keeps its length and order, because look k belongs to whole-pass face k. A look that
  // did not run becomes an error in its place instead of being left out, which would pair the
  // later scores with the wrong faces.
  std::vector<std::expected<float, EngineError>> done;
  done.reserve(looks.size());
  for (auto& look : looks) {
    done.push_back(look ? std::move(*look) : std::unexpected(EngineError{"整图人脸未复核", {}}));
  }
  return done;
}

// Calls `on_window` with the windows done so far, one call at a time, from whichever thread finished one.
class WindowProgress {
 public:
  // Keeps a reference to the callback, which must outlive this object; both last for the whole of
  // detect_windows_of.
  WindowProgress(const WindowDone& on_window, uint64_t total) : on_window_(on_window), total_(total) {}
  void window_done() {
    if (!on_window_) return;
    // The lock covers the call as well as the count, so the callback sees 1, 2, 3 in order. With
    // the call outside it, a thread holding 5 could report before the one holding 4. A slow
    // callback thus delays other sessions that finish a window.
    const std::scoped_lock lock(mutex_);
    on_window_(++done_, total_);
  }

 private:
  const WindowDone& on_window_;
  const uint64_t total_;
  std::mutex mutex_;
  uint64_t done_ = 0;
};

template <class Photo>
std::expected<std::vector<DetectedFace>, EngineError> detect_windows_of(const SlotModel& detector, const Photo& photo,
                                                                        float threshold, std::string_view log_module,
                                                                        const WindowDone& on_window, const WindowGrid& grid,
                                                                        const DetectorSessionPool& sessions) {
  const std::vector<uint32_t> xs = sliding_window_starts(photo.width, grid);
  const std::vector<uint32_t> ys = sliding_window_starts(photo.height, grid);
  // Widened before multiplying, and also the total that progress is reported against; the whole
  // pass and the second looks are not part of it.
  const uint64_t window_count = uint64_t{xs.size()} * ys.size();
  log_info(log_module, "超大图改走分块检测: 原图 {}x{}, 横向 {} 块, 纵向 {} 块, 共 {} 块, 步长 {}", photo.width,
           photo.height, xs.size(), ys.size(), window_count, grid.step);
  // Without a screen there is no whole pass, and every window face is kept for the later merge.
  const std::optional<WindowFaceScreen> screen =
      window_face_screen(photo.width, photo.height, grid, threshold, detector_min_face_px(detector, log_module));
  std::vector<PhotoWindow> places;
  places.reserve(window_count);
  for (const uint32_t y : ys) {
    for (const uint32_t x : xs) {
      // Windows at the right and bottom edges are cut to the photo. The position in `places` is
      // row * xs.size() + column: with 5 columns, row 2, column 3 is place 13, which is pass 14
      // when the whole pass comes first and pass 13 otherwise.
      places.push_back({x, y, std::min(photo.width - x, grid.side), std::min(photo.height - y, grid.side)});
    }
  }
  // Pass 0 is the whole photo when it is searched too; the windows follow, rows outer. The passes may run side
  // by side, each into its own slot; they are merged below in this order, so the result is the one of a scan.
  // The second look at each face of the whole pass is queued behind the windows once that pass is done, so that
  // the looks fill the sessions the last windows leave idle.
  const size_t first_window = screen ? 1 : 0;
  // Run numbers from here on are second looks. With 20 windows and a whole pass this is 21, so
  // three whole-pass faces become runs 21 to 23 and fill looks 0 to 2.
  const size_t pass_count = first_window + places.size();
  // Sized before any thread starts and not resized afterwards, so threads can write their separate
  // elements without a lock.
  std::vector<PassResult> passes(pass_count);
  std::vector<std::optional<std::expected<float, EngineError>>> looks;
  std::atomic<bool> failed{false};
  WindowProgress progress(on_window, window_count);
  run_growing_on_pool(sessions, detector, pass_count, [&](size_t i, const SlotModel& session, GrowingRuns& runs) {
    // After a failure the remaining runs are still handed out but return at once, leaving their
    // slots empty. Runs already under way finish normally.
    if (failed.load()) return;
    if (i >= pass_count) {
      // Looks are queued only after pass 0 has stored its faces, and the queue's mutex makes those
      // writes visible to whichever thread claims a look. The faces must stay in place until the
      // pool returns, since looks read them there.
      looks[i - pass_count] = whole_pass_second_look(session, photo, passes.front()->value()[i - pass_count]);
      return;
    }
    if (i < first_window) {
      passes[i] = detect_whole(session, photo, threshold);
      if (*passes[i]) {
        // The slots must exist before add() publishes the runs, because another session may claim
        // one immediately. This is the one place that adds runs, so their numbers begin exactly at
        // pass_count. A whole pass without faces adds none.
        looks.resize(passes[i]->value().size());
        runs.add(looks.size());
      }
    } else {
      const PhotoWindow& place = places[i - first_window];
      passes[i] = detect_window(session, photo, place.x, place.y, place.width, place.height, threshold);
    }
    if (!*passes[i]) {
      failed.store(true);
    } else if (i >= first_window) {
      progress.window_done();
    }
  });
  // Empty slots are skipped, so the error returned is that of the lowest-numbered pass that
  // failed, which need not be the first to fail in time. Beyond this check no pass was skipped,
  // and each value() below holds a result.
  const auto first_failed = std::ranges::find_if(passes, [](const PassResult& pass) { return pass && !*pass; });
  if (first_failed != passes.end()) return std::unexpected(std::move(first_failed->value().error()));

  std::vector<DetectedFace> merged;
  ScreenCounts counts;
  WholePassCheck whole_check;
  if (screen) {
    counts.whole_pass = passes.front()->value().size();
    // The pool has returned, so the faces can be moved out now; their number was taken the line
    // before. A failed second look is not seen by the search for failed passes and is left to this
    // call to report.
    auto checked = judge_whole_pass_faces(std::move(passes.front()->value()), looks_done(std::move(looks)));
    if (!checked) return std::unexpected(std::move(checked.error()));
    whole_check = std::move(*checked);
    // Copied, not moved: the log line at the end still reads the confirmed list.
    merged = whole_check.confirmed;
  }
  for (size_t w = 0; w < places.size(); ++w) {
    const PhotoWindow& place = places[w];
    for (auto& face : passes[first_window + w]->value()) {
      // The screen judges the face in window pixels together with its window, so it has to run
      // before the shift.
      const WindowFaceVerdict verdict = screen ? screen_window_face(*screen, place, face) : WindowFaceVerdict::kept;
      counts.count(verdict);
      if (verdict != WindowFaceVerdict::kept) continue;
      shift_face_into_photo(face, place.x, place.y);
      // drops() is asked after the shift, when the box is in photo pixels like those of the whole
      // pass: x = 50 in a window starting at 2400 is compared as 2450.
      if (whole_check.drops(face.box)) {
        ++counts.dropped_with_whole_pass;
        continue;
      }
      merged.push_back(std::move(face));
    }
  }
  if (screen) log_screen(log_module, *screen, counts, whole_check);
  return merged;
}

}  // namespace

// Moves the box's corner and leaves its size alone: x = 12.5 in a window at 2048 becomes 2060.5.
// The face is changed in place, so a second call would shift it twice.
void shift_face_into_photo(DetectedFace& face, uint32_t x, uint32_t y) {
  const float dx = static_cast<float>(x);
  const float dy = static_cast<float>(y);
  face.box.x += dx;
  face.box.y += dy;
  // Landmarks are optional; a face without them is finished once its box has moved.
  if (!face.landmarks) return;
  FaceLandmark& l = *face.landmarks;
  // All five points must move with the box, or the landmarks would stay in window pixels.
  for (FacePoint* p : {&l.left_eye, &l.right_eye, &l.nose, &l.left_mouth, &l.right_mouth}) {
    p->x += dx;
    p->y += dy;
  }
}

// The two overloads instantiate detect_windows_of for their pixel type, which in turn selects the
// matching detect_window and detect_whole.
std::expected<std::vector<DetectedFace>, EngineError> detect_in_photo_windows(const SlotModel& detector,
                                                                              const Rgb8Image& photo, float threshold,
                                                                              std::string_view log_module,
                                                                              const WindowDone& on_window,
                                                                              const WindowGrid& grid,
                                                                              const DetectorSessionPool& sessions) {
  return detect_windows_of(detector, photo, threshold, log_module, on_window, grid, sessions);
}

std::expected<std::vector<DetectedFace>, EngineError> detect_in_photo_windows(const SlotModel& detector,
                                                                              const DecodedImage& photo,
                                                                              float threshold,
                                                                              std::string_view log_module,
                                                                              const WindowDone& on_window,
                                                                              const WindowGrid& grid,
                                                                              const DetectorSessionPool& sessions) {
  return detect_windows_of(detector, photo, threshold, log_module, on_window, grid, sessions);
}

// Expects faces in photo pixels, since overlaps between windows are measured here. Width and
// height appear in the log alone and clamp nothing.
std::vector<DetectedFace> merge_window_faces(std::vector<DetectedFace> merged, uint32_t width, uint32_t height,
                                             std::string_view log_module) {
  const size_t raw = merged.size();
  std::vector<DetectedFace> suppressed = nms_faces(std::move(merged));
  const size_t after_nms = suppressed.size();
  // Nested boxes need a step of their own because their IoU can be low: a 100x100 box inside a
  // 300x300 one has 10,000 / 90,000 = 0.11, well under the 0.4 that suppression acts on.
  std::vector<DetectedFace> kept = dedup_nested_faces(std::move(suppressed));
  if (kept.size() < after_nms) {
    log_info(log_module, "{} nested_suppress removed={} (nms_to={} -> kept={})", kLargeFaceDiagTag,
             after_nms - kept.size(), after_nms, kept.size());
  }
  log_info(log_module, "{} tiled_detect image={}x{} raw={} nms_to={} nested_to={} (iou={})", kLargeFaceDiagTag, width,
           height, raw, after_nms, kept.size(), kWindowMergeIou);
  log_info(log_module, "超大图分块检测完成: 合并后 {} 张人脸", kept.size());
  return kept;
}

}  // namespace engine
