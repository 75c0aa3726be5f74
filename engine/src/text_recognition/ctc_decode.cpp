/*
 * Turns the recogniser's table of class probabilities into text with a score; the alphabet comes
 * first, because its class count is the row length by which the table is cut.
 */
#include "text_recognition/ctc_decode.h"

#include <algorithm>

namespace engine {

CtcAlphabet CtcAlphabet::from_listing(std::string_view listing, size_t class_count) {
  CtcAlphabet alphabet;
  size_t start = 0;
  while (start <= listing.size()) {
    // Without a further newline find returns npos, which min turns into the listing's end; start
    // then passes the size and the loop ends.
    const size_t end = std::min(listing.find('\n', start), listing.size());
    std::string_view line = listing.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    alphabet.characters_.emplace_back(line);
    start = end + 1;
  }
  // "a\nb\n" splits into a, b and an empty entry, which is dropped here.
  if (!listing.empty() && listing.back() == '\n') alphabet.characters_.pop_back();
  if (class_count == alphabet.characters_.size() + 2) alphabet.characters_.emplace_back(" ");
  return alphabet;
}

OcrTextLine ctc_greedy_decode(std::span<const float> probabilities, size_t steps, const CtcAlphabet& alphabet) {
  const size_t classes = alphabet.class_count();
  OcrTextLine line;
  double score_sum = 0;
  size_t kept = 0;
  size_t previous = 0;
  for (size_t t = 0; t < steps; ++t) {
    const auto row = probabilities.subspan(t * classes, classes);
    const auto best = std::ranges::max_element(row);
    const auto index = static_cast<size_t>(best - row.begin());
    if (index != 0 && index != previous) {
      line.text += alphabet.character(index);
      score_sum += *best;
      ++kept;
    }
    // Blanks are remembered too, so classes 5 5 0 5 give two characters and 5 5 5 only one.
    previous = index;
  }
  line.score = kept == 0 ? 0.0f : static_cast<float>(score_sum / static_cast<double>(kept));
  return line;
}

}  // namespace engine
