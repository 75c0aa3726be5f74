#include "person_names/pre_tokenizer_pattern.h"

#include <dlfcn.h>

#include <array>
#include <cstdint>
#include <string_view>

#include <oniguruma.h>

#include "bridge/utf8.h"

namespace engine {
namespace {

// Group 1: a run of white space (removed); group 2: one punctuation character (isolated). ASCII symbols
// such as "$" or "+" count as punctuation, as BERT's basic tokenizer has it.
constexpr std::string_view kBertSplitPattern = R"((\p{White_Space}+)|([\p{P}!-/:-@\[-`{-~]))";

// Oniguruma is opened at run time into a scope of its own: the library also exports the POSIX names
// regcomp/regexec/regfree, which would otherwise take the place of the C library's for the whole process
// (mixing the two implementations deadlocks in regexec).
class Oniguruma {
 public:
  static const Oniguruma& get() {
    static const Oniguruma library;
    return library;
  }

  bool loaded() const { return handle_ != nullptr; }
  const std::string& load_error() const { return load_error_; }

  int (*initialize)(OnigEncoding encodings[], int count) = nullptr;
  int (*create)(OnigRegex*, const OnigUChar*, const OnigUChar*, OnigOptionType, OnigEncoding, OnigSyntaxType*,
                OnigErrorInfo*) = nullptr;
  void (*free_regex)(OnigRegex) = nullptr;
  int (*search)(OnigRegex, const OnigUChar*, const OnigUChar*, const OnigUChar*, const OnigUChar*, OnigRegion*,
                OnigOptionType) = nullptr;
  OnigRegion* (*region_new)() = nullptr;
  void (*region_free)(OnigRegion*, int) = nullptr;
  int (*error_code_to_str)(OnigUChar*, int, ...) = nullptr;
  OnigEncoding utf8 = nullptr;
  OnigSyntaxType* syntax = nullptr;

 private:
  Oniguruma() {
    handle_ = dlopen("libonig.so.5", RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
      load_error_ = dlerror();
      return;
    }
    const bool all = bind(initialize, "onig_initialize") && bind(create, "onig_new") &&
                     bind(free_regex, "onig_free") && bind(search, "onig_search") &&
                     bind(region_new, "onig_region_new") && bind(region_free, "onig_region_free") &&
                     bind(error_code_to_str, "onig_error_code_to_str") &&
                     bind(utf8, "OnigEncodingUTF8") && bind(syntax, "OnigSyntaxOniguruma");
    if (!all) {
      dlclose(handle_);
      handle_ = nullptr;
    }
  }

  template <class T>
  bool bind(T& target, const char* name) {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) {
      load_error_ = std::string("libonig.so.5 lacks ") + name;
      return false;
    }
    target = reinterpret_cast<T>(symbol);
    return true;
  }

  void* handle_ = nullptr;
  std::string load_error_;
};

struct RegionDeleter {
  void operator()(OnigRegion* region) const { Oniguruma::get().region_free(region, 1); }
};

std::string onig_error_text(int code, OnigErrorInfo* info) {
  const Oniguruma& onig = Oniguruma::get();
  std::array<OnigUChar, ONIG_MAX_ERROR_MESSAGE_LEN> message{};
  const int length = info != nullptr ? onig.error_code_to_str(message.data(), code, info)
                                     : onig.error_code_to_str(message.data(), code);
  return std::string(reinterpret_cast<const char*>(message.data()), static_cast<size_t>(length > 0 ? length : 0));
}

}  // namespace

struct PreTokenizerPattern::Compiled {
  regex_t* regex = nullptr;
  ~Compiled() {
    if (regex != nullptr) Oniguruma::get().free_regex(regex);
  }
};

PreTokenizerPattern::PreTokenizerPattern(std::unique_ptr<Compiled> compiled) : compiled_(std::move(compiled)) {}
PreTokenizerPattern::~PreTokenizerPattern() = default;

std::expected<std::shared_ptr<const PreTokenizerPattern>, std::string> PreTokenizerPattern::bert() {
  const Oniguruma& onig = Oniguruma::get();
  if (!onig.loaded()) return std::unexpected("pre_tokenizer 正则: " + onig.load_error());
  std::array<OnigEncoding, 1> encodings{onig.utf8};
  onig.initialize(encodings.data(), static_cast<int>(encodings.size()));
  auto compiled = std::make_unique<Compiled>();
  OnigErrorInfo info{};
  const auto* begin = reinterpret_cast<const OnigUChar*>(kBertSplitPattern.data());
  const int code = onig.create(&compiled->regex, begin, begin + kBertSplitPattern.size(), ONIG_OPTION_NONE,
                               onig.utf8, onig.syntax, &info);
  if (code != ONIG_NORMAL) return std::unexpected("pre_tokenizer 正则: " + onig_error_text(code, &info));
  return std::shared_ptr<const PreTokenizerPattern>(new PreTokenizerPattern(std::move(compiled)));
}

std::vector<AlignedText> PreTokenizerPattern::split(const AlignedText& text) const {
  // Byte positions of the UTF-8 form back to code point positions.
  std::string utf8;
  std::vector<size_t> char_at_byte;
  for (size_t i = 0; i < text.size(); ++i) {
    bridge::append_utf8(utf8, text[i].code);
    char_at_byte.resize(utf8.size(), i);
  }
  char_at_byte.push_back(text.size());

  std::vector<AlignedText> words;
  auto push_word = [&](size_t from, size_t to) {
    if (to > from) words.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(from), text.begin() + static_cast<std::ptrdiff_t>(to));
  };
  const Oniguruma& onig = Oniguruma::get();
  std::unique_ptr<OnigRegion, RegionDeleter> region(onig.region_new());
  const auto* start = reinterpret_cast<const OnigUChar*>(utf8.data());
  const auto* end = start + utf8.size();
  size_t word_begin = 0;
  size_t byte = 0;
  while (byte < utf8.size()) {
    const int found = onig.search(compiled_->regex, start, end, start + byte, end, region.get(), ONIG_OPTION_NONE);
    if (found < 0) break;
    const auto match_begin = static_cast<size_t>(region->beg[0]);
    const auto match_end = static_cast<size_t>(region->end[0]);
    push_word(word_begin, char_at_byte[match_begin]);
    const bool punctuation = region->beg[2] >= 0;
    if (punctuation) push_word(char_at_byte[match_begin], char_at_byte[match_end]);
    word_begin = char_at_byte[match_end];
    byte = match_end;
  }
  push_word(word_begin, text.size());
  return words;
}

}  // namespace engine
