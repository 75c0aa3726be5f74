// The imported PSD templates: each one a PSD copy in the template folder with its meta file, preview and
// slot masks, written from the engine's parse. Listings that overlap are serialised: one asked for while
// another runs waits and is answered by one further listing for all who waited.
#pragma once

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

#include "app_export.h"
#include "bridge/records/image_tools.h"
#include "jigsaw/data/psd_template_meta.h"

struct JigsawPsdStoreDeps {
  // The template folder, created with its parents when missing.
  std::function<QCoro::Task<QString>()> templateFolder;
  // The engine's reading of a PSD file; throws with the engine's text.
  std::function<QCoro::Task<bridge::PsdTemplateParseResult>(QString psdPath)> parsePsd;
  // The open-file dialog for one PSD file; none when cancelled.
  std::function<QCoro::Task<std::optional<QString>>()> pickPsdFile;
};

struct JigsawPsdListingRounds;

class APP_EXPORT PsdTemplateService {
 public:
  explicit PsdTemplateService(JigsawPsdStoreDeps deps);
  ~PsdTemplateService();

  QCoro::Task<QString> ensurePsdTemplateDir() const;
  // The new template's meta; none when the dialog was cancelled or the file is gone. Throws on a copy,
  // parse or write failure, leaving no PSD copy behind.
  QCoro::Task<std::optional<PsdTemplateMeta>> importPsdAndParse() const;
  // Parses a stored PSD and writes its preview, masks and meta file; throws on failure.
  QCoro::Task<PsdTemplateMeta> parseAndPersist(QString psdPath, QString displayName) const;
  // Every usable template, sorted by name without regard to case; throws when the folder cannot be listed.
  QCoro::Task<QList<PsdTemplateMeta>> listTemplates();
  // Stores the trimmed name in the meta file; blanks change nothing. Throws on read or write failures.
  QCoro::Task<> renameTemplateDisplayName(PsdTemplateMeta meta, QString newName) const;
  // Removes masks, preview, meta file and PSD, stopping quietly at the first failure.
  QCoro::Task<> deleteTemplate(PsdTemplateMeta meta) const;

 private:
  std::shared_ptr<const JigsawPsdStoreDeps> _deps;
  std::shared_ptr<JigsawPsdListingRounds> _rounds;
};

// A file in the folder named `fileName`, or base_1, base_2 … when taken.
APP_EXPORT QString resolveUniquePsdFile(const QString& folder, const QString& fileName);
