#include "entity/photog.h"

#include <QDateTime>

#include "entity/json_record_writing.h"
#include "utils/app_clock.h"

namespace {

bool isMissing(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

// The service has sent these members as flags, numbers and texts of either, in two spellings; they are read
// leniently and never fail the record.
qint64 readFlag(const QJsonValue& value) {
  if (value.isBool()) return value.toBool() ? 1 : 0;
  if (const std::optional<qint64> whole = jsonWholeNumber(value)) return *whole;
  if (isMissing(value)) return 0;
  const QString text = jsonValueText(value).trimmed().toLower();
  if (text == u"true") return 1;
  if (text == u"false") return 0;
  return parseDecimalInteger(text).value_or(0);
}

std::optional<QString> readString(const QJsonValue& value) {
  if (isMissing(value)) return std::nullopt;
  const QString text = jsonValueText(value).trimmed();
  if (text.isEmpty()) return std::nullopt;
  return text;
}

std::optional<qint64> readInt(const QJsonValue& value) {
  if (const std::optional<qint64> whole = jsonWholeNumber(value)) return whole;
  if (isMissing(value)) return std::nullopt;
  return parseDecimalInteger(jsonValueText(value).trimmed());
}

// The member under its own name, or under the older snake-case name when that one is missing.
QJsonValue eitherSpelling(const JsonRecordReader& reader, const char* camel, const char* snake) {
  const QJsonValue value = reader.value(QLatin1String(camel));
  return isMissing(value) ? reader.value(QLatin1String(snake)) : value;
}

// The calendar date the text names: a date-time with a zone counts in UTC, one without in local time.
std::optional<QDate> parseIsoDate(const QString& text) {
  const QDateTime dateTime = QDateTime::fromString(text, Qt::ISODateWithMs);
  if (dateTime.isValid()) {
    return dateTime.timeSpec() == Qt::LocalTime ? dateTime.date() : dateTime.toUTC().date();
  }
  const QDate date = QDate::fromString(text, Qt::ISODate);
  if (date.isValid()) return date;
  return std::nullopt;
}

// Day 1 is the start day itself. Whole calendar days, so a daylight-saving change cannot drop a day.
std::optional<qint64> dayCountSince(const std::optional<QString>& since, const QDate& today) {
  if (!since || since->isEmpty()) return std::nullopt;
  const std::optional<QDate> start = parseIsoDate(*since);
  if (!start) return std::nullopt;
  const qint64 count = start->daysTo(today) + 1;
  if (count <= 0) return std::nullopt;
  return count;
}

}  // namespace

Photog Photog::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("Photog"));
  Photog account;
  account.id = reader.requiredInt(QStringLiteral("id"));
  account.sessionToken = reader.optionalString(QStringLiteral("sessionToken"));
  account.mobileNum = reader.requiredString(QStringLiteral("mobileNum"));
  account.mobileNumPrefix = reader.optionalString(QStringLiteral("mobileNumPrefix"));
  account.password = reader.optionalString(QStringLiteral("password"));
  account.avatar = reader.requiredString(QStringLiteral("avatar"));
  account.nickname = reader.requiredString(QStringLiteral("nickname"));
  account.gender = reader.optionalInt(QStringLiteral("gender"));
  account.type = reader.optionalInt(QStringLiteral("type"));
  account.province = reader.optionalString(QStringLiteral("province"));
  account.city = reader.optionalString(QStringLiteral("city"));
  account.cityNew = reader.optionalString(QStringLiteral("cityNew"));
  account.address = reader.optionalString(QStringLiteral("address"));
  account.location = reader.optionalString(QStringLiteral("location"));
  account.redBookId = reader.optionalString(QStringLiteral("redBookId"));
  account.years = reader.optionalInt(QStringLiteral("years"));
  account.intro = reader.optionalString(QStringLiteral("intro"));
  account.contactNum = reader.optionalString(QStringLiteral("contactNum"));
  account.showContactNum = reader.optionalInt(QStringLiteral("showContactNum")).value_or(1);
  account.wxQrCode = reader.optionalString(QStringLiteral("wxQrCode"));
  account.showWxQrCode = reader.optionalInt(QStringLiteral("showWxQrCode")).value_or(1);
  account.infoCover = reader.requiredString(QStringLiteral("infoCover"));
  account.platform = reader.requiredString(QStringLiteral("platform"));
  account.storage = reader.requiredInt(QStringLiteral("storage"));
  account.storageUsed = reader.requiredInt(QStringLiteral("storageUsed"));
  account.lastUpdateTime = reader.requiredIntOrNumericText(QStringLiteral("lastUpdateTime"));
  account.createTime = reader.requiredIntOrNumericText(QStringLiteral("createTime"));
  account.wallet = Wallet::fromJson(reader.requiredObject(QStringLiteral("wallet")));
  account.level = Level::fromJson(reader.requiredObject(QStringLiteral("level")));
  account.levelEndTime = reader.optionalIntOrNumericText(QStringLiteral("levelEndTime"));
  if (const std::optional<QJsonObject> staff = reader.optionalObject(QStringLiteral("staff"))) {
    account.staff = Staff::fromJson(*staff);
  }
  account.isAiSeed = readFlag(eitherSpelling(reader, "isAiSeed", "is_ai_seed"));
  account.aiSeedSince = readString(eitherSpelling(reader, "aiSeedSince", "ai_seed_since"));
  account.aiSeedDay = readInt(eitherSpelling(reader, "aiSeedDay", "ai_seed_day"));
  return account;
}

QJsonObject Photog::toJson() const {
  return QJsonObject{
      {QStringLiteral("id"), id},
      {QStringLiteral("sessionToken"), jsonOrNull(sessionToken)},
      {QStringLiteral("mobileNum"), mobileNum},
      {QStringLiteral("mobileNumPrefix"), jsonOrNull(mobileNumPrefix)},
      {QStringLiteral("password"), jsonOrNull(password)},
      {QStringLiteral("avatar"), avatar},
      {QStringLiteral("nickname"), nickname},
      {QStringLiteral("gender"), jsonOrNull(gender)},
      {QStringLiteral("type"), jsonOrNull(type)},
      {QStringLiteral("province"), jsonOrNull(province)},
      {QStringLiteral("city"), jsonOrNull(city)},
      {QStringLiteral("cityNew"), jsonOrNull(cityNew)},
      {QStringLiteral("address"), jsonOrNull(address)},
      {QStringLiteral("location"), jsonOrNull(location)},
      {QStringLiteral("redBookId"), jsonOrNull(redBookId)},
      {QStringLiteral("years"), jsonOrNull(years)},
      {QStringLiteral("intro"), jsonOrNull(intro)},
      {QStringLiteral("contactNum"), jsonOrNull(contactNum)},
      {QStringLiteral("showContactNum"), showContactNum},
      {QStringLiteral("wxQrCode"), jsonOrNull(wxQrCode)},
      {QStringLiteral("showWxQrCode"), showWxQrCode},
      {QStringLiteral("infoCover"), infoCover},
      {QStringLiteral("platform"), platform},
      {QStringLiteral("storage"), storage},
      {QStringLiteral("storageUsed"), storageUsed},
      {QStringLiteral("lastUpdateTime"), lastUpdateTime},
      {QStringLiteral("createTime"), createTime},
      {QStringLiteral("wallet"), wallet.toJson()},
      {QStringLiteral("level"), level.toJson()},
      {QStringLiteral("levelEndTime"), jsonOrNull(levelEndTime)},
      {QStringLiteral("staff"), staff ? QJsonValue(staff->toJson()) : QJsonValue(QJsonValue::Null)},
      {QStringLiteral("isAiSeed"), isAiSeed},
      {QStringLiteral("aiSeedSince"), jsonOrNull(aiSeedSince)},
      {QStringLiteral("aiSeedDay"), jsonOrNull(aiSeedDay)},
  };
}

QJsonObject Photog::localCopyJson() const {
  QJsonObject json = toJson();
  json.remove(QStringLiteral("password"));
  json.remove(QStringLiteral("sessionToken"));
  return json;
}

std::optional<qint64> Photog::displayAiSeedDay(const AppClock& clock) const {
  if (aiSeedDay && *aiSeedDay > 0) return aiSeedDay;
  return dayCountSince(aiSeedSince, clock.now().toLocalTime().date());
}
