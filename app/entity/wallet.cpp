#include "entity/wallet.h"

Wallet Wallet::fromJson(const QJsonValue& json) {
  JsonRecordReader reader(json, QStringLiteral("Wallet"));
  Wallet wallet;
  wallet.photogId = reader.requiredInt(QStringLiteral("photogId"));
  wallet.rate = reader.optionalInt(QStringLiteral("rate"));
  wallet.subMchid = reader.optionalString(QStringLiteral("subMchid"));
  wallet.account = reader.optionalString(QStringLiteral("account"));
  wallet.name = reader.optionalString(QStringLiteral("name"));
  wallet.accountAlipay = reader.optionalString(QStringLiteral("accountAlipay"));
  wallet.nameAlipay = reader.optionalString(QStringLiteral("nameAlipay"));
  wallet.income = reader.requiredInt(QStringLiteral("income"));
  wallet.withdraw = reader.requiredInt(QStringLiteral("withdraw"));
  wallet.balance = reader.requiredInt(QStringLiteral("balance"));
  wallet.balanceFroze = reader.requiredInt(QStringLiteral("balanceFroze"));
  return wallet;
}

QJsonObject Wallet::toJson() const {
  return QJsonObject{
      {QStringLiteral("photogId"), photogId},
      {QStringLiteral("rate"), jsonOrNull(rate)},
      {QStringLiteral("subMchid"), jsonOrNull(subMchid)},
      {QStringLiteral("account"), jsonOrNull(account)},
      {QStringLiteral("name"), jsonOrNull(name)},
      {QStringLiteral("accountAlipay"), jsonOrNull(accountAlipay)},
      {QStringLiteral("nameAlipay"), jsonOrNull(nameAlipay)},
      {QStringLiteral("income"), income},
      {QStringLiteral("withdraw"), withdraw},
      {QStringLiteral("balance"), balance},
      {QStringLiteral("balanceFroze"), balanceFroze},
  };
}
