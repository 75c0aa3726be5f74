/*
 * Routes a call by channel name to the registered handler and returns its reply. invoke builds on
 * call and turns an unsuccessful reply into an exception that carries the channel, the method and
 * the reply. An error with an empty code is the mark of a channel without a handler, on which
 * call, describe and missingHandler agree.
 */
#include "utils/method_channel.h"

namespace {

std::string describe(const QString& channel, const QString& method, const MethodReply& reply) {
  QString text;
  switch (reply.kind) {
    case MethodReply::Kind::NotImplemented:
      text = QStringLiteral("%1 on %2 is not implemented").arg(method, channel);
      break;
    case MethodReply::Kind::Error:
      // A handler that itself answers with an empty error code is therefore described as missing
      // too. The multi-argument arg() fills the placeholders in one pass, so a "%1" inside an
      // error message stays as it is.
      text = reply.errorCode.isEmpty()
                 ? QStringLiteral("no handler for %1 on channel %2").arg(method, channel)
                 : QStringLiteral("%1 on %2 failed: %3 %4").arg(method, channel, reply.errorCode, reply.errorMessage);
      break;
    case MethodReply::Kind::Success:
      text = QStringLiteral("%1 on %2 succeeded").arg(method, channel);
      break;
  }
  return text.toStdString();
}

}  // namespace

// The kind keeps its default, Success.
MethodReply MethodReply::success(QVariant value) {
  MethodReply reply;
  reply.value = std::move(value);
  return reply;
}

MethodReply MethodReply::error(QString code, QString message) {
  MethodReply reply;
  reply.kind = Kind::Error;
  reply.errorCode = std::move(code);
  reply.errorMessage = std::move(message);
  return reply;
}

MethodReply MethodReply::notImplemented() {
  MethodReply reply;
  reply.kind = Kind::NotImplemented;
  return reply;
}

// The base class is initialised before the members, so describe reads the arguments before they
// are moved from.
MethodChannelException::MethodChannelException(QString channel, QString method, MethodReply reply)
    : std::runtime_error(describe(channel, method, reply)),
      _channel(std::move(channel)),
      _method(std::move(method)),
      _reply(std::move(reply)) {}

// An empty function still counts as a handler here and throws std::bad_function_call when the
// channel is called.
void MethodChannels::setHandler(const QString& channel, Handler handler) { _handlers.insert(channel, std::move(handler)); }

MethodReply MethodChannels::call(const QString& channel, const QString& method, const QVariant& arguments) const {
  const auto handler = _handlers.constFind(channel);
  if (handler == _handlers.constEnd()) return MethodReply::error({}, QStringLiteral("no handler"));
  return (*handler)(method, arguments);
}

QVariant MethodChannels::invoke(const QString& channel, const QString& method, const QVariant& arguments) const {
  MethodReply reply = call(channel, method, arguments);
  if (!reply.isSuccess()) throw MethodChannelException(channel, method, std::move(reply));
  return reply.value;
}
