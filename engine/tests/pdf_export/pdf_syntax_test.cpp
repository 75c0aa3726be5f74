// The tokens the PDF writer prints.
#include "pdf_export/pdf_syntax.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace engine {
namespace {

TEST(PdfSyntax, NumbersInFixedPointWithoutTrailingZeros) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {
           Case{0, "0"},
           Case{1000, "1000"},
           Case{-3, "-3"},
           Case{12.5, "12.5"},
           Case{595.2755905511812, "595.2756"},
           Case{999.99999, "1000"},
           Case{0.00004, "0"},
           Case{-0.00004, "0"},
           Case{1e20, "100000000000000000000"},  // never an exponent
           Case{std::numeric_limits<double>::quiet_NaN(), "0"},
           Case{std::numeric_limits<double>::infinity(), "0"},
       }) {
    EXPECT_EQ(pdf_number(c.value), c.text) << c.value;
  }
}

// One character outside printable ASCII, even a line feed, turns the whole string into hexadecimal
// UTF-16BE after the mark FEFF. For U+1F4F7, subtracting 0x10000 leaves 0xF4F7; its upper bits
// give D83D and its lower ten bits DCF7.
TEST(PdfSyntax, TextStringsLiteralOrUtf16) {
  struct Case {
    const char* utf8;
    const char* pdf;
  };
  for (const Case& c : {
           Case{"vexilo_image_to_pdf", "(vexilo_image_to_pdf)"},
           Case{"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
           Case{"", "()"},
           Case{"图片", "<FEFF56FE7247>"},
           Case{"a\n", "<FEFF0061000A>"},
           Case{"\xF0\x9F\x93\xB7", "<FEFFD83DDCF7>"},  // a code point beyond the BMP: a surrogate pair
           Case{"\xFF", "<FEFFFFFD>"},                  // not UTF-8: the replacement character
       }) {
    EXPECT_EQ(pdf_text_string(c.utf8), c.pdf) << c.utf8;
  }
}

TEST(PdfSyntax, DatesInUtc) {
  using std::chrono::sys_seconds;
  using std::chrono::seconds;
  EXPECT_EQ(pdf_date(sys_seconds{}), "D:19700101000000Z");
  // The last second of 29 February 2000 checks the leap day in a century year that is divisible by
  // 400.
  EXPECT_EQ(pdf_date(sys_seconds{seconds{951868799}}), "D:20000229235959Z");
  EXPECT_EQ(pdf_date(sys_seconds{seconds{1798761600}}), "D:20270101000000Z");
}

}  // namespace
}  // namespace engine
