/*
 * Turns a face's landmark points into JSON text and back. Encoding builds a small array and dumps
 * it; decoding streams the text through a reader that collects the numbers in one flat list, then
 * checks their count and pairs them up again. Both directions give none instead of a partial list.
 */
#include "optimal_group_photo/data/ogp_landmarks106.h"

#include <nlohmann/json.hpp>

std::optional<QString> encodeOgpLandmarks106(const std::optional<std::vector<QPointF>>& points) {
  if (!points || points->size() != kOgpLandmark106Count) return std::nullopt;
  nlohmann::json array = nlohmann::json::array();
  for (const QPointF& point : *points) array.push_back({point.x(), point.y()});
  return QString::fromStdString(array.dump());
}

namespace {

// Reads the text as it is parsed, without building a document (a project's faces are read by the
// thousand): an array of [x, y] pairs of numbers and nothing else; the first other value stops it.
class OgpLandmarkPairsReader final : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::vector<double> values;  // x0, y0, x1, y1, …

  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_integer(number_integer_t value) override { return number(static_cast<double>(value)); }
  bool number_unsigned(number_unsigned_t value) override { return number(static_cast<double>(value)); }
  bool number_float(number_float_t value, const string_t&) override { return number(value); }
  bool string(string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool start_object(std::size_t) override { return false; }
  bool key(string_t&) override { return false; }
  bool end_object() override { return false; }
  // Depth 1 is the outer list and depth 2 a pair. Opening a pair resets its counter; a third level
  // returns false, which ends the parse.
  bool start_array(std::size_t) override {
    if (_depth == 1) _inPair = 0;
    return ++_depth <= 2;
  }
  bool end_array() override {
    // A pair may close only after exactly two numbers, so [[1,2],[3]] fails at the second pair
    // instead of shifting the later coordinates.
    if (_depth == 2 && _inPair != 2) return false;
    --_depth;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool number(double value) {
    // Refuses a number outside a pair and a third number inside one.
    if (_depth != 2 || _inPair == 2) return false;
    ++_inPair;
    values.push_back(value);
    return true;
  }

  int _depth = 0;
  int _inPair = 0;
};

}  // namespace

std::optional<std::vector<QPointF>> decodeOgpLandmarks106(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  OgpLandmarkPairsReader reader;
  reader.values.reserve(2 * kOgpLandmark106Count);
  // Well-formed text can still hold the wrong number of pairs: "[]" parses but leaves 0 values,
  // not 212.
  if (!nlohmann::json::sax_parse(text->toStdString(), &reader) || reader.values.size() != 2 * kOgpLandmark106Count) {
    return std::nullopt;
  }
  std::vector<QPointF> points;
  points.reserve(kOgpLandmark106Count);
  for (std::size_t i = 0; i < reader.values.size(); i += 2) points.emplace_back(reader.values[i], reader.values[i + 1]);
  return points;
}
