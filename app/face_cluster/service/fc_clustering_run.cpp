/*
 * Filters target persons down to those with a decodable reference feature and returns embeddings
 * and persons as parallel lists.
 */
#include "face_cluster/service/fc_clustering_run.h"

#include <QDebug>

#include "data/face/face_feature.h"

FcTargetEmbeddings selectTargetEmbeddings(const std::vector<TargetPersonModel>& persons) {
  FcTargetEmbeddings targets;
  for (const TargetPersonModel& person : persons) {
    if (!person.face || !person.face->feature || person.face->feature->isEmpty()) continue;
    const QByteArray& feature = *person.face->feature;
    // 2048 bytes hold 512 floats and pass; 2050 would leave 2 bytes over and are skipped.
    if (feature.size() % static_cast<qsizetype>(sizeof(float)) != 0) {
      qDebug().noquote() << QStringLiteral("目标人物特征长度非法，已跳过 personId=%1").arg(person.id);
      continue;
    }
    const std::vector<float> values = decodeFaceFeature(feature);
    // Both lists grow together, so an index keeps naming the same person.
    targets.embeddings.emplace_back(values.begin(), values.end());
    targets.persons.push_back(person);
  }
  return targets;
}
