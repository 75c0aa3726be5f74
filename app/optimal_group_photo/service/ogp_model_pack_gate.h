// Whether a model pack is loaded, and waiting until it is: the model initialisation manager's, or a double.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class ModelInitManager;

class APP_EXPORT OgpModelPackGate {
 public:
  virtual ~OgpModelPackGate() = default;
  virtual bool isPackLoaded(const QString& packName) const = 0;
  // Completes when the pack is loaded; its failure is raised unchanged.
  virtual QCoro::Task<> waitPackReady(QString packName) = 0;
};

class APP_EXPORT OgpModelInitPackGate final : public OgpModelPackGate {
 public:
  explicit OgpModelInitPackGate(ModelInitManager& models) : _models(&models) {}
  bool isPackLoaded(const QString& packName) const override;
  QCoro::Task<> waitPackReady(QString packName) override;

 private:
  ModelInitManager* _models;
};
