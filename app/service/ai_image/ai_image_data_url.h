// Data URLs of image bytes for the chat requests. Large images (262,144 bytes or more) are encoded on a
// worker thread so that the interface does not stall; smaller ones inline.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <qcoro/qcorotask.h>

#include "app_export.h"

class QThreadPool;

inline constexpr qsizetype kAiImageBackgroundEncodingBytes = 262144;

constexpr qsizetype base64EncodedLength(qsizetype bytes) { return (bytes + 2) / 3 * 4; }
// Writes the padded Base64 of `bytes` at `out`, base64EncodedLength(bytes.size()) characters; returns the end.
APP_EXPORT char* writeBase64(QByteArrayView bytes, char* out);
// The threads that encode `bytes` bytes: one below 4 MiB, else half the processors the calling thread may run
// on, one to eight.
APP_EXPORT unsigned base64Spans(qsizetype bytes);
// The same text, written by `spans` threads (this one among them) over consecutive runs of whole
// three-byte groups; large images are encoded so.
APP_EXPORT char* writeBase64InSpans(QByteArrayView bytes, char* out, unsigned spans);
constexpr qsizetype dataUrlLength(qsizetype bytes, qsizetype mediaTypeLength) {
  return 5 + mediaTypeLength + 8 + base64EncodedLength(bytes);  // "data:", the type, ";base64,", the text
}
// Writes "data:<type>;base64,<text>" at `out`, dataUrlLength(...) characters; returns the end.
APP_EXPORT char* writeDataUrl(QByteArrayView bytes, QByteArrayView mediaType, char* out);
APP_EXPORT QByteArray dataUrlFromBytes(QByteArrayView bytes, QByteArrayView mediaType);
// Runs on `pool` for large images; the caller's thread gets the result.
APP_EXPORT QCoro::Task<QByteArray> dataUrlFromBytesAsync(QByteArray bytes, QByteArray mediaType, QThreadPool* pool);
