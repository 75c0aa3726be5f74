/*
 * Makes guest tokens from kernel randomness and compares them as UTF-8 bytes.
 */
#include "pick_photo/service/pp_token_text.h"

#include <openssl/crypto.h>
#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <system_error>

namespace {

// A multiple of three: 24 / 3 * 4 = 32 characters, with no padding due.
constexpr std::size_t kTokenBytes = 24;

std::array<char, kTokenBytes> randomBytes() {
  std::array<char, kTokenBytes> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    // A call may return fewer bytes than asked for, so each one fills on from where the last
    // stopped; an interrupted call is simply repeated.
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace

QString ppRandomToken() {
  const auto bytes = randomBytes();
  return QString::fromLatin1(QByteArray(bytes.data(), bytes.size())
                                 .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool ppTokensEqual(const QString& stored, const QString& given) {
  const QByteArray a = stored.toUtf8();
  const QByteArray b = given.toUtf8();
  // CRYPTO_memcmp takes a single length, so unequal sizes must be ruled out first. An empty stored
  // token matches nothing, not even an empty text.
  if (a.isEmpty() || a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.constData(), b.constData(), static_cast<std::size_t>(a.size())) == 0;
}
