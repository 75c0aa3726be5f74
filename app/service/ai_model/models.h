// The model catalogue: every model file the app may need, by model folder, with its download URL
// (host + "/model/" + relative model path). The relative path ("antelopev2/glintr100_fp16.onnx") is also
// the file's key in the size metadata, its path under both model folders, and its bundle entry name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "app_export.h"

// One model folder and the download URLs of its files, in catalogue order.
struct ModelFolderUrls {
  QString folder;
  QStringList urls;
};

class APP_EXPORT Models {
 public:
  Models() = delete;

  // The download host: an origin without a trailing slash. The built-in default, or the environment
  // variable VEXILO_MODEL_HOST (a local model host for development) when set.
  static QString downloadHost();
  // Replaces the host (start-up applies the system configuration's "dn_host"): trimmed, one trailing "/"
  // removed; an empty value is ignored.
  static void setDownloadHost(const QString& host);

  // host + "/model/" + relativePath, built with the current host.
  static QString modelUrl(const QString& relativePath);
  // The text after the first "/model/" of a URL, or an empty string when it has none.
  static QString relativePathOfUrl(const QString& url);

  // Start-up folders.
  static QStringList antelopeV2();
  static QStringList apbn();
  static QStringList faceParsing();
  static QStringList mediapipe();
  static QStringList rtmpose();
  static QStringList fbbr();
  static QStringList livePortraitOnnx();
  static QStringList paddleOcr();
  static QStringList nerChinese();
  static QStringList u2net();
  static QStringList dinov2Scene();
  static QStringList eyeDetection();
  static QStringList lamaInpaint();
  // On-demand folders, never fetched at start-up.
  static QStringList birefnetPortrait();
  static QStringList codeFormer();
  static QStringList realEsrGan();

  // The thirteen start-up folders in the order start-up checks them (antelopev2 ... lama).
  static QList<ModelFolderUrls> startupFolders();
};
