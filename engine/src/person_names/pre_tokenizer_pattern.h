// The BERT pre-tokeniser: white space separates words and is dropped, every punctuation character is a
// word of its own. The splitting pattern is an Oniguruma regular expression (kept out of this header:
// oniguruma.h clashes with <regex.h>).
#pragma once

#include <expected>
#include <memory>
#include <string>
#include <vector>

#include "person_names/aligned_text.h"

namespace engine {

class PreTokenizerPattern {
 public:
  static std::expected<std::shared_ptr<const PreTokenizerPattern>, std::string> bert();
  ~PreTokenizerPattern();
  PreTokenizerPattern(const PreTokenizerPattern&) = delete;
  PreTokenizerPattern& operator=(const PreTokenizerPattern&) = delete;

  // The words of `text` in order, none empty.
  std::vector<AlignedText> split(const AlignedText& text) const;

 private:
  struct Compiled;
  explicit PreTokenizerPattern(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> compiled_;
};

}  // namespace engine
