/*
 * Builds and parses the bracketed tags that carry an error's cause and model inside plain text.
 * parse_error_tag tries the structured form at each '[' of the text, and the older form only when
 * that finds nothing, so a structured tag wins even when an older one comes before it. The helpers
 * shorten the view they are given as they match; each candidate position gets its own view, so a
 * failed attempt leaves no trace.
 */
#include "bridge/error_tag.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

namespace bridge {
namespace {

constexpr std::string_view kDetailMarker = "|detail=";

bool consume(std::string_view& rest, std::string_view word) {
  if (!rest.starts_with(word)) return false;
  rest.remove_prefix(word.size());
  return true;
}

bool is_tag_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

void skip_tag_spaces(std::string_view& rest) {
  while (!rest.empty() && is_tag_space(rest.front())) rest.remove_prefix(1);
}

// The longest run of characters that are none of `stops`; none when it would be empty.
std::optional<std::string_view> take_run(std::string_view& rest, std::string_view stops) {
  // With no stop found the search gives npos, the largest size_t, and min turns that into a run
  // over the whole rest.
  const size_t end = std::min(rest.find_first_of(stops), rest.size());
  if (end == 0) return std::nullopt;
  const std::string_view run = rest.substr(0, end);
  rest.remove_prefix(end);
  return run;
}

// "[" CODE ":cause=" at the start of `rest`, consumed.
std::optional<ErrorTagKind> consume_opening(std::string_view& rest) {
  static constexpr std::pair<std::string_view, ErrorTagKind> kCodes[] = {
      {kInferenceFailedCode, ErrorTagKind::inference},
      {kModelLoadFailedCode, ErrorTagKind::model_load},
  };
  for (const auto& [code, kind] : kCodes) {
    // Matched on a copy, because consume strips each word at once and a code that fails halfway
    // must leave rest whole for the next one.
    std::string_view probe = rest;
    if (consume(probe, "[") && consume(probe, code) && consume(probe, ":cause=")) {
      rest = probe;
      return kind;
    }
  }
  return std::nullopt;
}

// The structured tag when `rest` starts with one.
std::optional<ErrorTag> structured_tag_at(std::string_view rest) {
  const auto kind = consume_opening(rest);
  if (!kind) return std::nullopt;
  const auto cause = take_run(rest, ":]");
  if (!cause || !consume(rest, ":model=")) return std::nullopt;
  // The cause ends at ':' or ']', the model only at ']', so a model may hold colons: ":model=a:b]"
  // gives "a:b".
  const auto model = take_run(rest, "]");
  if (!model || !consume(rest, "]")) return std::nullopt;
  skip_tag_spaces(rest);
  ErrorTag tag{*kind, false, std::string(*cause), std::string(*model), {}, std::nullopt};
  // The message ends at the first marker and the detail takes everything after it, newlines
  // included. Without a marker, one trailing newline is dropped.
  if (const size_t marker = rest.find(kDetailMarker); marker != std::string_view::npos) {
    tag.message = rest.substr(0, marker);
    tag.detail = rest.substr(marker + kDetailMarker.size());
  } else {
    if (rest.ends_with('\n')) rest.remove_suffix(1);
    tag.message = rest;
  }
  return tag;
}

// The older tag when `rest` starts with one.
std::optional<ErrorTag> legacy_tag_at(std::string_view rest) {
  if (!consume(rest, "[") || !consume(rest, kInferenceFailedCode) || !consume(rest, "]")) return std::nullopt;
  skip_tag_spaces(rest);
  return ErrorTag{ErrorTagKind::inference, true, {}, {}, std::string(rest.substr(0, rest.find('\n'))), std::nullopt};
}

template <class TagAt>
std::optional<ErrorTag> first_tag(std::string_view text, TagAt tag_at) {
  for (size_t at = text.find('['); at != std::string_view::npos; at = text.find('[', at + 1)) {
    if (auto tag = tag_at(text.substr(at))) return tag;
  }
  return std::nullopt;
}

}  // namespace

std::string error_tag_text(std::string_view code, std::string_view cause, std::string_view model,
                           std::string_view message, std::string_view detail) {
  return fmt::format("[{}:cause={}:model={}] {}|detail={}", code, cause, model, message, detail);
}

std::optional<ErrorTag> parse_error_tag(std::string_view text) {
  if (auto tag = first_tag(text, structured_tag_at)) return tag;
  return first_tag(text, legacy_tag_at);
}

}  // namespace bridge
