// One bridge client method as a table row: what it must send, a canned reply, and the check of what the
// reply decodes to; with the runners that every client method test shares.
#pragma once

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <ostream>
#include <string>

#include "bridge_client/engine_exceptions.h"
#include "bridge_client/engine_lib.h"
#include "bridge_client/fake_engine.h"
#include "run_until_done.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace test_support {

struct ApiCallCase {
  std::string name;
  bridge::FunctionId function;
  Bytes arguments;  // exactly what must reach the engine
  Bytes reply;      // a success reply
  bool mayFail;     // whether the engine function answers errors with a text
  // Makes the call and returns a task that awaits it and checks the decoded result.
  std::function<QCoro::Task<>()> callAndCheck;
};

// Bytes as the client hands them out.
inline QByteArray asQByteArray(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

template <class T>
QCoro::Task<> expectResult(QCoro::Task<T> reply, T expected) {
  const T value = co_await reply;
  EXPECT_EQ(value, expected);
}

// The call is sent before the method returns, with exactly the case's bytes, and its reply decodes.
inline void expectRoundTrip(FakeEngine& fake, const ApiCallCase& c) {
  SCOPED_TRACE(c.name);
  const size_t sentBefore = fake.dispatched.size();
  QCoro::Task<> checked = c.callAndCheck();
  ASSERT_EQ(fake.dispatched.size(), sentBefore + 1);
  const DispatchedCall& sent = fake.dispatched.back();
  EXPECT_EQ(sent.entry, DispatchEntry::bridge);
  EXPECT_EQ(sent.functionId, bridge::to_int(c.function));
  EXPECT_EQ(sent.arguments, c.arguments);
  ASSERT_TRUE(fake.post(sent.replyPort, c.reply));
  runUntilDone(std::move(checked));
}

// An error reply fails the call with the engine's text where the function may fail; for the others an
// error reply is not expected at all and fails with the plain error.
inline void expectErrorReply(FakeEngine& fake, const ApiCallCase& c) {
  SCOPED_TRACE(c.name);
  const std::string text = "[AI_ENGINE_MODEL_LOAD_FAILED:cause=missing_file:model=face_detection] 模型缺失|detail=x";
  QCoro::Task<> checked = c.callAndCheck();
  ASSERT_TRUE(fake.post(fake.dispatched.back().replyPort, errorMessage(text)));
  if (!c.mayFail) {
    EXPECT_THROW(runUntilDone(std::move(checked)), ErrorReplyWithoutDecoderError);
    return;
  }
  try {
    runUntilDone(std::move(checked));
    ADD_FAILURE() << "the error reply did not fail the call";
  } catch (const EngineCallException& e) {
    EXPECT_EQ(e.message(), QString::fromStdString(text));
  }
}

struct ForwarderCase {
  std::string name;
  std::function<void()> call;  // calls the forwarder and drops what it returns
};

// Before the process-wide bridge is started a forwarder throws at once and nothing reaches the engine.
inline void expectRefusedBeforeInit(const FakeEngine& fake, const ForwarderCase& c) {
  SCOPED_TRACE(c.name);
  ASSERT_FALSE(EngineLib::instance().isInitialised());
  EXPECT_THROW(c.call(), EngineStateError);
  EXPECT_TRUE(fake.dispatched.empty());
  EXPECT_TRUE(fake.bufferLengths.empty());
}

}  // namespace test_support
