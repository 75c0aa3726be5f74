/*
 * Makes the pick project the browser tests work on and changes or reads its rows afterwards.
 * makeWebProject writes the photos and the delivery folder to disk first, then inserts the
 * project, its settings and its photos in one transaction and returns their ids. The other
 * functions take those ids: three write settings, packages or a photo's mark, and projectState
 * reads back what a page may have changed. Column names reach the SQL only from fixed lists in the
 * code, and failures are thrown as exceptions.
 */
#include "pp_web_project.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <array>
#include <stdexcept>

#include "data/app_database.h"
#include "pick_photo/data/pp_sql.h"

namespace pp_web {

namespace {

using json = nlohmann::json;
using pp_sql::integer;

// Photos beyond this number share files with earlier ones, so a large project does not cost one
// JPEG for each row.
constexpr int kDistinctFiles = 24;
constexpr int kDeliveryPageFiles = 85;  // more than one page of the delivery list

// The settings columns a test may set, by name; nothing else reaches the statement.
constexpr std::array kSettingsColumns{"pick_mode", "status_remark", "status_tags", "tags", "is_pass_mode",
                                      "base_selectable_count", "upsell_enabled", "upsell_per_photo_extra",
                                      "upsell_packages_allow_multi", "wm_enabled", "wm_text", "selected_upsell_package_ids"};

// Returns the table's own literal and not the caller's text, so the pointer stays valid after
// `name` is gone. Null means the column may not be set.
const char* settingsColumn(const std::string& name) {
  for (const char* column : kSettingsColumns)
    if (name == column) return column;
  return nullptr;
}

// Turns a JSON value into one for a column. Null becomes an empty variant, and whatever is neither
// integer nor string is stored as its JSON text: [1,2] as "[1,2]", true as "true".
QVariant valueOf(const json& value) {
  if (value.is_null()) return QVariant();
  if (value.is_number_integer()) return integer(value.get<std::int64_t>());
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

// A photo's diagonal gradient darkens its colour in this many steps from the top left corner.
constexpr int kGradientShades = 60;

void writeJpeg(const QString& path, int index, int width, int height) {
  QImage image(width, height, QImage::Format_RGB888);
  // Steps of 47 degrees set neighbouring photos well apart: index 1 has hue 47, index 8 has 376 %
  // 360 = 16. As 47 and 360 share no factor, a hue repeats only after 360 indexes.
  const QColor base = QColor::fromHsv((index * 47) % 360, 160, 220);
  // Each shade worked out once: a colour's darkening per pixel took most of a harness's start.
  std::array<QRgb, kGradientShades> shades{};
  // darker(100) leaves the colour as it is, and the last shade is darker(159).
  for (int k = 0; k < kGradientShades; ++k) shades[static_cast<std::size_t>(k)] = base.darker(100 + k).rgb();
  for (int y = 0; y < height; ++y) {
    // Fetched anew for each row, as QImage pads rows to whole four-byte words and they need not
    // follow each other directly.
    uchar* pixel = image.scanLine(y);
    for (int x = 0; x < width; ++x, pixel += 3) {
      // x + y is at most width + height - 2, so the index stays below 60: in an 800 by 600 image
      // the last pixel gives 1398 * 60 / 1400 = 59.
      const QRgb shade = shades[static_cast<std::size_t>((x + y) * kGradientShades / (width + height))];
      pixel[0] = static_cast<uchar>(qRed(shade));
      pixel[1] = static_cast<uchar>(qGreen(shade));
      pixel[2] = static_cast<uchar>(qBlue(shade));
    }
  }
  if (!image.save(path, "JPEG", 85)) throw std::runtime_error("cannot write " + path.toStdString());
}

void writeText(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A short write counts as a failure too, so a test does not start with half a file.
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    throw std::runtime_error("cannot write " + path.toStdString());
}

// Fills the folder with names that need care in links and pages: spaces, Chinese characters and
// markup. One subfolder holds enough files for a second page, and an empty one has a name starting
// with a dot.
QString makeDeliveryFolder(const QString& dataFolder) {
  const QString root = dataFolder + QStringLiteral("/交付 成片");
  const QString sub = root + QStringLiteral("/精修 全部");
  if (!QDir().mkpath(sub) || !QDir().mkpath(root + QStringLiteral("/.hidden")))
    throw std::runtime_error("cannot make the delivery folder");
  writeJpeg(root + QStringLiteral("/照片 1.jpg"), 1, 900, 600);
  writeJpeg(root + QStringLiteral("/<img src=x onerror=alert(1)>.jpg"), 2, 300, 200);
  writeText(root + QStringLiteral("/说明 notes.txt"), QByteArrayLiteral("交付说明\n"));
  // Beyond the preview's limit for an SVG: shown for download only.
  QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><!--";
  // 600 * 1024 = 614400 filler bytes inside an XML comment make the file large while it remains a
  // well-formed SVG.
  svg += QByteArray(600 * 1024, 'x') + "--></svg>";
  writeText(root + QStringLiteral("/大图.svg"), svg);
  // Numbers are padded to three digits, p001 to p085, so that sorting by name gives the numeric
  // order. The images are tiny to keep the start quick.
  for (int n = 1; n <= kDeliveryPageFiles; ++n) writeJpeg(sub + QStringLiteral("/p%1.jpg").arg(n, 3, 10, QLatin1Char('0')), n, 64, 48);
  return root;
}

}  // namespace

// This is no coroutine itself: the files are written before it returns, and a failure there is
// thrown from the call and not from the awaited task.
QCoro::Task<PpWebProject> makeWebProject(AppDatabase& database, const QString& dataFolder, int photoCount) {
  const QString photoFolder = dataFolder + QStringLiteral("/photos");
  if (!QDir().mkpath(photoFolder)) throw std::runtime_error("cannot make the photo folder");
  std::vector<QString> files;
  // With a photoCount of 0 no file is made, and the row loop below does not run either, so its
  // remainder is not taken by zero.
  for (int n = 0; n < std::min(photoCount, kDistinctFiles); ++n) {
    files.push_back(photoFolder + QStringLiteral("/src_%1.jpg").arg(n));
    // Photos 0, 3, 6 and so on are upright, the others lie flat.
    writeJpeg(files.back(), n, n % 3 == 0 ? 600 : 800, n % 3 == 0 ? 800 : 600);
  }
  const QString deliveryRoot = makeDeliveryFolder(dataFolder);
  return database.runWrite([=](SqliteConnection& db) {
    PpWebProject project;
    project.deliveryRoot = deliveryRoot;
    SqliteTransaction transaction(db);
    // The name holds markup and Chinese characters, so a page that shows it has to handle both.
    const std::int64_t id = pp_sql::insertRow(db, "pp_projects",
                                              {{"name", QStringLiteral("婚礼 <b>客片</b>")},
                                               {"path", photoFolder},
                                               {"created_at", integer(1)},
                                               {"updated_at", integer(1)},
                                               {"pick_phase", integer(1)},
                                               {"remote_pick_thumb_max_edge", integer(500)},
                                               {"remote_delivery_root_path", deliveryRoot}});
    pp_sql::insertRow(db, "pp_project_settings", {{"project_id", integer(id)}, {"pick_mode", integer(0)}, {"status_tags", integer(0)}});
    for (int n = 0; n < photoCount; ++n) {
      const QString name = QStringLiteral("IMG_%1.jpg").arg(n + 1, 5, 10, QLatin1Char('0'));
      // Photo 24 is named IMG_00025.jpg and uses the file src_0.jpg again, as 24 % 24 is 0. Photos
      // 3, 10, 17 and so on are recommended.
      const std::int64_t photo = pp_sql::insertRow(db, "pp_images",
                                                   {{"project_id", integer(id)},
                                                    {"path", files[static_cast<std::size_t>(n) % files.size()]},
                                                    {"name", name},
                                                    {"width", integer(800)},
                                                    {"height", integer(600)},
                                                    {"recommended", integer(n % 7 == 3 ? 1 : 0)},
                                                    {"order_num", integer(n)},
                                                    {"created_at", integer(1)}});
      project.photos.push_back({photo, name});
    }
    transaction.commit();
    project.projectId = id;
    return project;
  });
}

QCoro::Task<std::int64_t> setSettingsColumns(AppDatabase& database, std::int64_t projectId, const json& values) {
  PpRowValues row;
  for (const auto& [key, value] : values.items()) {
    const char* column = settingsColumn(key);
    // Thrown while the row is still being gathered, so one unknown name among several leaves the
    // stored settings untouched.
    if (!column) throw std::runtime_error("not a settings column: " + key);
    row.push_back({column, valueOf(value)});
  }
  // The ids and values are captured by copy, as the write may run after this function has
  // returned.
  return database.runWrite([projectId, row](SqliteConnection& db) {
    // The update goes by the row's own id, which is not the project's id and has to be looked up
    // first.
    const std::optional<std::int64_t> id =
        pp_sql::scalar(db, "SELECT id FROM pp_project_settings WHERE project_id = ?", projectId);
    if (!id) throw std::runtime_error("the project has no settings row");
    return pp_sql::updateRowById(db, "pp_project_settings", row, *id);
  });
}

// Replaces the whole list: the old rows go and the new ones come in one transaction, and an empty
// list leaves the project without packages. The order in the list becomes sort_order, from 0.
QCoro::Task<std::int64_t> replacePackages(AppDatabase& database, std::int64_t projectId, const json& list) {
  return database.runWrite([projectId, list](SqliteConnection& db) {
    SqliteTransaction transaction(db);
    pp_sql::runWithId(db, "DELETE FROM pp_project_upsell_package WHERE project_id = ?", projectId);
    int order = 0;
    for (const json& item : list) {
      // A missing key gets its default, and a missing strike price stays null. A key given as null
      // where a number or text is wanted throws.
      pp_sql::insertRow(db, "pp_project_upsell_package",
                        {{"project_id", integer(projectId)},
                         {"name", QString::fromStdString(item.value("name", std::string()))},
                         {"photo_count", integer(item.value("photoCount", 0))},
                         {"services_json", QString::fromStdString(item.value("services", json::array()).dump())},
                         {"price_cents", integer(item.value("priceCents", 0))},
                         {"strike_price_cents", valueOf(item.value("strikePriceCents", json()))},
                         {"is_recommended", integer(item.value("isRecommended", 0))},
                         {"is_required", integer(item.value("isRequired", 0))},
                         {"sort_order", integer(order++)}});
    }
    transaction.commit();
    return std::int64_t{0};
  });
}

QCoro::Task<std::int64_t> setPhotoMark(AppDatabase& database, std::int64_t photoId, const QString& column,
                                       std::int64_t value) {
  // Maps the name to a literal, so only these three columns can be written and the pointer
  // outlives the call.
  const char* name = column == u"status" ? "status" : column == u"stars" ? "stars" : column == u"flag" ? "flag" : nullptr;
  if (!name) throw std::runtime_error("not a mark: " + column.toStdString());
  return database.runWrite(
      [=](SqliteConnection& db) { return pp_sql::updateRowById(db, "pp_images", {{name, integer(value)}}, photoId); });
}

QCoro::Task<nlohmann::ordered_json> projectState(AppDatabase& database, std::int64_t projectId) {
  return database.run([projectId](SqliteConnection& db) {
    nlohmann::ordered_json state;
    // -1 stands for a project that is not found.
    state["pickPhase"] = pp_sql::scalar(db, "SELECT pick_phase FROM pp_projects WHERE id = ?", projectId).value_or(-1);
    SqliteStatement settings =
        db.prepare("SELECT selected_upsell_package_ids FROM pp_project_settings WHERE project_id = ?");
    settings.bind(1, projectId);
    // A missing settings row and a null column both read as an empty string.
    state["selectedUpsellPackageIds"] = settings.step() && !settings.isNull(0) ? settings.text(0).toStdString() : "";
    SqliteStatement photos =
        db.prepare("SELECT id, status, stars, flag, tags, remark FROM pp_images WHERE project_id = ? ORDER BY id");
    photos.bind(1, projectId);
    // Reads from the row the statement stands on, so it may be called only after a step() that
    // returned a row. Null stays JSON null and can be told from an empty text.
    const auto textOrNull = [&photos](int column) {
      return photos.isNull(column) ? nlohmann::ordered_json() : nlohmann::ordered_json(photos.text(column).toStdString());
    };
    state["photos"] = nlohmann::ordered_json::array();
    while (photos.step()) {
      state["photos"].push_back({{"id", photos.int64(0)},
                                 {"status", photos.int64(1)},
                                 {"stars", photos.int64(2)},
                                 {"flag", photos.int64(3)},
                                 {"tags", textOrNull(4)},
                                 {"remark", textOrNull(5)}});
    }
    return state;
  });
}

}  // namespace pp_web
