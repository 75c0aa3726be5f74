// What the project detail page hands to the naming flows of its controller.
#pragma once

#include <QString>

#include "face_cluster/service/fc_model_pack_hold.h"

class PersonNameExtractor;

// A saved picture of a person together with the person's name.
struct FcNamedReferenceImage {
  QString imagePath;
  QString name;
};

struct FcNamingServices {
  // The text-recognition pack ("ocr") is held through these while a run reads text.
  FcModelPacks modelPacks;
  // Required by naming from recognised text; outlives the runs.
  PersonNameExtractor* nameExtractor = nullptr;
};
