#include "models/bundle/embedded_models.h"

#include <sys/stat.h>

#include <array>
#include <chrono>
#include <cstdlib>

#include <fmt/format.h>

#include "runtime/logging.h"
#include "runtime/no_destructor.h"
#include "runtime/read_only_file.h"

namespace engine {
namespace {

constexpr std::string_view kEmbeddedModelsLogModule = "vexilo_ai_native::common::embedded_models";

using Clock = std::chrono::steady_clock;

EngineError bundle_error(std::string message) { return EngineError{std::move(message), {}}; }

EngineError caused_by(std::string message, std::string cause) {
  return EngineError{std::move(message), {std::move(cause)}};
}

EngineError caused_by(std::string message, EngineError cause) {
  EngineError outer{std::move(message), {std::move(cause.message)}};
  outer.causes.insert(outer.causes.end(), std::make_move_iterator(cause.causes.begin()),
                      std::make_move_iterator(cause.causes.end()));
  return outer;
}

// "message: cause: cause of the cause".
std::string with_causes(const EngineError& error) {
  std::string text = error.message;
  for (const auto& cause : error.causes) text += ": " + cause;
  return text;
}

int64_t elapsed_ms(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

std::span<const uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

struct BundleSecrets {
  std::shared_ptr<const BundleKey> key;
  std::string label;
};

// Read at each opening, so the app can set them just before. Their values appear in no message.
std::expected<BundleSecrets, EngineError> bundle_secrets_from_environment() {
  const char* key_hex = std::getenv(kBundleKeyVariable);
  if (key_hex == nullptr) return std::unexpected(bundle_error(fmt::format("未设置 {}", kBundleKeyVariable)));
  auto key = bundle_key_from_hex(key_hex);
  if (!key) return std::unexpected(bundle_error(fmt::format("{} 不是十六进制文本", kBundleKeyVariable)));
  const char* label = std::getenv(kBundleLabelVariable);
  if (label == nullptr) return std::unexpected(bundle_error(fmt::format("未设置 {}", kBundleLabelVariable)));
  if (std::string_view(label).size() != kBundleLabelSize) {
    return std::unexpected(bundle_error(fmt::format("{} 不是 {} 字节", kBundleLabelVariable, kBundleLabelSize)));
  }
  return BundleSecrets{std::make_shared<const BundleKey>(std::move(*key)), label};
}

struct SealedToc {
  BundleHeader header;
  std::vector<uint8_t> sealed;
};

std::expected<SealedToc, EngineError> read_sealed_toc(ReadOnlyFile& file) {
  std::array<uint8_t, kBundleHeaderSize> header_bytes{};
  if (auto read = file.read_exact(header_bytes); !read) return std::unexpected(caused_by("读文件头", read.error()));
  const BundleHeader header = decode_bundle_header(header_bytes);
  if (std::string_view(reinterpret_cast<const char*>(header.magic.data()), header.magic.size()) != kBundleMagic) {
    return std::unexpected(bundle_error("vxai.bin 魔数无效"));
  }
  if (header.version != kBundleVersion) {
    return std::unexpected(bundle_error(fmt::format("vxai.bin 版本不支持: {}（需要 v{}）", header.version, kBundleVersion)));
  }
  // A length past the end of the file is refused before its buffer is reserved.
  const auto remaining = file.remaining();
  if (!remaining) return std::unexpected(caused_by("读 TOC 密文", remaining.error()));
  if (header.toc_sealed_len > *remaining)
    return std::unexpected(caused_by("读 TOC 密文", "failed to fill whole buffer"));
  std::vector<uint8_t> sealed(header.toc_sealed_len);
  if (auto read = file.read_exact(sealed); !read) return std::unexpected(caused_by("读 TOC 密文", read.error()));
  return SealedToc{header, std::move(sealed)};
}

std::expected<BundleToc, EngineError> open_toc(SealedToc sealed_toc, const BundleSecrets& secrets) {
  const BundleHeader& header = sealed_toc.header;
  auto plaintext = decrypt_bundle_blob_in_place(*secrets.key, header.toc_nonce, std::move(sealed_toc.sealed),
                                                as_bytes(secrets.label));
  if (!plaintext) return std::unexpected(caused_by("TOC 解密失败", std::move(plaintext.error())));
  auto toc = parse_bundle_toc(*plaintext, header.entry_count);
  if (!toc) return std::unexpected(std::move(toc.error()));
  if (toc->size() < header.entry_count) {
    return std::unexpected(bundle_error(fmt::format("TOC 条目数不一致: header={} map={}", header.entry_count, toc->size())));
  }
  return toc;
}

std::expected<std::vector<uint8_t>, EngineError> read_entry(const std::string& bundle_path, const BundleEntry& entry,
                                                            const BundleKey& key, std::string_view normalised_path) {
  auto file = ReadOnlyFile::open(bundle_path);
  if (!file) return std::unexpected(caused_by(fmt::format("打开 {}", bundle_path), file.error()));
  if (auto seek = file->seek(entry.offset); !seek) return std::unexpected(caused_by("seek 条目失败", seek.error()));

  constexpr std::string_view kReadFailed = "读取条目密文失败";
  const auto remaining = file->remaining();
  if (!remaining) return std::unexpected(caused_by(std::string(kReadFailed), remaining.error()));
  if (kGcmNonceSize + uint64_t{entry.sealed_len} > *remaining) {
    return std::unexpected(caused_by(std::string(kReadFailed), "failed to fill whole buffer"));
  }
  // The sealed bytes are read straight into the buffer that becomes the plaintext: one copy of the entry.
  std::array<uint8_t, kGcmNonceSize> nonce{};
  std::vector<uint8_t> sealed(entry.sealed_len);
  if (auto read = file->read_exact(nonce); !read)
    return std::unexpected(caused_by(std::string(kReadFailed), read.error()));
  if (auto read = file->read_exact(sealed); !read) {
    return std::unexpected(caused_by(std::string(kReadFailed), read.error()));
  }
  return decrypt_bundle_blob_in_place(key, nonce, std::move(sealed), as_bytes(normalised_path));
}

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> components;
  if (path.starts_with('/')) components.push_back("/");
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    if (part.empty() || (part == "." && !components.empty())) continue;
    components.push_back(part);
  }
  return components;
}

// A trailing separator names the same file, as in the comparison with the open bundle's path.
bool path_exists(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  struct stat info {};
  return ::stat(std::string(path).c_str(), &info) == 0;
}

}  // namespace

bool same_path_components(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

void EmbeddedBundleStore::open(const std::string& path) {
  const auto start = Clock::now();
  const std::lock_guard lock(mutex_);
  if (!path_exists(path)) {
    slot_.reset();
    return;
  }
  if (slot_ && same_path_components(slot_->path, path)) {
    log_info(kEmbeddedModelsLogModule, "[VXAI] skip already_loaded entries={} path={}", slot_->toc.size(), path);
    return;
  }
  log_info(kEmbeddedModelsLogModule, "[VXAI] load start path={}", path);

  auto loaded = [&]() -> std::expected<OpenedBundle, EngineError> {
    auto file = ReadOnlyFile::open(path);
    if (!file) return std::unexpected(caused_by(fmt::format("打开 {}", path), file.error()));
    auto sealed_toc = read_sealed_toc(*file);
    if (!sealed_toc) return std::unexpected(std::move(sealed_toc.error()));
    const uint32_t toc_sealed_len = sealed_toc->header.toc_sealed_len;
    auto secrets = bundle_secrets_from_environment();
    if (!secrets) return std::unexpected(std::move(secrets.error()));
    auto toc = open_toc(std::move(*sealed_toc), *secrets);
    if (!toc) return std::unexpected(std::move(toc.error()));
    log_info(kEmbeddedModelsLogModule, "[VXAI] ready ver={} entries={} total={}ms toc_kb={:.1f}", kBundleVersion,
             toc->size(), elapsed_ms(start), (static_cast<double>(toc_sealed_len) + kBundleHeaderSize) / 1024.0);
    return OpenedBundle{path, std::move(*toc), std::move(secrets->key)};
  }();
  if (!loaded) {
    log_warn(kEmbeddedModelsLogModule, "[VXAI] 加载失败 {}ms: {}", elapsed_ms(start), with_causes(loaded.error()));
    slot_.reset();
    return;
  }
  slot_ = std::move(*loaded);
}

bool EmbeddedBundleStore::contains(std::string_view relative_path) {
  const std::string normalised = normalise_bundle_path(relative_path);
  const std::lock_guard lock(mutex_);
  return slot_ && slot_->toc.contains(normalised);
}

std::optional<std::vector<uint8_t>> EmbeddedBundleStore::read(std::string_view relative_path) {
  const std::string normalised = normalise_bundle_path(relative_path);
  BundleEntry entry{};
  std::string bundle_path;
  std::shared_ptr<const BundleKey> key;
  {
    const std::lock_guard lock(mutex_);
    if (!slot_) return std::nullopt;
    const auto found = slot_->toc.find(normalised);
    if (found == slot_->toc.end()) return std::nullopt;
    entry = found->second;
    bundle_path = slot_->path;
    key = slot_->key;
  }
  auto bytes = read_entry(bundle_path, entry, *key, normalised);
  if (!bytes) {
    log_warn(kEmbeddedModelsLogModule, "[VXAI] 读取条目失败 {}: {}", normalised, with_causes(bytes.error()));
    return std::nullopt;
  }
  return std::move(*bytes);
}

EmbeddedBundleStore& embedded_bundle_store() {
  static NoDestructor<EmbeddedBundleStore> store;
  return store.get();
}

void init_embedded_bundle(std::string path) { embedded_bundle_store().open(path); }

bool embedded_model_exists(std::string relative_path) { return embedded_bundle_store().contains(relative_path); }

std::optional<std::vector<uint8_t>> read_bundle_entry(std::string_view relative_path) {
  return embedded_bundle_store().read(relative_path);
}

}  // namespace engine
