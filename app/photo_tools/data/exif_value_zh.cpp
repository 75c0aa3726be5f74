/*
 * Translates coded EXIF values into Chinese through two constant tables, one keyed by number and
 * one by letter, and decodes the flash value by its bits. Both tables go from tag name to code to
 * text and share one lookup, which returns none when either step misses. The flash tag is diverted
 * before the numeric lookup because its value combines several independent facts. The tables are
 * built on first use and only read afterwards.
 */
#include "photo_tools/data/exif_value_zh.h"

#include <QHash>
#include <QStringList>

namespace {

using Codes = QHash<int64_t, QString>;

// The texts name the correction that shows the picture upright: code 6 needs a clockwise quarter
// turn. For 5 and 7 the mirroring comes first; turning first and mirroring afterwards would swap
// the meaning of the two codes.
Codes orientations() {
  return {{1, QStringLiteral("正常")},
          {2, QStringLiteral("水平镜像")},
          {3, QStringLiteral("旋转 180°")},
          {4, QStringLiteral("垂直镜像")},
          {5, QStringLiteral("水平镜像后顺时针旋转 270°")},
          {6, QStringLiteral("顺时针旋转 90°")},
          {7, QStringLiteral("水平镜像后顺时针旋转 90°")},
          {8, QStringLiteral("顺时针旋转 270°")}};
}

Codes resolutionUnits() {
  return {{1, QStringLiteral("无单位")}, {2, QStringLiteral("英寸")}, {3, QStringLiteral("厘米")}};
}

// Code 1 takes the first argument and code 2 the second. Both are plain strings, so swapping them
// at a call still compiles but reverses the meaning. Contrast and saturation pass low and high
// here, sharpness passes soft and sharp.
Codes standardSoftHard(const QString& soft, const QString& hard) {
  return {{0, QStringLiteral("标准")}, {1, soft}, {2, hard}};
}

// The outer key is the bare tag name, matched exactly, so a name with a directory in front finds
// nothing. The same number means different things under different tags: 1 is manual for
// WhiteBalance but sRGB for ColorSpace. A tag name entered twice would keep only its last table.
const QHash<QString, Codes>& choiceTables() {
  static const QHash<QString, Codes> tables{
      {QStringLiteral("Orientation"), orientations()},
      {QStringLiteral("ResolutionUnit"), resolutionUnits()},
      {QStringLiteral("FocalPlaneResolutionUnit"), resolutionUnits()},
      {QStringLiteral("YCbCrPositioning"), {{1, QStringLiteral("居中")}, {2, QStringLiteral("共位")}}},
      {QStringLiteral("Compression"),
       {{1, QStringLiteral("未压缩")}, {6, QStringLiteral("JPEG（旧式）")}, {7, QStringLiteral("JPEG")}}},
      {QStringLiteral("PhotometricInterpretation"),
       {{0, QStringLiteral("白为零")},
        {1, QStringLiteral("黑为零")},
        {2, QStringLiteral("RGB")},
        {6, QStringLiteral("YCbCr")},
        {32803, QStringLiteral("彩色滤镜阵列（CFA）")},
        {34892, QStringLiteral("线性 RAW")}}},
      {QStringLiteral("ExposureProgram"),
       {{0, QStringLiteral("未定义")},
        {1, QStringLiteral("手动")},
        {2, QStringLiteral("程序自动")},
        {3, QStringLiteral("光圈优先")},
        {4, QStringLiteral("快门优先")},
        {5, QStringLiteral("创意程序（偏重景深）")},
        {6, QStringLiteral("运动程序（偏重快门速度）")},
        {7, QStringLiteral("人像模式")},
        {8, QStringLiteral("风景模式")}}},
      {QStringLiteral("MeteringMode"),
       {{0, QStringLiteral("未知")},
        {1, QStringLiteral("平均测光")},
        {2, QStringLiteral("中央重点平均测光")},
        {3, QStringLiteral("点测光")},
        {4, QStringLiteral("多点测光")},
        {5, QStringLiteral("多区测光（评价测光）")},
        {6, QStringLiteral("局部测光")},
        {255, QStringLiteral("其他")}}},
      {QStringLiteral("LightSource"),
       {{0, QStringLiteral("未知")},
        {1, QStringLiteral("日光")},
        {2, QStringLiteral("荧光灯")},
        {3, QStringLiteral("钨丝灯（白炽灯）")},
        {4, QStringLiteral("闪光灯")},
        {9, QStringLiteral("晴天")},
        {10, QStringLiteral("阴天")},
        {11, QStringLiteral("阴影")},
        {12, QStringLiteral("日光色荧光灯（D 5700–7100K）")},
        {13, QStringLiteral("昼白色荧光灯（N 4600–5500K）")},
        {14, QStringLiteral("冷白色荧光灯（W 3800–4500K）")},
        {15, QStringLiteral("白色荧光灯（WW 3250–3800K）")},
        {16, QStringLiteral("暖白色荧光灯（L 2600–3250K）")},
        {17, QStringLiteral("标准光源 A")},
        {18, QStringLiteral("标准光源 B")},
        {19, QStringLiteral("标准光源 C")},
        {20, QStringLiteral("D55")},
        {21, QStringLiteral("D65")},
        {22, QStringLiteral("D75")},
        {23, QStringLiteral("D50")},
        {24, QStringLiteral("ISO 影棚钨丝灯")},
        {255, QStringLiteral("其他光源")}}},
      {QStringLiteral("ColorSpace"),
       {{1, QStringLiteral("sRGB")}, {2, QStringLiteral("Adobe RGB")}, {65535, QStringLiteral("未校准")}}},
      {QStringLiteral("SensingMethod"),
       {{1, QStringLiteral("未定义")},
        {2, QStringLiteral("单芯片彩色区域传感器")},
        {3, QStringLiteral("双芯片彩色区域传感器")},
        {4, QStringLiteral("三芯片彩色区域传感器")},
        {5, QStringLiteral("彩色顺序区域传感器")},
        {7, QStringLiteral("三线传感器")},
        {8, QStringLiteral("彩色顺序线性传感器")}}},
      {QStringLiteral("FileSource"),
       {{1, QStringLiteral("胶片扫描仪")}, {2, QStringLiteral("反射式扫描仪")}, {3, QStringLiteral("数码相机")}}},
      {QStringLiteral("SceneType"), {{1, QStringLiteral("直接拍摄")}}},
      {QStringLiteral("CustomRendered"), {{0, QStringLiteral("常规处理")}, {1, QStringLiteral("自定义处理")}}},
      {QStringLiteral("ExposureMode"),
       {{0, QStringLiteral("自动曝光")}, {1, QStringLiteral("手动曝光")}, {2, QStringLiteral("自动包围曝光")}}},
      {QStringLiteral("WhiteBalance"), {{0, QStringLiteral("自动")}, {1, QStringLiteral("手动")}}},
      {QStringLiteral("SceneCaptureType"),
       {{0, QStringLiteral("标准")},
        {1, QStringLiteral("风景")},
        {2, QStringLiteral("人像")},
        {3, QStringLiteral("夜景")}}},
      {QStringLiteral("GainControl"),
       {{0, QStringLiteral("无")},
        {1, QStringLiteral("低增益提升")},
        {2, QStringLiteral("高增益提升")},
        {3, QStringLiteral("低增益降低")},
        {4, QStringLiteral("高增益降低")}}},
      {QStringLiteral("Contrast"), standardSoftHard(QStringLiteral("低"), QStringLiteral("高"))},
      {QStringLiteral("Saturation"), standardSoftHard(QStringLiteral("低"), QStringLiteral("高"))},
      {QStringLiteral("Sharpness"), standardSoftHard(QStringLiteral("柔和"), QStringLiteral("锐利"))},
      {QStringLiteral("SubjectDistanceRange"),
       {{0, QStringLiteral("未知")},
        {1, QStringLiteral("微距")},
        {2, QStringLiteral("近景")},
        {3, QStringLiteral("远景")}}},
      {QStringLiteral("SensitivityType"),
       {{0, QStringLiteral("未知")},
        {1, QStringLiteral("标准输出灵敏度（SOS）")},
        {2, QStringLiteral("推荐曝光指数（REI）")},
        {3, QStringLiteral("ISO 感光度")},
        {4, QStringLiteral("SOS 与 REI")},
        {5, QStringLiteral("SOS 与 ISO 感光度")},
        {6, QStringLiteral("REI 与 ISO 感光度")},
        {7, QStringLiteral("SOS、REI 与 ISO 感光度")}}},
      {QStringLiteral("GPSAltitudeRef"), {{0, QStringLiteral("海平面以上")}, {1, QStringLiteral("海平面以下")}}},
      {QStringLiteral("GPSDifferential"), {{0, QStringLiteral("无差分校正")}, {1, QStringLiteral("已差分校正")}}},
  };
  // Returning a reference is sound because the table is a function-local static that lives until
  // the program ends.
  return tables;
}

using Letters = QHash<QString, QString>;

Letters northSouth() {
  return {{QStringLiteral("N"), QStringLiteral("北纬")}, {QStringLiteral("S"), QStringLiteral("南纬")}};
}
Letters eastWest() {
  return {{QStringLiteral("E"), QStringLiteral("东经")}, {QStringLiteral("W"), QStringLiteral("西经")}};
}
Letters trueOrMagnetic() {
  return {{QStringLiteral("T"), QStringLiteral("真北")}, {QStringLiteral("M"), QStringLiteral("磁北")}};
}

// Letters need the tag as well: "M" is magnetic north for GPSTrackRef, miles per hour for
// GPSSpeedRef and miles for GPSDestDistanceRef. GPSMeasureMode belongs here although its codes are
// digits, because they are looked up as the texts "2" and "3".
const QHash<QString, Letters>& referenceTables() {
  static const QHash<QString, Letters> tables{
      {QStringLiteral("GPSLatitudeRef"), northSouth()},
      {QStringLiteral("GPSDestLatitudeRef"), northSouth()},
      {QStringLiteral("GPSLongitudeRef"), eastWest()},
      {QStringLiteral("GPSDestLongitudeRef"), eastWest()},
      {QStringLiteral("GPSTrackRef"), trueOrMagnetic()},
      {QStringLiteral("GPSImgDirectionRef"), trueOrMagnetic()},
      {QStringLiteral("GPSDestBearingRef"), trueOrMagnetic()},
      {QStringLiteral("GPSSpeedRef"),
       {{QStringLiteral("K"), QStringLiteral("千米/小时")},
        {QStringLiteral("M"), QStringLiteral("英里/小时")},
        {QStringLiteral("N"), QStringLiteral("节")}}},
      {QStringLiteral("GPSDestDistanceRef"),
       {{QStringLiteral("K"), QStringLiteral("千米")},
        {QStringLiteral("M"), QStringLiteral("英里")},
        {QStringLiteral("N"), QStringLiteral("海里")}}},
      {QStringLiteral("GPSStatus"),
       {{QStringLiteral("A"), QStringLiteral("正在测量")}, {QStringLiteral("V"), QStringLiteral("测量中断")}}},
      {QStringLiteral("GPSMeasureMode"),
       {{QStringLiteral("2"), QStringLiteral("二维测量")}, {QStringLiteral("3"), QStringLiteral("三维测量")}}},
  };
  return tables;
}

// The text of `code` in the tag's table; none without either.
template <class Code>
std::optional<QString> lookUp(const QHash<QString, QHash<Code, QString>>& tables, const QString& tagName,
                              const Code& code) {
  // Code is deduced from both the table and the argument, so the two types must agree exactly:
  // int64_t for numbers, QString for letters. A plain int would not compile.
  const auto table = tables.constFind(tagName);
  if (table == tables.cend()) return std::nullopt;
  // constFind tells a missing code from a stored text, where value() would hand back an empty
  // string for both a miss and an empty entry.
  const auto text = table->constFind(code);
  if (text == table->cend()) return std::nullopt;
  return *text;
}

constexpr int64_t kFlashFired = 0x01;
// The two fields are two bits wide, so each is shifted down to 0..3 before it serves as an index.
constexpr int64_t kFlashReturnBits = 0x06;
constexpr int64_t kFlashModeBits = 0x18;
constexpr int64_t kFlashNoFunction = 0x20;
constexpr int64_t kFlashRedEye = 0x40;

}  // namespace

std::optional<QString> zhExifChoiceText(const QString& tagName, int64_t code) {
  // The numeric tables have no Flash entry, so without this branch the tag would give none. With
  // it, a flash code always yields a text.
  if (tagName == QStringLiteral("Flash")) return zhExifFlashText(code);
  return lookUp(choiceTables(), tagName, code);
}

std::optional<QString> zhExifReferenceText(const QString& tagName, const QString& letter) {
  // Surrounding spaces are dropped, so "N " matches "N"; the match stays case-sensitive, and "n"
  // finds nothing.
  return lookUp(referenceTables(), tagName, letter.trimmed());
}

QString zhExifFlashText(int64_t flash) {
  // This bit overrides the rest: with it set, the fired, mode and return bits are not reported.
  if (flash & kFlashNoFunction) return QStringLiteral("无闪光功能");
  // By the two mode bits and the two return bits; empty where the code says nothing.
  static const QString modes[] = {QString(), QStringLiteral("强制闪光"), QStringLiteral("强制关闭"),
                                  QStringLiteral("自动")};
  static const QString returns[] = {QString(), QString(), QStringLiteral("未检测到回闪"), QStringLiteral("检测到回闪")};
  // The masks keep both indexes within the four-entry arrays for any input, negative ones
  // included. 0x19 has mode 3 and the fired bit, giving "自动，已闪光"; 0x5F adds return 3 and red-eye,
  // giving "自动，已闪光，检测到回闪，防红眼".
  QStringList parts{modes[(flash & kFlashModeBits) >> 3],
                    (flash & kFlashFired) ? QStringLiteral("已闪光") : QStringLiteral("未闪光"),
                    returns[(flash & kFlashReturnBits) >> 1]};
  if (flash & kFlashRedEye) parts << QStringLiteral("防红眼");
  // Unset modes and returns left empty parts, which would otherwise show as stray commas. The
  // fired part is never empty, so 0 still reads "未闪光".
  parts.removeAll(QString());
  return parts.join(QStringLiteral("，"));
}
