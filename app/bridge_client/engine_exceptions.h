// The failures that the bridge client reports. A call that the engine answered with an error or a fault
// fails with EngineCallException or EnginePanicException; the rest are the client's own refusals.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>

#include "app_export.h"

// The engine's answer to a call was an error or a fault; message() is the engine's text unchanged.
class APP_EXPORT EngineReplyException : public std::runtime_error {
 public:
  QString message() const { return QString::fromStdString(_message); }

 protected:
  // The text form is the class name with the message in parentheses.
  EngineReplyException(const char* className, std::string message);

 private:
  std::string _message;
};

// The engine function returned an error.
class APP_EXPORT EngineCallException : public EngineReplyException {
 public:
  explicit EngineCallException(std::string message);
};

// The engine function faulted while it ran.
class APP_EXPORT EnginePanicException : public EngineReplyException {
 public:
  explicit EnginePanicException(std::string message);
};

// The bridge is used in a state that does not allow it (not initialised, initialised twice, built from
// another bridge definition).
class APP_EXPORT EngineStateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An engine array reference that was already given to the engine is used again.
class APP_EXPORT DisposedHandleError : public std::runtime_error {
 public:
  DisposedHandleError();
};

// A message whose first byte has no meaning where it arrived.
class APP_EXPORT UnsupportedMessageError : public std::runtime_error {
 public:
  explicit UnsupportedMessageError(int action);
  int action() const { return _action; }

 private:
  int _action;
};

// An error reply for a function whose engine side cannot fail, so that no error text is expected.
class APP_EXPORT ErrorReplyWithoutDecoderError : public std::runtime_error {
 public:
  ErrorReplyWithoutDecoderError(int functionId, const std::string& rawReplyHex);
};

// The engine library could not be opened, or one of its entries was not found.
class APP_EXPORT EngineLoadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
