// The clustered view's error bars: a failed operation is shown in the shared formatter's words, an engine
// refusal as the engine's own text, never with an exception's name.
#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <vector>

#include "bridge_client/engine_exceptions.h"
#include "face_cluster/page/component/fc_clustered_view_scope.h"
#include "service/error_format.h"

namespace fc_test {
namespace {

// Stands in for the real view and records each bar, so a test can count the bars and read them in
// order.
class RecordingBars : public ViewUtil {
 public:
  void showInfoBar(const InfoBarOptions& options) override { bars.push_back(options); }
  void releaseAllLoading() override {}
  std::vector<InfoBarOptions> bars;
};

// The co_return is never reached, but it makes this function a coroutine. The exception is
// therefore kept in the returned task and reaches whoever awaits it. Without it the throw would
// leave the call itself, before runShowingError is entered.
QCoro::Task<> failingWith(std::exception_ptr failure) {
  std::rethrow_exception(failure);
  co_return;
}

// An exception_ptr can be read only by throwing it again. Anything not derived from std::exception
// would escape from here.
QString formatted(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return formatUserError(error);
  }
}

TEST(FcClusteredViewScope, AFailedOperationsBarShowsTheFormattersTextBehindItsPrefix) {
  const std::exception_ptr failures[] = {
      std::make_exception_ptr(EngineCallException("人物合并失败：特征维度不一致")),
      std::make_exception_ptr(EngineCallException("onnxruntime session run failed: /opt/models/rec.onnx")),
      std::make_exception_ptr(EnginePanicException("聚类任务中断")),
      std::make_exception_ptr(std::runtime_error("照片已被移除")),
  };
  for (const std::exception_ptr& failure : failures) {
    SCOPED_TRACE(formatted(failure).toStdString());
    const auto bars = std::make_shared<RecordingBars>();
    std::vector<QCoro::Task<>> running;
    FcClusteredViewScope scope;
    scope.view = bars;
    scope.start = [&running](QCoro::Task<> task) { running.push_back(std::move(task)); };

    scope.runShowingError(failingWith(failure), QStringLiteral("删除照片失败: "));

    // No event loop has run since the call, so the bar must exist by the time runShowingError
    // returns. The assertion also guards the bars[0] reads below.
    ASSERT_EQ(bars->bars.size(), 1u);
    EXPECT_EQ(bars->bars[0].title, QStringLiteral("错误"));
    EXPECT_EQ(bars->bars[0].severity, InfoBarSeverity::Error);
    EXPECT_EQ(bars->bars[0].content.toStdString(), (QStringLiteral("删除照片失败: ") + formatted(failure)).toStdString());
    // The comparison above would still pass if the formatter itself put a class name in its text,
    // so that is checked separately.
    EXPECT_FALSE(bars->bars[0].content.contains(QStringLiteral("Exception"))) << bars->bars[0].content.toStdString();
    EXPECT_EQ(fcErrorText(failure).toStdString(), formatted(failure).toStdString());
  }
  // An int is not a std::exception and has no message, so the fixed fallback text is expected.
  EXPECT_EQ(fcErrorText(std::make_exception_ptr(42)), QStringLiteral("未知错误"));
}

}  // namespace
}  // namespace fc_test
