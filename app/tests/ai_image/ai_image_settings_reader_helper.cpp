// A second program that reads the stored AI image settings as the app does at its next start: the settings
// store in <folder> and the test credential store persisted in <credentials file>. Prints the key of each
// preset, one per line ("image2=..."), so the test can tell that the key survived in the credential store.
#include <QCoreApplication>
#include <QTextStream>

#include "account/fake_credential_store.h"
#include "run_until_done.h"
#include "service/ai_image/ai_image_api_settings_storage.h"
#include "utils/app_key_value_store.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4) return 2;
  std::unique_ptr<AppKeyValueStore> store =
      test_support::runUntilDone(AppKeyValueStore::open(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2])));
  AiImageApiSettingsStorage storage(*store, std::make_shared<FakeCredentialStore>(QString::fromLocal8Bit(argv[3])));
  const AiImageApiSettings settings = test_support::runUntilDone(storage.load());
  QTextStream out(stdout);
  for (const AiImageModelPreset preset : kAiImageModelPresets) {
    out << aiImageModelPresetName(preset) << '=' << settings.connectionFor(preset).apiKey << '\n';
  }
  return 0;
}
