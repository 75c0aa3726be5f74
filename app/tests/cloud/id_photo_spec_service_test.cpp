// The ID-photo specification list of the stand-in through the specification service: its categories in the
// built-in order with the unknown one last, the custom entry left out, and error codes that give none.
#include <QJsonArray>

#include "cloud_stand_in.h"
#include "cloud_test_fixture.h"
#include "portrait_matting/service/id_photo_spec_service.h"

namespace cloud_test {
namespace {

class IdPhotoSpecServiceTest : public CloudTest {};

TEST_F(IdPhotoSpecServiceTest, TheStandInListGroupsIntoTheBuiltInCategories) {
  IdPhotoSpecService service(standInContext());
  const std::optional<IdPhotoSpecsConfig> config = runUntilDone(service.fetchConfig());
  ASSERT_TRUE(config.has_value());
  QStringList labels;
  for (const IdPhotoCategory& category : config->selectableCategories()) labels << category.label;
  EXPECT_EQ(labels, (QStringList{"常用标准", "证件办理", "考试报名", "签证护照", "驾驶证"}));
  EXPECT_EQ(config->specs.size(), 6) << "the custom entry is not offered";
  EXPECT_EQ(config->defaultSpecId(), QStringLiteral("1"));
  EXPECT_EQ(CloudStandIn::shared().requestsTo("/id/photo/spec/list").size(), 1);
}

TEST_F(IdPhotoSpecServiceTest, ErrorCodesAndEmptyDataGiveNone) {
  IdPhotoSpecService service(rawContext());
  _raw->enqueueEnvelope(envelope("1001", "规格不可用"));
  EXPECT_EQ(runUntilDone(service.fetchConfig()), std::nullopt);
  _raw->enqueueEnvelope(envelope("0000", "ok"));
  EXPECT_EQ(runUntilDone(service.fetchConfig()), std::nullopt);
  _raw->enqueueEnvelope(envelope("0000", "ok", QJsonArray{QJsonObject{{"id", "c"}, {"name", "自定义"}, {"custom", true}}}));
  EXPECT_EQ(runUntilDone(service.fetchConfig()), std::nullopt);
  ASSERT_EQ(_raw->requests.size(), 3u);
  EXPECT_TRUE(_raw->requests[0].url.path().endsWith(QStringLiteral("/id/photo/spec/list")));
}

}  // namespace
}  // namespace cloud_test
