/*
 * Tests the encrypted model bundle from its table of contents up to a model that runs from it. The
 * first tests call the table parser, the decryption and the path rules directly. The others share
 * a fixture that puts key and label into the environment, writes bundle files to a temporary
 * folder and opens them in a store. Opening returns no error to these tests, so they judge it by
 * what the store then finds and by the exact log lines. A store holds one bundle at a time: the
 * table stays in memory, while entries are fetched from the file at each read.
 */
#include "models/bundle/embedded_models.h"

#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <onnxruntime_cxx_api.h>

#include "support/bundle_writer.h"
#include "support/log_capture.h"
#include "vexilo_test_paths.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing::BundleWriter;
using testing::Bytes;
using testing::LogCapture;

// What the store's INFO lines start with; the warnings are matched by the two helpers below.
constexpr std::string_view kModuleTag = "[INFO] vexilo_ai_native::common::embedded_models - ";

// Takes the characters alone, without a terminating zero.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// A folder of its own for each object, deleted with its contents at the end, so that bundle files
// of different tests do not meet.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X's, so it needs a writable string, and
    // `pattern` holds the real path only after the call.
    std::string pattern = (fs::temp_directory_path() / "vexilo_bundle_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    // The overload with an error code does not throw for a failed removal, which would end the
    // process inside a destructor.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  fs::path file(std::string_view name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets a variable for the length of a scope, or removes it when `value` is null, and puts the
// earlier state back. Scopes may nest, as they end in reverse order. The name is kept as a pointer
// and must outlive the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change, because the pointer from getenv may not survive a setenv of the
    // same name.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    // A variable that did not exist before is removed again and not left behind as an empty one.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  // A copy would restore the variable a second time, at the wrong moment.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The texts after "加载失败 {}ms: " of the opening warnings.
std::vector<std::string> open_failures(const LogCapture& capture) {
  // The duration differs from run to run, so it is matched as any number and only the text after
  // it is captured.
  static const std::regex kLine(
      R"(^\[WARN\] vexilo_ai_native::common::embedded_models - \[VXAI\] 加载失败 \d+ms: (.*)$)");
  std::vector<std::string> texts;
  for (const auto& line : capture.lines()) {
    std::smatch match;
    // The whole line has to match, so other warnings and the INFO lines are left out.
    if (std::regex_match(line, match, kLine)) texts.push_back(match[1]);
  }
  return texts;
}

// Returns "name: error" for each entry that could not be read, in the order of the log.
std::vector<std::string> entry_failures(const LogCapture& capture) {
  const std::string prefix = "[WARN] vexilo_ai_native::common::embedded_models - [VXAI] 读取条目失败 ";
  std::vector<std::string> texts;
  for (const auto& line : capture.lines()) {
    if (line.starts_with(prefix)) texts.push_back(line.substr(prefix.size()));
  }
  return texts;
}

// Leaves a path that exists but cannot be opened as a file. The asserts return from this helper
// only; the calling test goes on with the failure recorded.
void bind_socket(const fs::path& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // sun_path is a short array of fixed size, and the terminating zero copied below has to fit as
  // well, hence less than and not equal.
  ASSERT_LT(path.string().size(), sizeof(address.sun_path));
  std::copy_n(path.string().c_str(), path.string().size() + 1, address.sun_path);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  ::close(fd);  // the socket file stays
}

// Members are built in this order and destroyed in reverse: the variables are set before a store
// exists and restored last, and the store goes before its folder does.
class EmbeddedModelsTest : public ::testing::Test {
 protected:
  ScopedEnv key_{kBundleKeyVariable, testing::kTestBundleKeyHex};
  ScopedEnv label_{kBundleLabelVariable, testing::kTestBundleLabel};
  TempDir dir_;
  EmbeddedBundleStore store_;

  // One name is written with a slash and one with a backslash, so lookups can be tried against
  // both.
  BundleWriter two_models() const {
    BundleWriter writer;
    writer.entry("antelopev2/scrfd.onnx", bytes_of("scrfd bytes")).entry("chinese_ner\\tokenizer.json", bytes_of("{}"));
    return writer;
  }
  // Opens a good bundle, so a test can show that a failed opening drops it.
  fs::path open_good_bundle(std::string_view name = "good.bin") {
    // Writes the file anew and opens it. The check at the end matters to the callers: it shows
    // that there was a bundle to lose.
    const fs::path path = dir_.file(name);
    two_models().write(path);
    store_.open(path.string());
    EXPECT_TRUE(store_.contains("antelopev2/scrfd.onnx"));
    return path;
  }
};

// A record is 2 bytes of path length, low byte first, then the path and 12 bytes of location, so
// "a" takes 15 bytes. The count passed in decides how many are read: missing bytes are an error,
// and so are bytes left over.
TEST(BundleToc, ParsesRecordsAndRefusesMalformedTables) {
  using testing::toc_record;
  auto cat = [](std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
  };
  // Cuts a record one byte short, which leaves its path whole and its location incomplete.
  auto without_last = [](Bytes bytes) {
    bytes.pop_back();
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes plaintext;
    uint32_t count;
    std::string error;  // empty: parses
  };
  // The two UTF-8 cases differ in kind. 0xC3 must be followed by a continuation byte and "(" is
  // none, so the sequence at index 1 is invalid. 0xE4 0xB8 is a good start of a three-byte
  // character that ends too early, so it is incomplete from index 2.
  const Case cases[] = {
      {"empty table", {}, 0, ""},
      {"no record header", {}, 1, "TOC 截断(path_len)"},
      {"one byte of record header", {3}, 1, "TOC 截断(path_len)"},
      {"second record missing", toc_record("a", 28, 20), 2, "TOC 截断(path_len)"},
      {"path cut off", {5, 0, 'a', 'b', 'c'}, 1, "TOC 截断(entry)"},
      {"location cut off", without_last(toc_record("ab", 1, 2)), 1, "TOC 截断(entry)"},
      {"not UTF-8", toc_record("a\xc3(", 1, 16), 1, "TOC 路径非 UTF-8: invalid utf-8 sequence of 1 bytes from index 1"},
      {"cut UTF-8", toc_record("ab\xe4\xb8", 1, 16), 1,
       "TOC 路径非 UTF-8: incomplete utf-8 byte sequence from index 2"},
      {"one byte after", cat({toc_record("a", 1, 16), {0}}), 1, "TOC 尾部多余 1 字节"},
      {"records but count 0", toc_record("a", 1, 16), 0, "TOC 尾部多余 15 字节"},
  };
  for (const auto& c : cases) {
    const auto toc = parse_bundle_toc(c.plaintext, c.count);
    if (c.error.empty()) {
      EXPECT_TRUE(toc.has_value()) << c.name;
      continue;
    }
    ASSERT_FALSE(toc.has_value()) << c.name;
    // Joins the message and its causes from the outermost inwards, the form in which the log shows
    // them.
    std::string text = toc.error().message;
    for (const auto& cause : toc.error().causes) text += ": " + cause;
    EXPECT_EQ(text, c.error) << c.name;
  }

  // Paths are normalised; an equal normalised path takes the later location.
  const auto toc = parse_bundle_toc(
      cat({toc_record("a\\b.onnx", 100, 40), toc_record("c/d", 7, 16), toc_record("a/b.onnx", 300, 50)}), 3);
  ASSERT_TRUE(toc.has_value());
  // Three records make two entries, as the parser itself accepts a repeated path. Opening a bundle
  // does not: there the count in the header is compared with the size of this map.
  ASSERT_EQ(toc->size(), 2u);
  EXPECT_EQ(toc->at("a/b.onnx").offset, 300u);
  EXPECT_EQ(toc->at("a/b.onnx").sealed_len, 50u);
  EXPECT_EQ(toc->at("c/d").offset, 7u);
}

// Opens sealed bytes with the right key, nonce and associated data, then changes one thing at a
// time. The tag is at the end of the sealed bytes, so a message of 5 bytes seals to 21.
TEST(BundleCrypto, OpensSealedBlobsAndRefusesTheRest) {
  const Bytes key_bytes = testing::key_from_hex(testing::kTestBundleKeyHex);
  const BundleKey key{key_bytes};
  const Bytes nonce_bytes(12, 7);
  const std::span<const uint8_t, 12> nonce(nonce_bytes.data(), 12);
  const Bytes sealed = testing::seal(key_bytes, nonce_bytes, bytes_of("model"), "a/b");
  // A view without a copy, so the text has to outlive the call that uses it.
  auto as_aad = [](std::string_view text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  };

  const auto opened = decrypt_bundle_blob(key, nonce, sealed, as_aad("a/b"));
  ASSERT_TRUE(opened.has_value());
  EXPECT_EQ(*opened, bytes_of("model"));
  // No content at all is still valid: the sealed form is then the 16-byte tag alone, and the
  // result is an empty value and not an error.
  const auto empty = decrypt_bundle_blob(key, nonce, testing::seal(key_bytes, nonce_bytes, {}, ""), {});
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE(empty->empty());

  // One changed bit is enough: here in the first byte of the ciphertext, below in the last byte of
  // the tag.
  Bytes flipped = sealed;
  flipped[0] ^= 1;
  Bytes bad_tag = sealed;
  bad_tag.back() ^= 1;
  // One byte less than the 32 that AES-256 takes.
  const Bytes short_key_bytes(31, 1);
  const BundleKey short_key{short_key_bytes};
  const Bytes other_nonce(12, 8);
  struct Case {
    const char* name;
    const BundleKey& key;
    std::span<const uint8_t, 12> nonce;
    Bytes sealed;
    std::string_view aad;
    const char* error;
  };
  // The second case has two faults and so fixes the order of the checks: the sealed length comes
  // before the key length. The associated data is compared byte by byte, so "a\b" does not open
  // what was sealed as "a/b"; normalising a name is up to the caller.
  const Case cases[] = {
      {"15 bytes", key, nonce, Bytes(15, 0), "a/b", "密文过短"},
      {"short before key length", short_key, nonce, Bytes(15, 0), "a/b", "密文过短"},
      {"31-byte key", short_key, nonce, sealed, "a/b", "密钥长度无效"},
      {"changed ciphertext", key, nonce, flipped, "a/b", "AES-GCM 解密失败"},
      {"changed tag", key, nonce, bad_tag, "a/b", "AES-GCM 解密失败"},
      {"other associated data", key, nonce, sealed, "a\\b", "AES-GCM 解密失败"},
      {"other nonce", key, std::span<const uint8_t, 12>(other_nonce.data(), 12), sealed, "a/b", "AES-GCM 解密失败"},
  };
  for (const auto& c : cases) {
    const auto result = decrypt_bundle_blob(c.key, c.nonce, c.sealed, as_aad(c.aad));
    ASSERT_FALSE(result.has_value()) << c.name;
    EXPECT_EQ(result.error().message, c.error) << c.name;
    // The error comes without causes; the callers put their own context in front of it.
    EXPECT_TRUE(result.error().causes.empty()) << c.name;
  }
}

// The comparison works on the text of the paths. Doubled and trailing slashes and a "." in the
// middle make no difference, but a leading "/" or "./" and upper or lower case do.
TEST(BundlePaths, ComparedComponentByComponent) {
  EXPECT_TRUE(same_path_components("/a/b/vxai.bin", "/a//b/vxai.bin"));
  EXPECT_TRUE(same_path_components("/a/b/vxai.bin", "/a/b/vxai.bin/"));
  EXPECT_TRUE(same_path_components("/a/./b", "/a/b"));
  EXPECT_FALSE(same_path_components("/a/b", "a/b"));
  EXPECT_FALSE(same_path_components("/a/b", "/a/B"));
  EXPECT_FALSE(same_path_components("./a", "a"));
  // Only the backslashes change. ".." is not resolved and the case is kept, so names in a bundle
  // must match in both.
  EXPECT_EQ(normalise_bundle_path("a\\b\\..\\C.onnx"), "a/b/../C.onnx");
}

// A store without a bundle answers as one that lacks the entry, without an error.
TEST_F(EmbeddedModelsTest, NothingAnswersBeforeAnyOpening) {
  EXPECT_FALSE(store_.contains("antelopev2/scrfd.onnx"));
  EXPECT_FALSE(store_.read("antelopev2/scrfd.onnx").has_value());
}

TEST_F(EmbeddedModelsTest, OpensOnceAndFindsEntriesUnderEitherSeparator) {
  // Starts before the opening, so both of its log lines are caught.
  LogCapture capture;
  const fs::path path = dir_.file("vxai.bin");
  two_models().write(path);
  store_.open(path.string());

  for (const char* name : {"antelopev2/scrfd.onnx", "antelopev2\\scrfd.onnx"}) {
    EXPECT_TRUE(store_.contains(name)) << name;
    EXPECT_EQ(store_.read(name), bytes_of("scrfd bytes")) << name;
  }
  for (const char* name : {"chinese_ner/tokenizer.json", "chinese_ner\\tokenizer.json"}) {
    EXPECT_EQ(store_.read(name), bytes_of("{}")) << name;
  }
  // Entry names are case-sensitive.
  EXPECT_FALSE(store_.contains("antelopev2/SCRFD.onnx"));
  EXPECT_FALSE(store_.read("antelopev2/other.onnx").has_value());

  const auto lines = capture.lines();
  // Exactly two, the start and the ready line: neither the reads that worked nor the names that
  // were not found add one. The sealed table is 35 + 40 + 16 = 91 bytes and the header 28; 119 /
  // 1024 is 0.116, shown as 0.1.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(kModuleTag) + "[VXAI] load start path=" + path.string());
  // The sealed table: two records (21 + 14, 26 + 14 bytes) and a tag; with the header 119 bytes.
  EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(.* - \[VXAI\] ready ver=2 entries=2 total=\d+ms toc_kb=0\.1)")))
      << lines[1];
}

// The file is overwritten with one that could not be opened. If any of the four openings read it
// again, the bundle would be lost and the check would fail.
TEST_F(EmbeddedModelsTest, TheSamePathIsNotReadAgain) {
  const fs::path path = open_good_bundle();
  // Whatever is on disk now, a repeated opening keeps what was read.
  BundleWriter().magic("XXXX").write(path);
  LogCapture capture;
  const std::string dir = dir_.path().string();
  // Four spellings that are equal component by component, so each counts as the path already
  // loaded.
  for (const std::string& same : {path.string(), dir + "//good.bin", dir + "/./good.bin", path.string() + "/"}) {
    store_.open(same);
    EXPECT_TRUE(store_.contains("antelopev2/scrfd.onnx")) << same;
  }
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], std::string(kModuleTag) + "[VXAI] skip already_loaded entries=2 path=" + path.string());
  // The log shows the path as it was passed in, here with its trailing slash, though the
  // comparison ignored it.
  EXPECT_EQ(lines[3], std::string(kModuleTag) + "[VXAI] skip already_loaded entries=2 path=" + path.string() + "/");
}

// A file that is not there is no error to the store: nothing is logged, yet the earlier bundle is
// gone. Compare the unreadable files further down, which do warn.
TEST_F(EmbeddedModelsTest, AMissingPathDropsTheBundleSilently) {
  open_good_bundle();
  LogCapture capture;
  store_.open(dir_.file("absent.bin").string());
  store_.open("");
  EXPECT_FALSE(store_.contains("antelopev2/scrfd.onnx"));
  EXPECT_FALSE(store_.read("antelopev2/scrfd.onnx").has_value());
  EXPECT_TRUE(capture.lines().empty());
}

// No entries is a valid table, so the opening succeeds and logs its ready line. Header and tag
// alone are 28 + 16 = 44 bytes, which prints as 0.0 KB.
TEST_F(EmbeddedModelsTest, AnEmptyBundleOpensWithNoEntries) {
  LogCapture capture;
  const fs::path path = dir_.file("empty.bin");
  BundleWriter().write(path);
  store_.open(path.string());
  EXPECT_FALSE(store_.contains(""));
  EXPECT_FALSE(store_.read("a").has_value());
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_TRUE(std::regex_match(capture.lines()[1],
                               std::regex(R"(.* - \[VXAI\] ready ver=2 entries=0 total=\d+ms toc_kb=0\.0)")));
  // Opening it again is a skip, so the slot holds a bundle, if an empty one.
  store_.open(path.string());
  EXPECT_EQ(capture.lines_containing("skip already_loaded entries=0").size(), 1u);
}

// Every case first opens a good bundle, so the lookup afterwards shows that the failed opening
// dropped it, not merely that nothing was there.
TEST_F(EmbeddedModelsTest, AFailedOpeningLeavesNoBundle) {
  using testing::toc_record;
  struct Case {
    const char* name;
    BundleWriter writer;
    std::string error;
  };
  const Bytes other_key = testing::key_from_hex(std::string(64, 'a'));
  // Each writer call spoils one field of a sound bundle. A bundle sealed with another label fails
  // like one with another key, as the label takes part in the authentication. In the last case the
  // two names become one after normalising, so the header says 2 and the map holds 1.
  const Case cases[] = {
      {"magic", two_models().magic("VXAJ"), "vxai.bin 魔数无效"},
      {"version 3", two_models().version(3), "vxai.bin 版本不支持: 3（需要 v2）"},
      {"version 1", two_models().version(1), "vxai.bin 版本不支持: 1（需要 v2）"},
      {"table longer than the file", two_models().toc_sealed_len(100000), "读 TOC 密文: failed to fill whole buffer"},
      {"other key", two_models().key(other_key), "TOC 解密失败: AES-GCM 解密失败"},
      {"other label", two_models().label("test-toc-v3"), "TOC 解密失败: AES-GCM 解密失败"},
      {"sealed table under 16 bytes", BundleWriter().sealed_toc(Bytes(15, 0)), "TOC 解密失败: 密文过短"},
      {"more entries than records", two_models().entry_count(3), "TOC 截断(path_len)"},
      {"record cut off", BundleWriter().toc_plaintext({4, 0, 'a'}).entry_count(1), "TOC 截断(entry)"},
      {"path not UTF-8", BundleWriter().toc_plaintext(toc_record("\xff", 0, 16)).entry_count(1),
       "TOC 路径非 UTF-8: invalid utf-8 sequence of 1 bytes from index 0"},
      {"one byte after the records", two_models().toc_trailer({0}), "TOC 尾部多余 1 字节"},
      {"slash and backslash", BundleWriter().entry("a/b.onnx", bytes_of("1")).entry("a\\b.onnx", bytes_of("2")),
       "TOC 条目数不一致: header=2 map=1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure of the case before left nothing loaded, so the same path is read here and not
    // skipped.
    open_good_bundle();
    // Created after the good opening, so only the lines of the broken one are compared.
    LogCapture capture;
    const fs::path path = dir_.file("broken.bin");
    c.writer.write(path);
    store_.open(path.string());
    EXPECT_FALSE(store_.contains("antelopev2/scrfd.onnx"));
    EXPECT_EQ(open_failures(capture), std::vector<std::string>{c.error});
  }
}

// The first two paths can be opened and fail when the header is read: one has 4 bytes, the other
// is a folder. The socket and the file name with a trailing slash already fail at opening, and the
// message then names the path.
TEST_F(EmbeddedModelsTest, FilesThatCannotBeReadLeaveNoBundle) {
  const fs::path short_file = dir_.file("short.bin");
  std::ofstream(short_file) << "VXAI";
  const fs::path socket = dir_.file("s.sock");
  bind_socket(socket);
  struct Case {
    fs::path path;
    std::string error;
  };
  const Case cases[] = {
      {short_file, "读文件头: failed to fill whole buffer"},
      {dir_.path(), "读文件头: Is a directory (os error 21)"},
      {socket, "打开 " + socket.string() + ": No such device or address (os error 6)"},
      {short_file.string() + "/", "打开 " + short_file.string() + "/: Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    open_good_bundle();
    LogCapture capture;
    store_.open(c.path.string());
    EXPECT_FALSE(store_.contains("antelopev2/scrfd.onnx"));
    EXPECT_EQ(open_failures(capture), std::vector<std::string>{c.error});
  }
}

// The variables are read at each opening and not once per process, so a changed value takes effect
// at once. Failed openings do not mark the path as loaded, which is why the same file can be tried
// in every case.
TEST_F(EmbeddedModelsTest, KeyAndLabelComeFromTheEnvironmentAtEachOpening) {
  const fs::path path = dir_.file("vxai.bin");
  two_models().write(path);
  // 62 hex digits are 31 bytes. The text is valid, so the error comes from the decryption; "abc"
  // fails earlier because its number of digits is odd.
  const std::string short_key(62, 'a');
  struct Case {
    const char* variable;
    const char* value;
    std::string error;
  };
  const Case cases[] = {
      {kBundleKeyVariable, nullptr, "未设置 VEXILO_MODEL_BUNDLE_KEY"},
      {kBundleKeyVariable, "zz", "VEXILO_MODEL_BUNDLE_KEY 不是十六进制文本"},
      {kBundleKeyVariable, "abc", "VEXILO_MODEL_BUNDLE_KEY 不是十六进制文本"},
      {kBundleKeyVariable, short_key.c_str(), "TOC 解密失败: 密钥长度无效"},
      {kBundleLabelVariable, nullptr, "未设置 VEXILO_MODEL_BUNDLE_LABEL"},
      {kBundleLabelVariable, "test-toc-v22", "VEXILO_MODEL_BUNDLE_LABEL 不是 11 字节"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    LogCapture capture;
    {
      // In a block of its own, so the variable is back before the checks and the next case.
      const ScopedEnv changed(c.variable, c.value);
      store_.open(path.string());
    }
    EXPECT_FALSE(store_.contains("antelopev2/scrfd.onnx"));
    const auto failures = open_failures(capture);
    EXPECT_EQ(failures, std::vector<std::string>{c.error});
    // The key never shows in the log.
    for (const auto& line : capture.lines()) EXPECT_EQ(line.find(testing::kTestBundleKeyHex), std::string::npos);
  }
  // With the variables back, the same path opens.
  store_.open(path.string());
  // Succeeds with an unchanged file, so the failures above came from the variables alone.
  EXPECT_TRUE(store_.contains("antelopev2/scrfd.onnx"));
}

// Opening checks the form of the table and not where its records point. These bundles therefore
// open, and a bad location shows only when its entry is read.
TEST_F(EmbeddedModelsTest, AFailedEntryReadAnswersNothingAndKeepsTheBundle) {
  using testing::toc_record;
  const fs::path path = dir_.file("vxai.bin");
  Bytes table;
  // An offset of 2^63 does not fit a signed file position, so the seek refuses it. Four bytes are
  // fewer than a tag, and 1000 bytes from offset 40 run past the end of this small file.
  for (const Bytes& record : {toc_record("far.onnx", uint64_t{1} << 63, 16), toc_record("tiny.onnx", 0, 4),
                              toc_record("past_end.onnx", 40, 1000)}) {
    table.insert(table.end(), record.begin(), record.end());
  }
  BundleWriter().toc_plaintext(table).entry_count(3).write(path);
  const fs::path aad_path = dir_.file("aad.bin");
  // The third argument seals the entry under its name with the backslash. The store authenticates
  // with the normalised name, so the two differ and the read fails; the warning shows the
  // normalised form.
  BundleWriter().entry("a\\b.onnx", bytes_of("x"), std::string("a\\b.onnx")).write(aad_path);

  struct Case {
    fs::path bundle;
    const char* entry;
    std::string warning;
  };
  const Case cases[] = {
      {path, "far.onnx", "far.onnx: seek 条目失败: Invalid argument (os error 22)"},
      {path, "tiny.onnx", "tiny.onnx: 密文过短"},
      {path, "past_end.onnx", "past_end.onnx: 读取条目密文失败: failed to fill whole buffer"},
      {aad_path, "a\\b.onnx", "a/b.onnx: AES-GCM 解密失败"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    // Before the capture starts, so lines about opening or skipping do not mix with the read's
    // warning.
    store_.open(c.bundle.string());
    LogCapture capture;
    EXPECT_FALSE(store_.read(c.entry).has_value());
    EXPECT_EQ(entry_failures(capture), std::vector<std::string>{c.warning});
    // The entry is still listed: one failed read changes neither the table nor the other entries.
    EXPECT_TRUE(store_.contains(c.entry));
  }
}

// The file is replaced twice and then removed, without another opening. Each read shows what is on
// disk at that moment, found through the offsets kept from the first opening.
TEST_F(EmbeddedModelsTest, EntriesAreReadFromTheFileOnDiskAtEachRead) {
  const fs::path path = open_good_bundle("vxai.bin");
  // The same layout under another key: the remembered offsets now hold entries that do not authenticate.
  two_models().key(testing::key_from_hex(std::string(64, 'b'))).write(path);
  {
    LogCapture capture;
    EXPECT_FALSE(store_.read("antelopev2/scrfd.onnx").has_value());
    EXPECT_EQ(entry_failures(capture), std::vector<std::string>{"antelopev2/scrfd.onnx: AES-GCM 解密失败"});
  }
  two_models().write(path);
  // Works again without reopening, so the failed read before was not remembered.
  EXPECT_EQ(store_.read("antelopev2/scrfd.onnx"), bytes_of("scrfd bytes"));
  fs::remove(path);
  LogCapture capture;
  // The error is about opening the file, so the store reads by path each time and keeps neither a
  // handle nor the contents.
  EXPECT_FALSE(store_.read("antelopev2/scrfd.onnx").has_value());
  EXPECT_EQ(entry_failures(capture), std::vector<std::string>{"antelopev2/scrfd.onnx: 打开 " + path.string() +
                                                              ": No such file or directory (os error 2)"});
}

// Each entry has its own length and byte value, 1003 bytes of 3 for number 3, so data mixed up
// between threads would show in either.
TEST_F(EmbeddedModelsTest, EntriesAreReadInParallel) {
  BundleWriter writer;
  constexpr int kEntries = 8;
  for (int i = 0; i < kEntries; ++i)
    writer.entry(fmt::format("m/{}.onnx", i), Bytes(1000 + i, static_cast<uint8_t>(i)));
  const fs::path path = dir_.file("vxai.bin");
  writer.write(path);
  store_.open(path.string());

  // Holds the readers until all eight have arrived, so that their reads overlap.
  std::barrier start(kEntries);
  std::vector<std::optional<Bytes>> results(kEntries);
  {
    // Leaving this block joins the threads; the comparison below must not run before that.
    std::vector<std::jthread> readers;
    for (int i = 0; i < kEntries; ++i) {
      readers.emplace_back([&, i] {
        start.arrive_and_wait();
        // A thread writes only its own slot, so the results need no lock. The slot keeps the last
        // of the 20 reads.
        for (int round = 0; round < 20; ++round) results[i] = store_.read(fmt::format("m/{}.onnx", i));
      });
    }
  }
  for (int i = 0; i < kEntries; ++i) EXPECT_EQ(results[i], Bytes(1000 + i, static_cast<uint8_t>(i))) << i;
}

// The entry is written under a backslash name and read with a slash, then the session is built
// from the bytes in memory without a model file's path.
TEST_F(EmbeddedModelsTest, AModelLoadsFromTheBundleAlone) {
  std::ifstream model_file(vexilo::test_path("VEXILO_SCALE_MODEL_PATH"), std::ios::binary);
  const Bytes model((std::istreambuf_iterator<char>(model_file)), std::istreambuf_iterator<char>());
  // A missing or empty model file stops the test here instead of failing later inside ONNX
  // Runtime.
  ASSERT_FALSE(model.empty());
  const fs::path path = dir_.file("vxai.bin");
  BundleWriter().entry("test\\scale.onnx", model).write(path);
  store_.open(path.string());

  const auto bytes = store_.read("test/scale.onnx");
  ASSERT_TRUE(bytes.has_value());
  Ort::Env env(ORT_LOGGING_LEVEL_ERROR, "bundle_test");
  Ort::Session session(env, bytes->data(), bytes->size(), Ort::SessionOptions{});
  std::array<float, 4> input{0.0f, 1.0f, -2.0f, 0.5f};
  const std::array<int64_t, 2> shape{1, 4};
  const auto memory = Ort::MemoryInfo::CreateCpu(OrtArenaAllocator, OrtMemTypeDefault);
  // The tensor uses the array's memory and does not copy it, so `input` and its values must stay
  // in place until Run returns.
  Ort::Value x = Ort::Value::CreateTensor<float>(memory, input.data(), input.size(), shape.data(), shape.size());
  const char* input_names[] = {"x"};
  const char* output_names[] = {"y"};
  auto outputs = session.Run(Ort::RunOptions{}, input_names, &x, 1, output_names, 1);
  const float* y = outputs.at(0).GetTensorData<float>();
  // The results fit y = 2x + 1: 0 gives 1, 1 gives 3, −2 gives −3 and 0.5 gives 2.
  EXPECT_EQ(std::vector<float>(y, y + 4), (std::vector<float>{1.0f, 3.0f, -3.0f, 2.0f}));
}

// These functions work on one bundle shared by the whole process, not on the fixture's store.
TEST_F(EmbeddedModelsTest, BridgeFunctionsUseTheProcessBundle) {
  const fs::path path = dir_.file("vxai.bin");
  two_models().write(path);
  // Opening a path that does not exist empties the shared bundle, so the next check does not
  // depend on earlier tests.
  init_embedded_bundle(dir_.file("absent.bin").string());
  EXPECT_FALSE(embedded_model_exists("antelopev2/scrfd.onnx"));
  init_embedded_bundle(path.string());
  EXPECT_TRUE(embedded_model_exists("antelopev2\\scrfd.onnx"));
  EXPECT_TRUE(embedded_model_exists("chinese_ner/tokenizer.json"));
  EXPECT_FALSE(embedded_model_exists("dinov2/dinov2_vits14_fp16.onnx"));
  EXPECT_EQ(read_bundle_entry("chinese_ner/tokenizer.json"), bytes_of("{}"));
  // Drops the bundle again, so later tests in this process do not find entries of a file that is
  // about to be deleted.
  init_embedded_bundle(dir_.file("absent.bin").string());
  EXPECT_FALSE(embedded_model_exists("antelopev2/scrfd.onnx"));
}

}  // namespace
}  // namespace engine
