/*
 * Checks readZipArchive against archives built in memory by packageOf: contents that must survive
 * the round trip, names and sizes that must be refused, and damaged bytes. Limits are given as
 * entry count, bytes per entry and total bytes, in that order. Failures are checked by a fragment
 * of the message, usually the entry's name or the word for the limit.
 */
#include <gtest/gtest.h>

#include "utils/zip_archive.h"
#include "workbook_test_support.h"

namespace {

TEST(ZipArchive, RoundTripKeepsNamesOrderAndBytes) {
  // The length is given explicitly because the first byte is zero and would otherwise end the
  // string at once.
  const QByteArray binary("\x00\xff\x10zip", 6);
  // The names are out of alphabetical order, so a reader that sorted its entries would fail. The
  // second one also checks a name outside ASCII, and the third an entry of zero bytes.
  const QByteArray package = packageOf({{QStringLiteral("b/second.bin"), binary},
                                        {QStringLiteral("a/第一.xml"), QByteArrayLiteral("<x/>")},
                                        {QStringLiteral("empty"), QByteArray()}});
  const auto entries = readZipArchive(package);
  ASSERT_TRUE(entries.has_value()) << entries.error().toStdString();
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_EQ((*entries)[0].name, QStringLiteral("b/second.bin"));
  EXPECT_EQ((*entries)[0].bytes, binary);
  EXPECT_EQ((*entries)[1].name, QStringLiteral("a/第一.xml"));
  EXPECT_EQ((*entries)[1].bytes, QByteArrayLiteral("<x/>"));
  EXPECT_TRUE((*entries)[2].bytes.isEmpty());
}

// A name that ends in a slash stands for a folder. It is dropped from the result, so callers see
// only "xl/a".
TEST(ZipArchive, FolderEntriesAreLeftOut) {
  const auto entries = readZipArchive(packageOf({{QStringLiteral("xl/"), {}}, {QStringLiteral("xl/a"), "1"}}));
  ASSERT_TRUE(entries.has_value());
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ(entries->front().name, QStringLiteral("xl/a"));
}

// Empty braces for limits mean the default ones, which the cases about names use.
struct HostileCase {
  const char* label;
  std::vector<std::pair<QString, QByteArray>> parts;
  ZipReadLimits limits;
  const char* messagePart;
};

TEST(ZipArchive, HostileArchivesFailWithClearMessages) {
  const QByteArray zeros(4096, '\0');  // deflates to a few bytes: a small bomb
  // For the size cases, 4096 bytes exceed the cap of 4095 by one. In the total case each entry
  // fits under 5000, but the two add up to 8192, over 6000, so the second entry is the one named.
  // In the last case three entries meet a maximum of two.
  const HostileCase cases[] = {
      {"absolute name", {{QStringLiteral("/etc/passwd"), "x"}}, {}, "不安全"},
      {"parent folder", {{QStringLiteral("xl/../../up.xml"), "x"}}, {}, "不安全"},
      {"backslash parent", {{QStringLiteral("xl\\..\\up.xml"), "x"}}, {}, "不安全"},
      {"drive letter", {{QStringLiteral("C:/x.xml"), "x"}}, {}, "不安全"},
      {"entry over its cap", {{QStringLiteral("bomb"), zeros}}, {10, 4095, 1'000'000}, "bomb"},
      {"total over its cap",
       {{QStringLiteral("one"), zeros}, {QStringLiteral("two"), zeros}},
       {10, 5000, 6000},
       "two"},
      {"too many entries",
       {{QStringLiteral("1"), "a"}, {QStringLiteral("2"), "b"}, {QStringLiteral("3"), "c"}},
       {2, 100, 100},
       "条目数 3"},
  };
  for (const HostileCase& test : cases) {
    SCOPED_TRACE(test.label);
    const auto entries = readZipArchive(packageOf(test.parts), test.limits);
    ASSERT_FALSE(entries.has_value());
    EXPECT_TRUE(entries.error().contains(QString::fromUtf8(test.messagePart))) << entries.error().toStdString();
  }
}

// Sets the uncompressed size that the local and the central header state for the archive's only entry.
QByteArray withStatedSize(QByteArray package, quint32 size) {
  // Writes the four bytes lowest first, as ZIP headers store numbers: a size of 10 becomes 0A 00
  // 00 00.
  const auto patch = [&](qsizetype at) {
    for (int i = 0; i < 4; ++i) package[at + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  };
  // With a single entry the local header starts at byte 0, so its size field is at offset 22.
  patch(22);  // local file header
  // The central header has the same field at offset 24 from its signature. Both copies must agree,
  // or the archive could be refused for the mismatch instead.
  const qsizetype central = package.indexOf(QByteArray("PK\x01\x02", 4));
  EXPECT_GT(central, 0);
  patch(central + 24);
  return package;
}

// The headers claim 10 bytes, which passes a check against the cap of 100000, while the data
// inflates to 200000. Only counting the bytes as they are produced can catch this.
TEST(ZipArchive, UnderstatedSizeIsCaughtWhileInflating) {
  const QByteArray bomb = withStatedSize(packageOf({{QStringLiteral("bomb"), QByteArray(200'000, '\0')}}), 10);
  const auto entries = readZipArchive(bomb, {10, 100'000, 1'000'000});
  ASSERT_FALSE(entries.has_value());
  EXPECT_TRUE(entries.error().contains(QStringLiteral("bomb"))) << entries.error().toStdString();
  EXPECT_TRUE(entries.error().contains(QStringLiteral("上限"))) << entries.error().toStdString();
}

// The caps are inclusive: 4096 bytes pass an entry cap and a total cap of 4096, the counterpart to
// the 4095 case above.
TEST(ZipArchive, EntryAtExactlyItsCapIsRead) {
  const QByteArray zeros(4096, '\0');
  const auto entries = readZipArchive(packageOf({{QStringLiteral("exact"), zeros}}), {10, 4096, 4096});
  ASSERT_TRUE(entries.has_value()) << entries.error().toStdString();
  EXPECT_EQ(entries->front().bytes, zeros);
}

// Tries no bytes at all, a valid local header signature with nonsense after it, and plain filler.
// Each must give an error that mentions ZIP.
TEST(ZipArchive, BytesThatAreNotAnArchiveFail) {
  for (const QByteArray& bytes : {QByteArray(), QByteArrayLiteral("PK\x03\x04 not really"), QByteArray(100, 'x')}) {
    const auto entries = readZipArchive(bytes);
    ASSERT_FALSE(entries.has_value());
    EXPECT_TRUE(entries.error().contains(QStringLiteral("ZIP"))) << entries.error().toStdString();
  }
}

// The data starts at byte 38, so bytes 40 to 45 lie inside it and both headers stay intact. XOR
// with a nonzero value changes every byte it touches, and the error must name the damaged entry.
TEST(ZipArchive, CorruptedEntryDataFails) {
  QByteArray package = packageOf({{QStringLiteral("data.xml"), QByteArray(2000, 'a') + QByteArray(2000, 'b')}});
  // Flip bytes inside the compressed data, past the 30-byte local header and the 8-byte name.
  for (int i = 40; i < 46; ++i) package[i] = static_cast<char>(package[i] ^ 0x5A);
  const auto entries = readZipArchive(package);
  ASSERT_FALSE(entries.has_value());
  EXPECT_TRUE(entries.error().contains(QStringLiteral("data.xml"))) << entries.error().toStdString();
}

}  // namespace
