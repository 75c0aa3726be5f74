#include "person_names/bert_tokenizer.h"

#include <algorithm>

#include "person_names/bert_normalizer.h"
#include "person_names/pre_tokenizer_pattern.h"
#include "person_names/word_piece.h"

namespace engine {
namespace {

struct AddedMatch {
  size_t begin;
  const AddedToken* token;
};

// The leftmost added token in `text` from `from`; the longest one where several start there.
std::optional<AddedMatch> next_added_token(std::string_view text, size_t from, const std::vector<AddedToken>& tokens) {
  std::optional<AddedMatch> best;
  for (const AddedToken& token : tokens) {
    const size_t at = text.find(token.content, from);
    if (at == std::string_view::npos) continue;
    if (!best || at < best->begin || (at == best->begin && token.content.size() > best->token->content.size())) {
      best = AddedMatch{at, &token};
    }
  }
  return best;
}

void append_special(TokenEncoding& out, const std::vector<SpecialTokenPiece>& pieces) {
  for (const SpecialTokenPiece& piece : pieces) {
    for (uint32_t id : piece.ids) {
      out.ids.push_back(id);
      out.offsets.emplace_back(0, 0);
    }
  }
}

}  // namespace

size_t SingleTemplate::added_count() const {
  size_t count = 0;
  for (const auto& piece : before) count += piece.ids.size();
  for (const auto& piece : after) count += piece.ids.size();
  return count;
}

std::expected<TokenEncoding, std::string> BertTokenizer::encode(std::string_view text, bool add_special_tokens) const {
  TokenEncoding body;
  auto tokenize_segment = [&](size_t begin, size_t end) -> std::expected<void, std::string> {
    AlignedText segment = aligned_text(text.substr(begin, end - begin), begin);
    if (normalizer_) segment = bert_normalize(segment, *normalizer_);
    const std::vector<AlignedText> words = pre_tokenizer_ ? pre_tokenizer_->split(segment)
                                                          : std::vector<AlignedText>{segment};
    for (const AlignedText& word : words) {
      if (auto done = word_piece_tokenize(model_, word, body); !done) return done;
    }
    return {};
  };
  // Added tokens are cut out of the raw text first and never normalised or split.
  for (size_t pos = 0; pos <= text.size();) {
    const auto added = next_added_token(text, pos, added_tokens_);
    const size_t segment_end = added ? added->begin : text.size();
    if (auto done = tokenize_segment(pos, segment_end); !done) return std::unexpected(done.error());
    if (!added) break;
    body.ids.push_back(added->token->id);
    body.offsets.emplace_back(added->begin, added->begin + added->token->content.size());
    pos = added->begin + added->token->content.size();
  }

  if (truncation_) {
    const size_t reserved = add_special_tokens ? template_.added_count() : 0;
    const size_t keep = *truncation_ > reserved ? *truncation_ - reserved : 0;
    if (body.ids.size() > keep) {
      body.ids.resize(keep);
      body.offsets.resize(keep);
    }
  }
  TokenEncoding out;
  if (add_special_tokens) append_special(out, template_.before);
  out.ids.insert(out.ids.end(), body.ids.begin(), body.ids.end());
  out.offsets.insert(out.offsets.end(), body.offsets.begin(), body.offsets.end());
  if (add_special_tokens) append_special(out, template_.after);

  if (padding_) {
    size_t target = std::max(out.ids.size(), padding_->length.value_or(0));
    if (padding_->multiple_of > 0 && target % padding_->multiple_of != 0) {
      target += padding_->multiple_of - target % padding_->multiple_of;
    }
    out.ids.resize(target, padding_->pad_id);
    out.offsets.resize(target, {0, 0});
  }
  return out;
}

}  // namespace engine
