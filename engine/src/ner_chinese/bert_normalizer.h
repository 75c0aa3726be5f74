// The BERT normaliser: control characters out, white space to ' ', spaces around CJK ideographs,
// accents stripped (NFD without non-spacing marks) and lower case, each step keeping the alignment.
#pragma once

#include "ner_chinese/aligned_text.h"
#include "ner_chinese/bert_tokenizer.h"

namespace engine {

AlignedText bert_normalize(const AlignedText& text, const BertNormalizerOptions& options);

}  // namespace engine
