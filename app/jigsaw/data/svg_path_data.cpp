/*
 * Turns the text of a path's "d" attribute into a QPainterPath with a hand-written reader that
 * moves once from left to right. read() takes a command letter, runCommand() repeats it for as
 * long as numbers follow, and the per-command methods pull their arguments through number(),
 * flag() and point(). Those methods share the read position, the current point, the start of the
 * subpath and the last control point, so each one must leave all four right for the next command.
 * The first failure ends the reading, and the part of the path built so far is not returned.
 */
#include "jigsaw/data/svg_path_data.h"

#include <QPointF>

#include <cmath>
#include <numbers>
#include <optional>

namespace {

// Reads one string once: position and path are never reset, so a second read() would carry on from
// the end of the first. It keeps a reference to the text, which must outlive the reader.
class PathDataReader {
 public:
  explicit PathDataReader(const QString& data) : _data(data) {}

  std::expected<QPainterPath, QString> read() {
    skipSeparators();
    while (_pos < _data.size()) {
      const QChar command = _data[_pos];
      // This also catches a number straight after Z, since Z takes no arguments and leaves the
      // number unread.
      if (!isCommand(command)) return fail(QStringLiteral("应为路径命令"));
      ++_pos;
      if (!runCommand(command)) return fail(QStringLiteral("路径参数无效"));
      skipSeparators();
    }
    return _path;
  }

 private:
  static bool isCommand(QChar c) { return QStringLiteral("MmLlHhVvCcSsQqTtAaZz").contains(c); }

  // The position is a zero-based index into the text, at the place where reading stopped, which
  // for a bad argument can lie after its start.
  std::unexpected<QString> fail(const QString& why) const {
    return std::unexpected(QStringLiteral("%1（位置 %2）").arg(why).arg(_pos));
  }

  void skipBlanks() {
    while (_pos < _data.size() && _data[_pos].isSpace()) ++_pos;
  }
  void skipSeparators() {
    skipBlanks();
    if (_pos < _data.size() && _data[_pos] == QLatin1Char(',')) ++_pos;
    skipBlanks();
  }
  // Decides whether the command repeats. Separators are consumed even when the answer is no, which
  // does no harm because read() skips them as well.
  bool atNumber() {
    skipSeparators();
    if (_pos >= _data.size()) return false;
    const QChar c = _data[_pos];
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.');
  }

  // Takes the longest run that forms a number, so separators are optional where the grammar allows
  // it: "10-5" gives 10 and then -5, and "1.5.5" gives 1.5 and then .5.
  std::optional<double> number() {
    skipSeparators();
    const qsizetype start = _pos;
    const auto digits = [this] {
      const qsizetype from = _pos;
      while (_pos < _data.size() && _data[_pos].isDigit()) ++_pos;
      return _pos > from;
    };
    if (_pos < _data.size() && (_data[_pos] == QLatin1Char('-') || _data[_pos] == QLatin1Char('+'))) ++_pos;
    bool any = digits();
    if (_pos < _data.size() && _data[_pos] == QLatin1Char('.')) {
      ++_pos;
      any = digits() || any;
    }
    if (!any) return std::nullopt;
    if (_pos < _data.size() && (_data[_pos] == QLatin1Char('e') || _data[_pos] == QLatin1Char('E'))) {
      const qsizetype mark = _pos++;
      if (_pos < _data.size() && (_data[_pos] == QLatin1Char('-') || _data[_pos] == QLatin1Char('+'))) ++_pos;
      // An "e" without digits after it is not an exponent, so the position goes back to it and the
      // number ends before it.
      if (!digits()) _pos = mark;
    }
    bool ok = false;
    const double value = _data.mid(start, _pos - start).toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
  }

  // Reads exactly one character, because arc flags may be written without separators: in "0110"
  // the two flags are 0 and 1 and the next number is 10. number() would take all four digits at
  // once.
  std::optional<bool> flag() {
    skipSeparators();
    if (_pos >= _data.size()) return std::nullopt;
    const QChar c = _data[_pos];
    if (c != QLatin1Char('0') && c != QLatin1Char('1')) return std::nullopt;
    ++_pos;
    return c == QLatin1Char('1');
  }

  // A relative point is offset from the current point. The curve methods change _current only
  // after their last point, so all points of one group are measured from the same place.
  std::optional<QPointF> point(bool relative) {
    const auto x = number();
    if (!x) return std::nullopt;
    const auto y = number();
    if (!y) return std::nullopt;
    const QPointF p(*x, *y);
    return relative ? p + _current : p;
  }

  // One command with all its repeated argument groups.
  bool runCommand(QChar command) {
    const bool relative = command.isLower();
    const char c = command.toUpper().toLatin1();
    if (c == 'Z') {
      _path.closeSubpath();
      // Drawing goes on from the start of the closed subpath, so a relative command after Z is
      // measured from there.
      _current = _start;
      _lastControl.reset();
      return true;
    }
    bool first = true;
    // The arguments are read at least once, so a command letter with no numbers fails.
    do {
      if (!runOnce(c, relative, first)) return false;
      first = false;
    } while (atNumber());
    return true;
  }

  bool runOnce(char c, bool relative, bool first) {
    switch (c) {
      case 'M': return moveOrLine(relative, first);
      case 'L': return lineTo(point(relative));
      case 'H': {
        const auto x = number();
        return x && lineTo(QPointF(relative ? _current.x() + *x : *x, _current.y()));
      }
      case 'V': {
        const auto y = number();
        return y && lineTo(QPointF(_current.x(), relative ? _current.y() + *y : *y));
      }
      case 'C': return cubic(relative, false);
      case 'S': return cubic(relative, true);
      case 'Q': return quadratic(relative, false);
      case 'T': return quadratic(relative, true);
      case 'A': return arc(relative);
      default: return false;
    }
  }

  // Only the first pair of a move command moves; later pairs are lines. "m 10 10 5 0" moves to
  // (10, 10) and draws a line to (15, 10).
  bool moveOrLine(bool relative, bool first) {
    const auto p = point(relative);
    if (!p) return false;
    if (!first) return lineTo(p);
    _path.moveTo(*p);
    _current = _start = *p;
    _lastControl.reset();
    return true;
  }

  bool lineTo(std::optional<QPointF> p) {
    if (!p) return false;
    _path.lineTo(*p);
    _current = *p;
    _lastControl.reset();
    return true;
  }

  // The first control point of a smooth curve is the previous one mirrored through the current
  // point: control (10, 0) and current point (20, 10) give (30, 20). If the previous command was
  // not a curve of the same kind, the current point itself is used.
  QPointF reflected(bool smooth, char kind) const {
    if (smooth && _lastControl && _lastKind == kind) return 2 * _current - *_lastControl;
    return _current;
  }

  bool cubic(bool relative, bool smooth) {
    QPointF c1 = reflected(smooth, 'C');
    if (!smooth) {
      const auto p = point(relative);
      if (!p) return false;
      c1 = *p;
    }
    const auto c2 = point(relative);
    if (!c2) return false;
    const auto end = point(relative);
    if (!end) return false;
    _path.cubicTo(c1, *c2, *end);
    _lastControl = *c2;
    _lastKind = 'C';
    _current = *end;
    return true;
  }

  bool quadratic(bool relative, bool smooth) {
    QPointF control = reflected(smooth, 'Q');
    if (!smooth) {
      const auto p = point(relative);
      if (!p) return false;
      control = *p;
    }
    const auto end = point(relative);
    if (!end) return false;
    _path.quadTo(control, *end);
    // The control point is stored even when it was itself a reflection, so a chain of T commands
    // keeps mirroring.
    _lastControl = control;
    _lastKind = 'Q';
    _current = *end;
    return true;
  }

  bool arc(bool relative) {
    const auto rx = number();
    const auto ry = number();
    const auto rotation = number();
    const auto largeArc = flag();
    const auto sweep = flag();
    if (!rx || !ry || !rotation || !largeArc || !sweep) return false;
    const auto end = point(relative);
    if (!end) return false;
    appendArc(std::abs(*rx), std::abs(*ry), *rotation, *largeArc, *sweep, *end);
    _current = *end;
    _lastControl.reset();
    return true;
  }

  // The endpoint-to-centre conversion of the SVG implementation notes, then one cubic per quarter turn.
  void appendArc(double rx, double ry, double rotationDegrees, bool largeArc, bool sweep, QPointF end) {
    const QPointF from = _current;
    // With equal ends the centre is undefined and the denominator below would be zero, so nothing
    // is drawn.
    if (from == end) return;
    if (rx == 0 || ry == 0) {
      _path.lineTo(end);
      return;
    }
    const double phi = rotationDegrees * std::numbers::pi / 180.0;
    const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
    const double dx = (from.x() - end.x()) / 2, dy = (from.y() - end.y()) / 2;
    // Half the chord, turned into the ellipse's own axes.
    const double x1 = cosPhi * dx + sinPhi * dy, y1 = -sinPhi * dx + cosPhi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Radii too small to span the chord grow just enough. From (0, 0) to (20, 0) with both radii
    // 5, x1 is -10 and lambda is 4, so both become 10 and the centre falls on the midpoint.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can push the numerator slightly below zero when the radii only just fit; the clamp
    // keeps the root real.
    double factor = std::sqrt(std::max(0.0, numerator / denominator));
    // Two centres fit the same ends and radii; the sign picks the one that matches the two flags.
    if (largeArc == sweep) factor = -factor;
    const double cx1 = factor * rx * y1 / ry, cy1 = -factor * ry * x1 / rx;
    const double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x() + end.x()) / 2;
    const double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y() + end.y()) / 2;
    const auto angle = [](double ux, double uy, double vx, double vy) {
      return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    const double theta = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // atan2 gives the shorter way round, so a full turn is added or taken off when its direction
    // disagrees with the sweep flag.
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    // The small tolerance stops rounding noise from adding a segment: a half circle gives 2, not
    // 3.
    const int segments = std::max(1, int(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / segments;
    // Control distance on a unit circle, about 0.5523 for a quarter turn. It takes the sign of the
    // step, so the tangents follow the drawing direction.
    const double k = 4.0 / 3.0 * std::tan(step / 4);
    const auto at = [&](double t, double ox, double oy) {
      const double ex = rx * (std::cos(t) + ox), ey = ry * (std::sin(t) + oy);
      return QPointF(cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey);
    };
    for (int i = 0; i < segments; ++i) {
      const double t0 = theta + i * step, t1 = t0 + step;
      const QPointF c1 = at(t0, -k * std::sin(t0), k * std::cos(t0));
      const QPointF c2 = at(t1, k * std::sin(t1), -k * std::cos(t1));
      // The last curve ends on the given point itself, not on a computed one, so no rounding gap
      // opens before the next command.
      _path.cubicTo(c1, c2, i + 1 == segments ? end : at(t1, 0, 0));
    }
  }

  const QString& _data;
  qsizetype _pos = 0;
  QPainterPath _path;
  QPointF _current;
  QPointF _start;
  // Set only by curves and cleared by every other drawing command; _lastKind has meaning only
  // while this holds a value.
  std::optional<QPointF> _lastControl;
  char _lastKind = 0;
};

}  // namespace

std::expected<QPainterPath, QString> readSvgPathData(const QString& data) { return PathDataReader(data).read(); }
