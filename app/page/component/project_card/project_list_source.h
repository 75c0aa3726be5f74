// What a project pane and its cards follow of a tool's project list: whether it is loading, how many
// projects it holds, and the notices of its changes. Every tool's list controller is one.
#pragma once

#include <QObject>

#include "app_export.h"

class APP_EXPORT ProjectListSource : public QObject {
  Q_OBJECT

 public:
  explicit ProjectListSource(QObject* parent = nullptr);
  ~ProjectListSource() override;

  virtual bool isLoading() const = 0;
  virtual int projectCount() const = 0;

 Q_SIGNALS:
  void projectsChanged();
  void loadingChanged();
  // The material the cards' covers are built from changed.
  void coversChanged();
};
