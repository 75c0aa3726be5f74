#include "optimal_group_photo/data/ogp_landmarks106.h"

#include <nlohmann/json.hpp>

std::optional<QString> encodeOgpLandmarks106(const std::optional<std::vector<QPointF>>& points) {
  if (!points || points->size() != kOgpLandmark106Count) return std::nullopt;
  nlohmann::json array = nlohmann::json::array();
  for (const QPointF& point : *points) array.push_back({point.x(), point.y()});
  return QString::fromStdString(array.dump());
}

std::optional<std::vector<QPointF>> decodeOgpLandmarks106(const std::optional<QString>& text) {
  if (!text || text->isEmpty()) return std::nullopt;
  const nlohmann::json value = nlohmann::json::parse(text->toStdString(), nullptr, false);
  if (!value.is_array() || value.size() != kOgpLandmark106Count) return std::nullopt;
  std::vector<QPointF> points;
  points.reserve(kOgpLandmark106Count);
  for (const nlohmann::json& pair : value) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number() || !pair[1].is_number()) return std::nullopt;
    points.emplace_back(pair[0].get<double>(), pair[1].get<double>());
  }
  return points;
}
