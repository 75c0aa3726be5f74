// Named method channels between the app layer and the host executable: the host registers one handler
// per channel, the app calls a method by name with an optional argument and gets a reply back. Calls and
// replies stay on the UI thread.
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <stdexcept>

#include "app_export.h"

// What a method call answered: a value (possibly none), an error with a code, or "not implemented".
struct APP_EXPORT MethodReply {
  enum class Kind { Success, Error, NotImplemented };

  Kind kind = Kind::Success;
  QVariant value;       // Success only
  QString errorCode;    // Error only
  QString errorMessage; // Error only

  static MethodReply success(QVariant value = {});
  static MethodReply error(QString code, QString message);
  static MethodReply notImplemented();

  bool isSuccess() const { return kind == Kind::Success; }
};

// A failed call as the app sees it: an error reply, "not implemented", or no handler on the channel.
class APP_EXPORT MethodChannelException : public std::runtime_error {
 public:
  MethodChannelException(QString channel, QString method, MethodReply reply);

  const QString& channel() const { return _channel; }
  const QString& method() const { return _method; }
  const MethodReply& reply() const { return _reply; }
  bool missingHandler() const { return _reply.kind == MethodReply::Kind::Error && _reply.errorCode.isEmpty(); }

 private:
  QString _channel;
  QString _method;
  MethodReply _reply;
};

class APP_EXPORT MethodChannels {
 public:
  using Handler = std::function<MethodReply(const QString& method, const QVariant& arguments)>;

  // Replaces an earlier handler of the channel.
  void setHandler(const QString& channel, Handler handler);
  bool hasHandler(const QString& channel) const { return _handlers.contains(channel); }

  // The handler's reply; an error reply without a code when the channel has no handler.
  MethodReply call(const QString& channel, const QString& method, const QVariant& arguments = {}) const;
  // The value of a successful reply; throws MethodChannelException for every other reply.
  QVariant invoke(const QString& channel, const QString& method, const QVariant& arguments = {}) const;

 private:
  QHash<QString, Handler> _handlers;
};

// The channels the host answers.
namespace host_channels {
inline constexpr char kWindowLayout[] = "vexilo_ai/window_layout";
inline constexpr char kAppMenu[] = "vexilo_ai/app_menu";
inline constexpr char kSetFrameCentered[] = "setFrameCentered";
}  // namespace host_channels
