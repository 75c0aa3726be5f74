/*
 * Reads a pair of ports from an environment variable and puts it into the listener configuration,
 * both ports together or neither.
 */
#include "server/listener_port_override.h"

#include <QDebug>
#include <QStringList>

namespace {

// Blanks around the number are trimmed, so " 9001" gives 9001, while "0", "65536" and an empty
// text give nothing.
std::optional<quint16> pickPortValue(const QString& text) {
  bool ok = false;
  const uint value = text.trimmed().toUInt(&ok);
  if (!ok || value == 0 || value > 65535) return std::nullopt;
  return static_cast<quint16>(value);
}

}  // namespace

std::optional<ListenerPorts> parseListenerPorts(const QString& text) {
  // Empty parts are kept by split: "9001," has two parts and fails on the empty second one, "9001"
  // fails on the count.
  const QStringList parts = text.split(u',');
  if (parts.size() != 2) return std::nullopt;
  const auto http = pickPortValue(parts[0]);
  const auto ws = pickPortValue(parts[1]);
  if (!http || !ws || *http == *ws) return std::nullopt;
  return ListenerPorts{*http, *ws};
}

void applyListenerPortsFromEnvironment(ListenerServerConfig& config) {
  if (!qEnvironmentVariableIsSet(kPickPortsVariable)) return;
  const QString text = qEnvironmentVariable(kPickPortsVariable);
  const auto ports = parseListenerPorts(text);
  if (!ports) {
    qWarning().noquote() << "[Server]" << kPickPortsVariable << "ignored (expected \"HTTP,WS\"):" << text;
    return;
  }
  config.httpPort = ports->http;
  config.wsPort = ports->ws;
}
