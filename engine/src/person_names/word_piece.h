// WordPiece: the longest vocabulary entry from the start of a word, then "##"-continued pieces; a word
// that cannot be covered, or is too long, is the unknown token.
#pragma once

#include <expected>
#include <string>

#include "person_names/aligned_text.h"
#include "person_names/bert_tokenizer.h"

namespace engine {

// Appends the pieces of `word` to `out` with the byte ranges of their first and last characters.
std::expected<void, std::string> word_piece_tokenize(const WordPieceModel& model, const AlignedText& word,
                                                     TokenEncoding& out);

}  // namespace engine
