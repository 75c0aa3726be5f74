// One byte range of an answer's body, as a GET's "Range" and "If-Range" fields ask for it: a satisfiable
// single range turns a 200 into a 206 with its Content-Range, an unsatisfiable one into a 416; several
// ranges, another unit, a malformed field or an If-Range that no longer matches leave the whole body.
#pragma once

#include <QByteArray>

#include <cstdint>

#include "app_export.h"
#include "server/http/http_exchange.h"

struct APP_EXPORT HttpRangeAsk {
  QByteArray range;    // the "Range" field, empty when absent
  QByteArray ifRange;  // the "If-Range" field, empty when absent

  static HttpRangeAsk of(const HttpRequestView& request);
};

// The part of the body to send.
struct APP_EXPORT HttpBodyWindow {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// For a 200 answer whose body has `size` bytes: sets "Accept-Ranges", and for a range that applies the
// status (206 or 416) and "Content-Range". A 416 loses its body; an answer with its body in bytes is cut to
// the window here, one streamed from a file is left for the caller to cut. Any other status is whole.
APP_EXPORT HttpBodyWindow applyByteRange(const HttpRangeAsk& ask, HttpAnswer& answer, std::uint64_t size);
