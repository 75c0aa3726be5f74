/*
 * Checks the texts shown for times, file sizes and mobile numbers, and which file names pass as
 * photos. The checks are mostly tables of inputs on both sides of a limit. Relative times are
 * measured from one fixed moment passed to the formatter, so the results do not depend on when the
 * tests run.
 */
#include <gtest/gtest.h>

#include "utils/common_util.h"
#include "utils/date_format_util.h"

namespace {

// Local time, like msAt below, so the calendar days agree in whatever time zone the tests run.
const QDateTime kNow(QDate(2026, 6, 15), QTime(14, 30, 0), Qt::LocalTime);

qint64 msAt(QDate day, QTime time) { return QDateTime(day, time, Qt::LocalTime).toMSecsSinceEpoch(); }
qint64 msBeforeNow(qint64 ageMs) { return kNow.toMSecsSinceEpoch() - ageMs; }

}  // namespace

TEST(DateFormatUtilTest, RelativeTexts) {
  struct Case {
    qint64 epochMs;
    QString expected;
  };
  // Units are cut, not rounded: 59'999 ms is still 59 seconds. The day words follow the calendar,
  // not the hours: 23:59 on 13 June is under 39 hours back, yet two dates ago.
  const Case cases[] = {
      {0, ""},
      {msBeforeNow(2'000), "刚刚"},
      {msBeforeNow(-5'000), "刚刚"},  // a time in the future
      {msBeforeNow(3'000), "3秒前"},
      {msBeforeNow(59'999), "59秒前"},
      {msBeforeNow(61'000), "1分钟前"},
      {msBeforeNow(3'599'999), "59分钟前"},
      {msBeforeNow(2 * 3'600'000), "2小时前"},
      {msAt(QDate(2026, 6, 14), QTime(8, 5)), "昨天 08:05"},
      {msAt(QDate(2026, 6, 13), QTime(23, 59)), "前天 23:59"},
      {msAt(QDate(2026, 3, 3), QTime(10, 0)), "03月03日 "},
      {msAt(QDate(2025, 12, 31), QTime(10, 0)), "2025年12月31日 "},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFormatUtil::format(c.epochMs, kNow), c.expected) << c.epochMs;
}

TEST(DateFormatUtilTest, AbsoluteTextsAndSpans) {
  const qint64 epochMs = msAt(QDate(2026, 3, 7), QTime(9, 4, 5));
  EXPECT_EQ(DateFormatUtil::formatDateTime(epochMs), "2026-03-07 09:04:05");
  EXPECT_EQ(DateFormatUtil::formatSimple(epochMs), "2026-03-07");
  EXPECT_DOUBLE_EQ(DateFormatUtil::toMinutes(90'000), 1.5);
  EXPECT_DOUBLE_EQ(DateFormatUtil::toHours(5'400'000), 1.5);
}

TEST(CommonUtilTest, FileSizes) {
  // Whole KB are cut, so 1'536 bytes show as 1KB. MB start at 0.9 MB, which is 943'718.4 bytes, so
  // the last two small cases stand one byte apart on either side of it.
  const std::pair<qint64, QString> cases[] = {
      {0, "0KB"}, {1'536, "1KB"}, {943'718, "921KB"}, {943'719, "0.90MB"}, {5 * 1024 * 1024 + 524'288, "5.50MB"},
  };
  for (const auto& [bytes, expected] : cases) EXPECT_EQ(CommonUtil::getFileSize(bytes), expected) << bytes;
}

TEST(CommonUtilTest, MaskedMobileNumbers) {
  EXPECT_EQ(CommonUtil::formatStarMobile("13812345678"), "138****5678");
  EXPECT_EQ(CommonUtil::formatStarMobile("+8613812345678"), "****3812345678");
}

TEST(CommonUtilTest, PhotoFileNames) {
  // Case is ignored in the extension, while a leading dot rules a name out even when it ends in
  // .jpg.
  const std::pair<QString, bool> cases[] = {
      {"photo.JPG", true}, {"a.b.jpeg", true}, {"scan.png", true}, {".photo.jpg", false},
      {"photo.heic", false}, {"jpg", true}, {"photo.", false},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(CommonUtil::isValidJpgFile(name), expected) << name.toStdString();
}
