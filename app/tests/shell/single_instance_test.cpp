// One instance per user: a second start hands its arguments to the first, a stale socket file is
// replaced, an unusable place fails with "Socket create error", and a restart's release lets the next
// process take the lock.
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "main/single_instance.h"

namespace {

class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    socketPath = QDir(dir.path()).filePath(QStringLiteral("socket"));
  }

  // Runs the event loop until the lock reports a hand-over (or a generous safety bound passes).
  std::optional<QStringList> awaitActivation(SingleInstanceLock& lock) {
    std::optional<QStringList> received;
    QEventLoop loop;
    QObject::connect(&lock, &SingleInstanceLock::activationRequested, &loop, [&](const QStringList& arguments) {
      received = arguments;
      loop.quit();
    });
    QTimer::singleShot(std::chrono::seconds(30), &loop, &QEventLoop::quit);
    loop.exec();
    return received;
  }

  QTemporaryDir dir;
  QString socketPath;
};

TEST_F(SingleInstanceTest, ASecondInstanceHandsItsArgumentsToTheFirstAndGoesAway) {
  SingleInstanceLock first(socketPath);
  ASSERT_EQ(first.acquire({}), SingleInstanceLock::Outcome::Acquired);
  ASSERT_TRUE(first.isListening());

  SingleInstanceLock second(socketPath);
  const QStringList arguments{QStringLiteral("--open"), QStringLiteral("/照片/一.jpg")};
  EXPECT_EQ(second.acquire(arguments), SingleInstanceLock::Outcome::HandedOver);
  EXPECT_FALSE(second.isListening());
  EXPECT_EQ(awaitActivation(first), arguments);
}

TEST_F(SingleInstanceTest, AStaleSocketFileLeftByACrashIsReplaced) {
  // A socket file bound by a process that died: nobody listens on it.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray native = QFile::encodeName(socketPath);
  std::memcpy(address.sun_path, native.constData(), native.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);
  ASSERT_TRUE(QFile::exists(socketPath));

  SingleInstanceLock lock(socketPath);
  EXPECT_EQ(lock.acquire({}), SingleInstanceLock::Outcome::Acquired);
  EXPECT_TRUE(lock.isListening());
}

TEST_F(SingleInstanceTest, ASocketThatCannotBeBoundIsASocketCreateError) {
  QFile blocker(QDir(dir.path()).filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  SingleInstanceLock lock(QDir(dir.path()).filePath(QStringLiteral("file/socket")));
  const auto outcome = lock.acquire({});
  ASSERT_FALSE(outcome.has_value());
  EXPECT_TRUE(outcome.error().startsWith(QStringLiteral("Socket create error"))) << outcome.error().toStdString();
}

TEST_F(SingleInstanceTest, AReleasedLockLetsTheNextProcessTakeItAndCanBeRetaken) {
  SingleInstanceLock first(socketPath);
  ASSERT_EQ(first.acquire({}), SingleInstanceLock::Outcome::Acquired);
  first.release();
  EXPECT_FALSE(QFile::exists(socketPath));
  {
    SingleInstanceLock next(socketPath);
    EXPECT_EQ(next.acquire({}), SingleInstanceLock::Outcome::Acquired) << "the restarted process must not hand over";
    next.release();
  }
  EXPECT_TRUE(first.retake().has_value());
  EXPECT_TRUE(first.isListening());
}

TEST_F(SingleInstanceTest, AMessageThatIsNotAJsonListActivatesNothing) {
  SingleInstanceLock first(socketPath);
  ASSERT_EQ(first.acquire({}), SingleInstanceLock::Outcome::Acquired);
  for (const QByteArray& message : {QByteArray("{\"a\":1}\n"), QByteArray("not json\n")}) {
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    ASSERT_TRUE(socket.waitForConnected(5000));
    socket.write(message);
    socket.waitForBytesWritten(5000);
    socket.disconnectFromServer();
  }
  // A valid hand-over afterwards is the first activation that arrives.
  SingleInstanceLock second(socketPath);
  ASSERT_EQ(second.acquire({QStringLiteral("ok")}), SingleInstanceLock::Outcome::HandedOver);
  EXPECT_EQ(awaitActivation(first), QStringList{QStringLiteral("ok")});
}

}  // namespace
