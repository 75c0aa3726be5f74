/*
 * Cuts one word into vocabulary pieces by greedy search and appends their ids and byte ranges to
 * the caller's encoding. Each round tries the longest remaining stretch and shortens it from the
 * right until the vocabulary has it. The unknown token must exist even if no word needs it.
 */
#include "person_names/word_piece.h"

#include <optional>

namespace engine {
namespace {

std::string piece_text(const std::string& prefix, const AlignedText& word, size_t from, size_t to) {
  AlignedText piece(word.begin() + static_cast<std::ptrdiff_t>(from), word.begin() + static_cast<std::ptrdiff_t>(to));
  return from > 0 ? prefix + to_utf8(piece) : to_utf8(piece);
}

}  // namespace

std::expected<void, std::string> word_piece_tokenize(const WordPieceModel& model, const AlignedText& word,
                                                     TokenEncoding& out) {
  if (word.empty()) return {};
  const auto unk = model.vocab.find(model.unk_token);
  if (unk == model.vocab.end()) return std::unexpected("WordPiece 词表缺少未知词 " + model.unk_token);
  const std::pair<size_t, size_t> whole{word.front().start, word.back().end};
  if (word.size() > model.max_input_chars_per_word) {
    out.ids.push_back(unk->second);
    out.offsets.push_back(whole);
    return {};
  }
  // Pieces are gathered apart from `out`, so a word that fails halfway leaves just the unknown
  // token.
  TokenEncoding pieces;
  for (size_t start = 0; start < word.size();) {
    std::optional<uint32_t> found;
    size_t end = word.size();
    // With "play" and "##ing" in the vocabulary, "playing" shrinks to "play", then "##ing" matches
    // at once.
    for (; end > start; --end) {
      const auto entry = model.vocab.find(piece_text(model.continuing_subword_prefix, word, start, end));
      if (entry != model.vocab.end()) {
        found = entry->second;
        break;
      }
    }
    if (!found) {
      out.ids.push_back(unk->second);
      out.offsets.push_back(whole);
      return {};
    }
    pieces.ids.push_back(*found);
    pieces.offsets.emplace_back(word[start].start, word[end - 1].end);
    start = end;
  }
  out.ids.insert(out.ids.end(), pieces.ids.begin(), pieces.ids.end());
  out.offsets.insert(out.offsets.end(), pieces.offsets.begin(), pieces.offsets.end());
  return {};
}

}  // namespace engine
