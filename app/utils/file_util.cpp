/*
 * Orders file names by walking two lowered names side by side, comparing digit runs by value and
 * other characters by UTF-16 code unit. The first difference decides. Sorting paths applies this
 * to the part after the last slash.
 */
#include "utils/file_util.h"

#include <algorithm>

namespace {

// Only ASCII digits count, so comparing code units inside a run also compares digit values.
bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qsizetype digitRunEnd(QStringView text, qsizetype from) {
  while (from < text.size() && isAsciiDigit(text[from])) ++from;
  return from;
}

// The run without its leading zeros; a run of zeros is "0".
QStringView withoutLeadingZeros(QStringView run) {
  qsizetype first = 0;
  while (first < run.size() - 1 && run[first] == u'0') ++first;
  return run.mid(first);
}

int sign(qsizetype value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int compareNumberRuns(QStringView a, QStringView b) {
  const QStringView x = withoutLeadingZeros(a);
  const QStringView y = withoutLeadingZeros(b);
  // Without leading zeros the longer run is the larger number: 10 beats 9 on length alone. Nothing
  // is converted to an integer, so long runs cannot overflow.
  if (x.size() != y.size()) return sign(x.size() - y.size());
  for (qsizetype i = 0; i < x.size(); ++i) {
    if (x[i] != y[i]) return x[i].unicode() < y[i].unicode() ? -1 : 1;
  }
  // The values are equal here, so the original lengths decide: 7 against 007 gives 1 - 3, hence
  // -1.
  return sign(a.size() - b.size());
}

QString baseName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

}  // namespace

int FileUtil::compareFileNames(const QString& a, const QString& b) {
  if (a == b) return 0;
  return compareLoweredFileNames(a.toLower(), b.toLower());
}

int FileUtil::compareLoweredFileNames(QStringView x, QStringView y) {
  qsizetype i = 0;
  qsizetype j = 0;
  while (i < x.size() && j < y.size()) {
    if (isAsciiDigit(x[i]) && isAsciiDigit(y[j])) {
      const qsizetype endX = digitRunEnd(x, i);
      const qsizetype endY = digitRunEnd(y, j);
      const int order = compareNumberRuns(x.mid(i, endX - i), y.mid(j, endY - j));
      if (order != 0) return order;
      i = endX;
      j = endY;
      continue;
    }
    if (x[i] != y[j]) return x[i].unicode() < y[j].unicode() ? -1 : 1;
    ++i;
    ++j;
  }
  // Equal runs have equal length, so both indexes advance in step and the total lengths decide:
  // "img" comes before "img2".
  return sign(x.size() - y.size());
}

void FileUtil::sortPathsByFileName(QStringList& paths) {
  // A stable sort keeps paths whose names compare equal, such as A.jpg and a.jpg, in their given
  // order.
  std::stable_sort(paths.begin(), paths.end(), [](const QString& a, const QString& b) {
    return compareFileNames(baseName(a), baseName(b)) < 0;
  });
}
