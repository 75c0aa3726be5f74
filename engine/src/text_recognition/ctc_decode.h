// Greedy CTC decoding of the recogniser's per-step class probabilities.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text_recognition/ocr_types.h"

namespace engine {

// The recogniser's classes: 0 is the CTC blank, class i ≥ 1 is characters[i - 1].
class CtcAlphabet {
 public:
  // `listing` holds one character per line; `class_count` is the model's class dimension. When it is two
  // more than the lines, the last class is a space.
  static CtcAlphabet from_listing(std::string_view listing, size_t class_count);

  size_t class_count() const { return characters_.size() + 1; }
  // The character of a class ≥ 1.
  const std::string& character(size_t class_index) const { return characters_[class_index - 1]; }

 private:
  std::vector<std::string> characters_;
};

// `probabilities` holds steps × alphabet.class_count() values. Per step the likeliest class; repeats of the
// previous step's class and blanks are skipped. The score is the mean probability of the kept steps (0
// when none is kept).
OcrTextLine ctc_greedy_decode(std::span<const float> probabilities, size_t steps, const CtcAlphabet& alphabet);

}  // namespace engine
