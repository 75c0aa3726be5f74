/*
 * Loads Qt's own Chinese texts into a translator and installs it on the running application. A
 * missing catalogue comes back from the inner step as an error value, and the start-up call turns
 * that into a logged warning, so the app goes on without it.
 */
#include "page/component/common/app_language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace {

constexpr char kQtBaseCatalogue[] = "qtbase_zh_CN";

}  // namespace

std::expected<void, QString> installQtTranslations(QCoreApplication& application, const QString& folder) {
  const QString catalogue = QString::fromLatin1(kQtBaseCatalogue);
  // The unique_ptr owns the translator until the release below, so both early returns delete it.
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(catalogue, folder))
    return std::unexpected(QStringLiteral("Qt's Chinese texts could not be loaded from %1")
                               .arg(QDir(folder).filePath(catalogue + QStringLiteral(".qm"))));
  if (!QCoreApplication::installTranslator(translator.get()))
    return std::unexpected(QStringLiteral("Qt's Chinese texts in %1 could not be installed").arg(folder));
  // The application keeps it for as long as it runs.
  translator.release()->setParent(&application);
  return {};
}

void applyAppLanguage(QCoreApplication& application) {
  const auto installed = installQtTranslations(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  if (!installed) qWarning().noquote() << installed.error() << "- Qt's dialogs stay in English";
}
