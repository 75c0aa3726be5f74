/*
 * Pins down the text a user sees for a given error. An exception goes through formatUserError(),
 * which picks the wording by the exception's type, while bare text goes through
 * formatUserErrorText(), which replaces technical content with a general sentence. errorOwnText()
 * gives the error's own words, and shortenSqliteMessage() cuts a database error out of the text
 * around it. The exception cases form a parameterised suite whose inputs are factories, and the
 * other tests loop over tables.
 */
#include "service/error_format.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "bridge_client/engine_exceptions.h"
#include "data/app_storage.h"
#include "data/database_exceptions.h"
#include "data/sqlite_database.h"
#include "service/native/model_state_error.h"

namespace {

const QString kModelLoad = QStringLiteral("AI 模型加载失败，请重新启动应用；若仍失败，请重新安装应用");
// Expected when a model, resource or OCR file is reported as not existing, as opposed to one that
// is there but fails to load.
const QString kIncomplete = QStringLiteral("AI 资源不完整，请连接网络后重新启动应用；若仍失败，请重新安装应用");
const QString kUnknown = QStringLiteral("未知错误，请重试");
// Expected for the extended SQLite code 776, whether it comes in a SqliteError or merely stands in
// a text such as "disk I/O error, code 776".
const QString kReadonly = QStringLiteral(
    "本地数据库无法写入（只读）。\n处理办法：\n1. 在文件管理器中打开上述数据库所在文件夹\n"
    "2. 在文件夹的「属性 → 权限」中确认当前用户可读写");

// Holds a factory instead of the exception itself: test parameters must be copyable, which a
// unique_ptr is not, and a std::exception copied by value would lose its derived type.
struct ErrorCase {
  const char* name;
  std::function<std::unique_ptr<std::exception>()> make;
  QString expected;
};

// Names the case in test listings instead of its bytes.
void PrintTo(const ErrorCase& item, std::ostream* out) { *out << item.name; }

class FormatUserErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(FormatUserErrorTest, GivesTheUserText) {
  // The error is passed on as a std::exception reference, so the formatter has to recognise the
  // derived type at run time, just as it would in a catch block.
  const std::unique_ptr<std::exception> error = GetParam().make();
  EXPECT_EQ(formatUserError(*error), GetParam().expected) << GetParam().name;
}

// Throws nothing: it returns a factory that builds an E when called. The arguments are captured by
// value, so they outlive the expression that listed them. E is named by the caller and Args are
// deduced.
template <class E, class... Args>
std::function<std::unique_ptr<std::exception>()> raise(Args... args) {
  return [=] { return std::make_unique<E>(args...); };
}

// The user's part lies between "] " and "|detail=", here "人脸模型加载失败"; the tag before it and the
// detail after it must not be shown.
const QString kTaggedLoad = QStringLiteral("[AI_ENGINE_MODEL_LOAD_FAILED:cause=gpu_ep:model=face] 人脸模型加载失败|detail=onnx boom");

// The same text can end differently by type. Blank text gives the model-loading sentence from an
// EngineCallException but the unknown-error sentence from a runtime_error. A state error keeps
// "call()", while "EnginePanicException()" carried as plain text counts as empty. A SqliteError
// shows its second number, so (19, 2067) prints 2067 in both places.
INSTANTIATE_TEST_SUITE_P(
    ErrorKinds, FormatUserErrorTest,
    testing::Values(
        // State errors: their sentence, through the technical filter only.
        ErrorCase{"state error", raise<DatabaseStateError>(QStringLiteral("项目不存在")), QStringLiteral("项目不存在")},
        ErrorCase{"state error about OCR", raise<ModelStateError>(QStringLiteral("OCR 模型不存在")), kIncomplete},
        ErrorCase{"state error with unknown component", raise<ModelStateError>(QStringLiteral("未知 AI 组件: x")),
                  kModelLoad},
        ErrorCase{"state error ending in ()", raise<ModelStateError>(QStringLiteral("call()")), QStringLiteral("call()")},
        ErrorCase{"storage state error", raise<AppStorageStateError>(), QStringLiteral("initAppStorage 未先执行")},
        // The database's own exceptions keep their full message.
        ErrorCase{"read-only database", raise<DatabaseReadonlyException>(QStringLiteral("/data/app.db")),
                  DatabaseReadonlyException(QStringLiteral("/data/app.db")).summary() +
                      QStringLiteral(" 可尝试修复权限后重试，或在充分了解风险后清空本地数据。")},
        ErrorCase{"incompatible database", raise<DatabaseIncompatibleException>(51, QStringLiteral("2.0.0"), 50),
                  DatabaseIncompatibleException(51, QStringLiteral("2.0.0"), 50).summary() +
                      QStringLiteral(" 请升级应用，或在充分了解风险后清空本地数据。")},
        // Engine errors: a tag gives its user message, even inside other errors' texts.
        ErrorCase{"tagged engine error", raise<EngineCallException>(kTaggedLoad.toStdString()),
                  QStringLiteral("人脸模型加载失败")},
        ErrorCase{"tagged text in another error", raise<std::runtime_error>(kTaggedLoad.toStdString()),
                  QStringLiteral("人脸模型加载失败")},
        ErrorCase{"engine error without text", raise<EngineCallException>(std::string("  ")), kModelLoad},
        ErrorCase{"engine error naming the runtime", raise<EngineCallException>(std::string("ONNX session failed")),
                  kModelLoad},
        ErrorCase{"plain engine error", raise<EngineCallException>(std::string(" 图片无法读取 ")),
                  QStringLiteral("图片无法读取")},
        ErrorCase{"PSD with ZIP channels", raise<EngineCallException>(std::string("PSD 通道数据使用了不支持的压缩方式: ZIP")),
                  QStringLiteral("PSD 通道数据使用了不支持的压缩方式: ZIP")},
        ErrorCase{"engine fault", raise<EnginePanicException>(std::string("拼图渲染中断")), QStringLiteral("拼图渲染中断")},
        ErrorCase{"engine fault naming the runtime", raise<EnginePanicException>(std::string("ort session lost")),
                  kModelLoad},
        ErrorCase{"engine error carried as text",
                  raise<std::runtime_error>(std::string("EngineCallException(PSD 通道数据使用了不支持的压缩方式: ZIP)")),
                  QStringLiteral("PSD 通道数据使用了不支持的压缩方式: ZIP")},
        ErrorCase{"engine fault carried as text", raise<std::runtime_error>(std::string("EnginePanicException(图片无法读取)")),
                  QStringLiteral("图片无法读取")},
        // Anything else: its text form.
        ErrorCase{"SQLite read-only", raise<SqliteError>(8, 776, std::string("insert"), std::string("attempt to write a readonly database")),
                  kReadonly},
        ErrorCase{"SQLite failure", raise<SqliteError>(19, 2067, std::string("insert photo"), std::string("UNIQUE constraint failed")),
                  QStringLiteral("SqliteException(2067): insert photo, UNIQUE constraint failed (code 2067)")},
        ErrorCase{"plain error", raise<std::runtime_error>(std::string(" 网络不可用 ")), QStringLiteral("网络不可用")},
        ErrorCase{"bare Exception", raise<std::runtime_error>(std::string("Exception")), kUnknown},
        ErrorCase{"empty call text", raise<std::runtime_error>(std::string("EnginePanicException()")), kUnknown},
        ErrorCase{"empty error", raise<std::runtime_error>(std::string("   ")), kUnknown}),
    [](const testing::TestParamInfo<ErrorCase>& info) {
      // GoogleTest accepts only letters, digits and underscores here, so "plain error" becomes
      // "plain_error". Names must still differ after the replacement, or the suite is rejected.
      std::string name = info.param.name;
      for (char& c : name) {
        // The cast matters because isalnum() is undefined for negative values, which a plain char
        // can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

// The text a message names after its subject ("文件名：<text>"): the engine's own words, any other error's
// text as it is.
TEST(ErrorOwnTextTest, IsTheEnginesTextWithoutTheExceptionsName) {
  const struct {
    const char* name;
    std::function<std::unique_ptr<std::exception>()> make;
    QString expected;
  } cases[] = {
      {"engine error", raise<EngineCallException>(std::string(" 照片数据不完整：文件在图像中途结束 ")),
       QStringLiteral("照片数据不完整：文件在图像中途结束")},
      {"engine fault", raise<EnginePanicException>(std::string("拼图渲染中断")), QStringLiteral("拼图渲染中断")},
      {"other error", raise<std::runtime_error>(std::string("磁盘已满")), QStringLiteral("磁盘已满")},
  };
  // The temporary unique_ptr lives until the end of the full expression, so the reference stays
  // valid throughout the call.
  for (const auto& c : cases) EXPECT_EQ(errorOwnText(*c.make()), c.expected) << c.name;
}

// A bare text with no exception type behind it, so the wording alone decides the outcome.
struct TextCase {
  QString text;
  QString expected;
};

TEST(FormatUserErrorTextTest, FiltersTechnicalTexts) {
  // Letter case decides several results: "OCR" is caught but "ocr" is not, and "/users/" is caught
  // but "/Users/" is not, while a drive letter counts in either case. A SqliteException is cut out
  // of its surroundings, so the leading "x " and trailing " y" disappear. Text that matches
  // nothing comes back unchanged, and an empty one becomes the unknown-error sentence.
  const std::vector<TextCase> cases = {
      {QStringLiteral("模型文件不存在: face.onnx"), kIncomplete},
      {QStringLiteral("资源不存在:x"), kIncomplete},
      {QStringLiteral("OCR 字典不存在"), kIncomplete},
      {QStringLiteral("ocr 字典不存在"), QStringLiteral("ocr 字典不存在")},  // the OCR test is case-sensitive
      {QStringLiteral("CoreML provider missing"), kModelLoad},
      {QStringLiteral("Execution Provider failed"), kModelLoad},
      {QStringLiteral("OCR Det stage failed"), kModelLoad},
      {QStringLiteral("DirectML device lost"), kModelLoad},
      // The runtime's name counts as a word of its own only, never inside a word or a photo's name.
      {QStringLiteral("Ort::Exception: invalid graph"), kModelLoad},
      {QStringLiteral("ort session lost"), kModelLoad},
      {QStringLiteral("could not import the list"), QStringLiteral("could not import the list")},
      {QStringLiteral("无法创建解码器 Sports/portrait.jpg: 文件不是可识别的图片格式"),
       QStringLiteral("无法创建解码器 Sports/portrait.jpg: 文件不是可识别的图片格式")},
      {QStringLiteral("cannot open C:\\models\\a.bin"), kModelLoad},
      {QStringLiteral("cannot open d:\\x"), kModelLoad},
      {QStringLiteral("cannot open /users/a/x.bin"), kModelLoad},
      // Home folders are not hidden as paths, as "/Users/" is not.
      {QStringLiteral("无法打开 /home/alice/照片/a.jpg"), QStringLiteral("无法打开 /home/alice/照片/a.jpg")},
      {QStringLiteral("无法打开 /Users/alice/a.jpg"), QStringLiteral("无法打开 /Users/alice/a.jpg")},
      {QStringLiteral("disk I/O error, code 776"), kReadonly},
      {QStringLiteral("SQLITE_ERROR: 776 busy"), kReadonly},
      {QStringLiteral("x SqliteException(5): begin, database is locked (code 5) y"),
       QStringLiteral("SqliteException(5): begin, database is locked (code 5)")},
      {QStringLiteral("SqliteException without details"), QStringLiteral("SqliteException without details")},
      {QStringLiteral("load()"), kUnknown},
      {QString(), kUnknown},
      {QStringLiteral("保存失败"), QStringLiteral("保存失败")},
  };
  for (const TextCase& item : cases) EXPECT_EQ(formatUserErrorText(item.text), item.expected) << item.text.toStdString();
}

TEST(ShortenSqliteMessageTest, CutsOnlyDatabaseErrors) {
  // The trigger is case-sensitive, the pattern is not.
  EXPECT_EQ(shortenSqliteMessage(QStringLiteral("sqliteexception(1): a) rest")), QStringLiteral("sqliteexception(1): a) rest"));
  // The word "SqliteException" at the start switches the cutting on. The match then begins at the
  // lower-case "sqliteexception(1):" and ends at the next closing parenthesis, which drops
  // "wrapper: " and " rest".
  EXPECT_EQ(shortenSqliteMessage(QStringLiteral("SqliteException wrapper: sqliteexception(1): a) rest")),
            QStringLiteral("sqliteexception(1): a)"));
  // The read-only sentence is kept in its original capitals, without the prefix before it or "
  // now" after it.
  EXPECT_EQ(shortenSqliteMessage(QStringLiteral("SqliteError: Attempt to write a readonly database now")),
            QStringLiteral("Attempt to write a readonly database"));
  EXPECT_EQ(shortenSqliteMessage(QStringLiteral("attempt to write a readonly database")),
            QStringLiteral("attempt to write a readonly database"));
  // No parenthesis closes after the colon, so the pattern does not match and the whole text is
  // returned.
  EXPECT_EQ(shortenSqliteMessage(QStringLiteral("SqliteException(1): no closing paren")),
            QStringLiteral("SqliteException(1): no closing paren"));
}

}  // namespace
