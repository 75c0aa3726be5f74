#include "ai_image/ai_image_stand_in.h"

#include <QJsonDocument>
#include <QJsonObject>

#include "shared_stand_in.h"
#include "vexilo_test_paths.h"

AiImageStandIn& AiImageStandIn::shared() { return sharedStandIn<AiImageStandIn>(); }

AiImageStandIn::AiImageStandIn()
    : PythonStandIn(QString::fromStdString(vexilo::test_path("VEXILO_AI_IMAGE_STAND_IN")),
                    {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--test-control")}) {}

void AiImageStandIn::script(const QString& endpoint, const QJsonArray& answers) {
  const QJsonObject script{{QStringLiteral("endpoint"), endpoint}, {QStringLiteral("answers"), answers}};
  control("POST", QStringLiteral("script"), QJsonDocument(script).toJson(QJsonDocument::Compact));
}
