// The listeners' ports for development and window runs: VEXILO_PICK_PORTS="HTTP,WS" binds the pick servers
// there in place of the public ports (guest links still name the public port), so a run on a machine where
// they are taken, or two runs at once, serve on ports of their own.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"
#include "server/listener_server_runner.h"

struct ListenerPorts {
  quint16 http = 0;
  quint16 ws = 0;
  bool operator==(const ListenerPorts&) const = default;
};

inline constexpr char kPickPortsVariable[] = "VEXILO_PICK_PORTS";

// "HTTP,WS", two ports from 1 to 65535 that differ; anything else is no ports.
APP_EXPORT std::optional<ListenerPorts> parseListenerPorts(const QString& text);

// `config` on the ports VEXILO_PICK_PORTS names when it is set and sound; its own ports otherwise (a value
// that is set but unsound is logged).
APP_EXPORT void applyListenerPortsFromEnvironment(ListenerServerConfig& config);
