// The local stand-in of an image service (tools/ai_image_stand_in.py), one process per test program with
// its test control on. Tests script the next answers of an endpoint and read the requests it received.
#pragma once

#include <QJsonArray>
#include <QString>

#include "python_stand_in.h"

class AiImageStandIn : public PythonStandIn {
 public:
  // The program's one stand-in, started on first use on a free port; stopped when the tests end.
  static AiImageStandIn& shared();

  AiImageStandIn();

  // The next requests to "images/edits" or "chat/completions" get these answers in order.
  void script(const QString& endpoint, const QJsonArray& answers);
};
