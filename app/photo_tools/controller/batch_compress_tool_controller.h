// The batch compression tool's list, settings and run: photos compressed one after the other by long edge
// and quality, or towards a target file size, into one output folder.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "app_export.h"
#include "photo_tools/controller/pt_run_keeper.h"
#include "photo_tools/controller/pt_tool_env.h"
#include "photo_tools/service/pt_engine_calls.h"

// A question with a title and a text, answered true to go on.
using PtGoOnQuestion = std::function<QCoro::Task<bool>(QString title, QString content)>;

class APP_EXPORT BatchCompressToolController : public QObject, public RegisteredController {
  Q_OBJECT

 public:
  static constexpr int kMaxLongEdge = 32000;
  static constexpr int kMaxTargetSizeKb = 1048576;

  BatchCompressToolController(PtToolEnv env, PtCompressCall compress);

  const QStringList& files() const { return _files; }
  const std::optional<QString>& outputDir() const { return _outputDir; }
  int compressMode() const { return _compressMode; }
  int targetSizeUnit() const { return _targetSizeUnit; }
  int quality() const { return _quality; }
  int maxLongEdge() const { return _maxLongEdge; }
  int targetSizeKb() const { return _targetSizeKb; }
  bool running() const { return _running; }
  int currentIndex() const { return _currentIndex; }
  int successCount() const { return _successCount; }
  int failCount() const { return _failCount; }
  const std::optional<QString>& lastError() const { return _lastError; }
  double progress() const { return _progress; }
  const QString& currentFileName() const { return _currentFileName; }
  const QString& statusText() const { return _statusText; }
  const QString& longEdgeText() const { return _longEdgeText; }
  const QString& targetSizeText() const { return _targetSizeText; }

  // Appends the accepted files (JPEG or PNG, not hidden or in a system folder) in order; notifies once.
  void addFiles(const QStringList& paths);
  void removeAt(int index);
  void setCompressMode(int mode);
  void setTargetSizeUnit(int unit);
  void setQuality(int quality);
  void setOutputDir(const QString& folder);
  // The text fields; they keep their contents while the mode changes. No notification: the fields show them.
  void setLongEdgeText(const QString& text) { _longEdgeText = text; }
  void setTargetSizeText(const QString& text) { _targetSizeText = text; }
  QCoro::Task<> pickOutputDirectory();
  QCoro::Task<> pickImages();

  // Checks the field of the current mode and copies it into maxLongEdge or targetSizeKb; an error bar and
  // false when it is missing or invalid.
  bool validateAndSyncFields();
  QCoro::Task<> runBatch();
  // Asked before a run to a target size that some photos could meet only by shrinking far (to less than half of
  // each side, estimated from their pixels and bytes); they are named with the size they would come to, and
  // nothing runs unless the answer is to go on. None: the run starts unasked.
  void setFarShrinkQuestion(PtGoOnQuestion ask) { _askFarShrink = std::move(ask); }
  // The question's lines for the listed photos at `targetBytes`: one a photo that would shrink far.
  QStringList farShrinkLines(uint64_t targetBytes) const;

  // None for an empty text, -1 for one that is not an integer of at least 1, else the integer.
  static std::optional<qint64> parseOptionalPositive(const QString& text);

  // Released while a run goes on (its dialog closed by Escape), it stays until the run has ended.
  void release(std::unique_ptr<RegisteredController> self) override { _keeper.keep(std::move(self), _running); }

 Q_SIGNALS:
  void changed();

 private:
  QCoro::Task<> compressOne(int index, uint64_t targetBytes);
  // Enters running and records the start; answers the start time.
  qint64 startRun();
  void finishRun(qint64 startedMs);

  PtRunKeeper _keeper;
  PtToolEnv _env;
  PtCompressCall _compress;
  PtGoOnQuestion _askFarShrink;
  QStringList _files;
  std::optional<QString> _outputDir;
  int _compressMode = 0;
  int _targetSizeUnit = 0;
  int _quality = 90;
  int _maxLongEdge = 0;
  int _targetSizeKb = 0;
  bool _running = false;
  int _currentIndex = 0;
  int _successCount = 0;
  // What the written files weighed before and after, over the run's successes.
  std::uint64_t _bytesBefore = 0;
  std::uint64_t _bytesAfter = 0;
  int _failCount = 0;
  std::optional<QString> _lastError;
  double _progress = 0;
  QString _currentFileName;
  QString _statusText;
  QString _longEdgeText;
  QString _targetSizeText;
};
