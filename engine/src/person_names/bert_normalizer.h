// The BERT normaliser: control characters out, white space to ' ', spaces around CJK ideographs,
// accents stripped (NFD without non-spacing marks) and lower case, each step keeping the alignment.
#pragma once

#include "person_names/aligned_text.h"
#include "person_names/bert_tokenizer.h"

namespace engine {

AlignedText bert_normalize(const AlignedText& text, const BertNormalizerOptions& options);

}  // namespace engine
