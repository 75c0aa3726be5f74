/*
 * Keeps the two text fields of a size consistent with each other. JigsawStripSizer turns a strip's
 * cross size into its length and finds the way back by search; JigsawSizeForm uses it for long
 * images and a fixed ratio for the rest. An edit can update the other field at once, while save
 * computes the pair anew, limits it and writes it back to the fields.
 */
#include "jigsaw/data/jigsaw_size_form.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "jigsaw/data/jigsaw_strip_length.h"

namespace {

// Empty, non-numeric or overflowing text reads as 0, which the callers take as no usable size.
int fieldValue(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok);
  return ok ? value : 0;
}

int rounded(double value) { return int(std::round(value)); }

QString sideText(int value) { return value < 1 ? QStringLiteral("0") : QString::number(value); }

// A side not yet set counts as 1200, which also keeps the ratio's divisor above 0.
int sideOrDefault(int value) { return value < 1 ? 1200 : value; }

}  // namespace

JigsawStripSizer JigsawStripSizer::of(const JigsawToolState& state) {
  return JigsawStripSizer{state.borderWidth, state.spacing, state.imageSizes.mid(0, state.photos.size())};
}

int JigsawStripSizer::length(double cross, bool vertical) const {
  QList<QSize> known;
  for (const std::optional<QSize>& size : sizes)
    if (size) known.append(*size);
  if (known.isEmpty()) return 0;
  const int64_t strip = jigsawWrittenStripLength(int64_t(cross), borderWidth, spacing, known, vertical);
  return int(std::min<int64_t>(strip, std::numeric_limits<int>::max()));
}

int JigsawStripSizer::heightOfVerticalStrip(double width) const { return length(width, true); }

int JigsawStripSizer::widthOfHorizontalStrip(double height) const { return length(height, false); }

namespace {

// Bisects 1 … 65500 for the argument whose value comes closest to the target.
template <class Side>
int solveFor(int target, const Side& side) {
  if (target < 1) return 0;
  int best = 1;
  int bestDiff = std::abs(side(1) - target);
  // The halving relies on the side growing with the argument. The first probe is (1 + 65500) / 2 =
  // 32750; a side below the target moves the search up, one above it down, and best keeps the
  // closest probe for when no exact match turns up.
  int lo = 1;
  int hi = kJigsawLargestSide;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const int value = side(mid);
    const int diff = std::abs(value - target);
    if (diff < bestDiff) {
      best = mid;
      bestDiff = diff;
    }
    if (value < target) lo = mid + 1;
    else if (value > target) hi = mid - 1;
    else return mid;
  }
  return best;
}

}  // namespace

int JigsawStripSizer::solveHeightByTargetWidth(int targetWidth) const {
  return solveFor(targetWidth, [this](int height) { return widthOfHorizontalStrip(height); });
}

int JigsawStripSizer::solveWidthByTargetHeight(int targetHeight) const {
  return solveFor(targetHeight, [this](int width) { return heightOfVerticalStrip(width); });
}

int JigsawStripSizer::crossWithin(int longest, bool vertical) const {
  // The search may settle on a cross size whose strip is a little over the limit, since it takes
  // the closest. Stepping down then brings it within, though it stops at 1 even if that strip is
  // still too long.
  int cross = vertical ? solveWidthByTargetHeight(longest) : solveHeightByTargetWidth(longest);
  while (cross > 1 && length(cross, vertical) > longest) --cross;
  return cross;
}

JigsawSizeForm::JigsawSizeForm(const JigsawToolState& state)
    : _jigsawType(state.jigsawType),
      _longImageType(state.longImageType),
      _svgTemplate(state.hasTemplateOfType(TemplateType::svg)),
      _strip(JigsawStripSizer::of(state)),
      _width(QString::number(sideOrDefault(state.jigsawWidth))),
      _height(QString::number(sideOrDefault(state.jigsawHeight))),
      _ratio(double(sideOrDefault(state.jigsawWidth)) / sideOrDefault(state.jigsawHeight)) {}

bool JigsawSizeForm::ratioAdjustable() const { return !isLongImage() && !(_jigsawType == 2 && _svgTemplate); }

void JigsawSizeForm::editWidth(const QString& text) { editSide(_width, _height, text, true); }

void JigsawSizeForm::editHeight(const QString& text) { editSide(_height, _width, text, false); }

void JigsawSizeForm::editSide(QString& edited, QString& other, const QString& text, bool widthEdited) {
  edited = text;
  int a = fieldValue(text);
  if (a > kJigsawLargestSide) {
    a = kJigsawLargestSide;
    edited = QString::number(a);
  }
  if (!isLongImage()) {
    if (!_locked) return;
    const double toOther = widthEdited ? 1 / _ratio : _ratio;
    int side = rounded(a * toOther);
    if (side > kJigsawLargestSide) {
      // When the other side passes the limit, the edited one is pulled back to keep the ratio: at
      // ratio 2, a height of 40000 asks for a width of 80000, so the fields become 32750 and
      // 65500.
      edited = QString::number(rounded(kJigsawLargestSide / toOther));
      side = kJigsawLargestSide;
    }
    other = sideText(side);
    return;
  }
  // Half-typed or zero input leaves the other field as it was.
  if (a <= 0) return;
  // The strip's length follows directly from its cross size; the cross size from a length is searched.
  const auto direct = [&](int cross) {
    return vertical() ? _strip.heightOfVerticalStrip(cross) : _strip.widthOfHorizontalStrip(cross);
  };
  const auto solve = [&](int length) {
    return vertical() ? _strip.solveWidthByTargetHeight(length) : _strip.solveHeightByTargetWidth(length);
  };
  // The width is the cross size of a vertical strip and the height that of a horizontal one, so
  // comparing the two flags covers both.
  const bool crossEdited = widthEdited == vertical();
  int side = crossEdited ? direct(a) : solve(a);
  if (side > kJigsawLargestSide && crossEdited) {
    const int cross = _strip.crossWithin(kJigsawLargestSide, vertical());
    edited = QString::number(cross);
    side = direct(cross);
  } else if (side > kJigsawLargestSide) {
    edited = QString::number(std::min(kJigsawLargestSide, direct(kJigsawLargestSide)));
    side = kJigsawLargestSide;
  }
  other = QString::number(side);
}

std::optional<QString> JigsawSizeForm::toggleLock() {
  if (_jigsawType == 2 && _svgTemplate) return QStringLiteral("不规则模板不支持调整比例");
  if (isLongImage()) return QStringLiteral("长图模式不支持调整比例");
  _locked = !_locked;
  const int width = fieldValue(_width);
  // The ratio is fixed at construction, so locking again returns to the opening proportion and
  // does not adopt what was typed while unlocked.
  if (_locked && width > 0) _height = sideText(rounded(width / _ratio));
  return std::nullopt;
}

std::expected<QSize, QString> JigsawSizeForm::save() {
  int a = fieldValue(_width);
  int b = fieldValue(_height);
  if (a < 1 || b < 1) return std::unexpected(QStringLiteral("请输入有效尺寸"));
  if (_locked) b = rounded(a / _ratio);
  // For a vertical strip the width decides and the typed height is replaced by the computed one.
  if (isLongImage() && vertical()) {
    a = std::min(a, kJigsawLargestSide);
    b = _strip.heightOfVerticalStrip(a);
    if (b > kJigsawLargestSide) {
      a = _strip.crossWithin(kJigsawLargestSide, true);
      b = _strip.heightOfVerticalStrip(a);
    }
  } else if (isLongImage()) {
    b = std::min(b, kJigsawLargestSide);
    a = _strip.widthOfHorizontalStrip(b);
    if (a > kJigsawLargestSide) {
      b = _strip.crossWithin(kJigsawLargestSide, false);
      a = _strip.widthOfHorizontalStrip(b);
    }
  } else if (_locked) {
    a = std::min(a, kJigsawLargestSide);
    b = rounded(a / _ratio);
    if (b > kJigsawLargestSide) {
      a = rounded(_ratio * kJigsawLargestSide);
      b = kJigsawLargestSide;
    }
  } else {
    a = std::min(a, kJigsawLargestSide);
    b = std::min(b, kJigsawLargestSide);
  }
  _width = QString::number(a);
  _height = QString::number(b);
  return QSize(a, b);
}
