#include "service/ai_image/ai_image_data_url.h"

#include <QThread>
#include <QThreadPool>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

char* writeBase64(QByteArrayView bytes, char* out) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const qsizetype length = bytes.size();
  qsizetype i = 0;
  for (; i + 3 <= length; i += 3, out += 4) {
    const unsigned group = (unsigned(in[i]) << 16) | (unsigned(in[i + 1]) << 8) | in[i + 2];
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = kAlphabet[(group >> 6) & 63];
    out[3] = kAlphabet[group & 63];
  }
  if (i < length) {
    const bool two = i + 1 < length;
    const unsigned group = (unsigned(in[i]) << 16) | (two ? unsigned(in[i + 1]) << 8 : 0u);
    out[0] = kAlphabet[group >> 18];
    out[1] = kAlphabet[(group >> 12) & 63];
    out[2] = two ? kAlphabet[(group >> 6) & 63] : '=';
    out[3] = '=';
    out += 4;
  }
  return out;
}

char* writeBase64InSpans(QByteArrayView bytes, char* out, unsigned spans) {
  const qsizetype groups = bytes.size() / 3;
  const qsizetype groupsPerSpan = (groups + spans - 1) / std::max(spans, 1u);
  std::vector<std::jthread> workers;
  for (unsigned t = 1; t < spans; ++t) {
    const qsizetype begin = std::min(groups, groupsPerSpan * t) * 3;
    // The last span takes the one or two bytes after the whole groups, with the padding.
    const qsizetype end = t + 1 == spans ? bytes.size() : std::min(groups, groupsPerSpan * (t + 1)) * 3;
    if (begin < end) workers.emplace_back([=] { writeBase64(bytes.sliced(begin, end - begin), out + begin / 3 * 4); });
  }
  const qsizetype firstEnd = spans <= 1 ? bytes.size() : std::min(groups, groupsPerSpan) * 3;
  writeBase64(bytes.first(firstEnd), out);
  return out + base64EncodedLength(bytes.size());
}

namespace {

// Large images are encoded by several threads at once. The encoding is cheap; the first write of each
// fresh page of the text is not (on virtual machines, far more than the encoding), and the system serves
// the threads' first writes side by side.
constexpr qsizetype kParallelBase64Bytes = qsizetype{4} << 20;
constexpr unsigned kMaxBase64Threads = 8;

}  // namespace

unsigned base64Spans(qsizetype bytes) {
  if (bytes < kParallelBase64Bytes) return 1;
  // Counts the processors this thread may run on, not all the machine's.
  return std::clamp(static_cast<unsigned>(QThread::idealThreadCount()) / 2, 1u, kMaxBase64Threads);
}

// Straight into one buffer of the final size: a 20 MB image would otherwise pass through several buffers
// of 27 MB and more (the Base64 bytes, a text form, the joined text).
char* writeDataUrl(QByteArrayView bytes, QByteArrayView mediaType, char* out) {
  static constexpr QByteArrayView kData = "data:";
  static constexpr QByteArrayView kBase64 = ";base64,";
  for (const QByteArrayView part : {kData, mediaType, kBase64}) out = std::copy(part.begin(), part.end(), out);
  return writeBase64InSpans(bytes, out, base64Spans(bytes.size()));
}

namespace {

constexpr quintptr kDataUrlHugePage = quintptr{2} << 20;

// The fresh text of a large image is faulted in page by page as the encoder first writes it, which costs several
// times the encoding itself; in huge pages it costs little. A hint over the whole huge pages inside the
// untouched buffer; when refused, the pages stay small.
void adviseDataUrlHugePages(char* data, qsizetype size) {
  if (size < qsizetype{4 * kDataUrlHugePage}) return;
  const quintptr start = (reinterpret_cast<quintptr>(data) + kDataUrlHugePage - 1) & ~(kDataUrlHugePage - 1);
  const quintptr end = (reinterpret_cast<quintptr>(data) + static_cast<quintptr>(size)) & ~(kDataUrlHugePage - 1);
  if (end > start) ::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

QByteArray dataUrlFromBytes(QByteArrayView bytes, QByteArrayView mediaType) {
  QByteArray url(dataUrlLength(bytes.size(), mediaType.size()), Qt::Uninitialized);
  adviseDataUrlHugePages(url.data(), url.size());
  writeDataUrl(bytes, mediaType, url.data());
  return url;
}

QCoro::Task<QByteArray> dataUrlFromBytesAsync(QByteArray bytes, QByteArray mediaType, QThreadPool* pool) {
  if (bytes.size() < kAiImageBackgroundEncodingBytes) co_return dataUrlFromBytes(bytes, mediaType);
  QFuture<QByteArray> encoding = QtConcurrent::run(pool, [bytes, mediaType] { return dataUrlFromBytes(bytes, mediaType); });
  co_return co_await encoding;
}
