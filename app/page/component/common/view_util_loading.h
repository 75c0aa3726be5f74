// The app's one loading overlay: a dimmed modal barrier over the home frame's window with a progress
// dialog (message, progress ring, optional cancel button). It is counted: every acquire must be matched by
// one release (LoadingOverlayHold does that), and the overlay goes when the count returns to 0. Nested
// operations share it; the last acquisition's message, progress and cancel handler are what it shows.
// Escape gives back one reference without calling the cancel handler.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "app_export.h"

// What the overlay's dialog shows.
struct LoadingUi {
  static constexpr int kDialogWidth = 220;

  QString message;
  std::optional<double> progress;  // none: an endless ring

  // A new message and, when given, a new progress; otherwise the old progress carries over.
  LoadingUi copyWith(const QString& newMessage, std::optional<double> newProgress = std::nullopt) const;
  bool operator==(const LoadingUi&) const = default;
};

struct LoadingAcquireOptions {
  QString message;
  std::function<void()> onCancel;  // empty: no cancel button
  std::optional<double> progress;
};

// The text and fraction that the count progress function shows (done of total, suffix " d/t").
struct LoadingProgressStep {
  QString message;
  double progress = 0;
  bool operator==(const LoadingProgressStep&) const = default;
};
APP_EXPORT LoadingProgressStep loadingCountStep(const QString& message, int done, int total);
// percent clamped to 0 … 100, as a fraction.
APP_EXPORT double loadingPhaseFraction(double percent);

class APP_EXPORT ViewUtilLoading {
 public:
  static void acquire(LoadingAcquireOptions options = {});
  static void release();
  // Drops every reference and removes the overlay (sign-out).
  static void releaseAll();
  // Both ignored while the count is 0.
  static void setMessage(const QString& message);
  static void setProgress(const QString& message, double progress);

  static int referenceCount();
  static LoadingUi ui();
  static bool hasCancelHandler();
  // The overlay widget while it is shown, else nullptr.
  static QWidget* overlay();

  // Shorthands. The functions they return stay valid after the overlay has gone; they then do nothing.
  static void showLoading(const QString& message = {});
  static void hideLoading();
  static std::function<void(const QString&)> showLoadingWithProgress(const QString& message,
                                                                     std::function<void()> onCancel);
  static std::function<void(int done, int total)> showLoadingWithProgressBar(const QString& message);
  static std::function<void(double percent, const QString& message)> showLoadingBarPhases(
      std::function<void()> onCancel);
};

// Holds one reference for its lifetime: acquire in the constructor, release in the destructor.
class APP_EXPORT LoadingOverlayHold {
 public:
  explicit LoadingOverlayHold(LoadingAcquireOptions options = {});
  explicit LoadingOverlayHold(const QString& message);
  ~LoadingOverlayHold();
  LoadingOverlayHold(const LoadingOverlayHold&) = delete;
  LoadingOverlayHold& operator=(const LoadingOverlayHold&) = delete;
};
