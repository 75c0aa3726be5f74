/*
 * Builds the tables that tie each slider to its fields by member pointers, and computes the new
 * state when a left/right pair is moved or its link flipped. A row reads from PrAdjustState and
 * writes through PrAdjustChanges, whose optional members name just what should change; copyWith
 * then produces a new state and leaves the old one as it was. The macros derive key and member
 * pointers from one field name, so a table entry can't pair a key with another field.
 */
#include "portrait_retouch/page/pr_portrait_rows.h"

// The key is the field's own name as text, so renaming a field also renames the row's key. The
// name must exist in both PrAdjustState and PrAdjustChanges, or the row doesn't compile.
#define PR_ROW(field, label, bidirectional) \
  PrPortraitRow(prFieldRow(QStringLiteral(#field), QStringLiteral(label), &PrAdjustState::field, \
                           &PrAdjustChanges::field, bidirectional, 0))
// Token pasting supplies the members: cheekbone stands for cheekboneLeft, cheekboneRight and
// cheekboneLinked, each needed in both structs.
#define PR_PAIR(name, label)                                                                                   \
  PrPortraitRow(PrPairRow{QStringLiteral(#name), QStringLiteral(label), &PrAdjustState::name##Left,            \
                          &PrAdjustState::name##Right, &PrAdjustState::name##Linked, &PrAdjustChanges::name##Left, \
                          &PrAdjustChanges::name##Right, &PrAdjustChanges::name##Linked})

namespace {

// A skin row whose value goes to the face field and its body twin alike.
PrPortraitRow withBodyTwin(const char* key, const char* label, double PrAdjustState::*field,
                           std::optional<double> PrAdjustChanges::*change,
                           std::optional<double> PrAdjustChanges::*twin) {
  PrSliderRow row = prFieldRow(QString::fromLatin1(key), QString::fromUtf8(label), field, change, false, 0);
  // Just the setter is replaced: the slider still reads the face field, so a body value that
  // differs isn't shown and is overwritten at the next move. Both go into one change set, so no
  // state exists with just one of them moved.
  row.set = [change, twin](const PrAdjustStatePtr& s, double v) {
    PrAdjustChanges changes;
    changes.*change = v;
    changes.*twin = v;
    return s->copyWith(changes);
  };
  return row;
}

// The middle stop of both gradients below.
const QColor kGrey(0x80, 0x80, 0x80);

}  // namespace

std::vector<PrPortraitRow> prSkinRows() {
  return {
      withBodyTwin("flawRemovalDegree", "祛除瑕疵", &PrAdjustState::flawRemovalDegree,
                   &PrAdjustChanges::flawRemovalDegree, &PrAdjustChanges::flawRemovalBodyDegree),
      withBodyTwin("retouchDegree", "磨皮匀肤", &PrAdjustState::retouchDegree, &PrAdjustChanges::retouchDegree,
                   &PrAdjustChanges::retouchBodyDegree),
      PR_ROW(skinClarityDegree, "清晰度", false),
      PR_ROW(skinWhiteningDegree, "肤色美白", false),
      PR_ROW(skinBrightnessDegree, "肤色透亮", false),
      PR_ROW(skinToneUnifyBodyDegree, "肤色统一", false),
      withGradient(std::get<PrSliderRow>(PR_ROW(skinTemperature, "肤色色温", true)),
                   {QColor(0x2C2C88), kGrey, QColor(0xB7B760)}),
      withGradient(std::get<PrSliderRow>(PR_ROW(skinTint, "肤色色调", true)), {QColor(0x4B853D), kGrey, QColor(0x723778)}),
  };
}

std::vector<PrPortraitRow> prFaceRows(PrFaceTab tab) {
  // Labels repeat between tabs, as "大小" does for eyes, nose and mouth, so a row is told apart by
  // its key and not by its label.
  switch (tab) {
    case PrFaceTab::FaceShape:
      return {PR_ROW(faceSlimmingDegree, "瘦脸", false), PR_PAIR(cheekbone, "颧骨"), PR_PAIR(jawline, "下颌"),
              PR_ROW(faceWidthAdjust, "脸宽", true),     PR_ROW(smallFaceAdjust, "小脸", true),
              PR_ROW(faceShortAdjust, "短脸", true),     PR_ROW(middleFaceAdjust, "中庭", true),
              PR_ROW(philtrumAdjust, "人中", true),      PR_ROW(lowerFaceAdjust, "下庭", true),
              PR_ROW(chinTuckAdjust, "下巴", true),      PR_ROW(chinLengthAdjust, "下巴长短", true),
              PR_PAIR(pointedChin, "尖下巴")};
    case PrFaceTab::Eyebrows:
      return {PR_PAIR(browThickness, "粗细"), PR_PAIR(browDistance, "眉距"), PR_PAIR(browTilt, "倾斜"),
              PR_PAIR(browShape, "形状"), PR_PAIR(browPosition, "位置")};
    case PrFaceTab::Eyes:
      return {PR_PAIR(eyeSize, "大小"), PR_PAIR(eyeDistance, "眼距"), PR_PAIR(eyeTilt, "倾斜"),
              PR_PAIR(eyePosition, "位置")};
    case PrFaceTab::Nose:
      return {PR_ROW(noseSizeAdjust, "大小", true),  PR_ROW(noseHeightAdjust, "鼻高", true),
              PR_ROW(noseLrAdjust, "左右", true),    PR_ROW(noseBridgeAdjust, "鼻梁", true),
              PR_ROW(noseAlaAdjust, "鼻翼", true),   PR_ROW(noseTipAdjust, "鼻尖", true)};
    case PrFaceTab::Mouth:
      return {PR_ROW(mouthSizeAdjust, "大小", true), PR_ROW(mouthWidthAdjust, "嘴宽", true),
              PR_ROW(mouthUdAdjust, "上下", true),   PR_ROW(mouthLrAdjust, "左右", true),
              PR_ROW(mouthTiltAdjust, "倾斜", true)};
  }
  // Reached for a value outside the enum; the caller gets an empty table.
  return {};
}

std::vector<PrPortraitRow> prHairRows() {
  return {PR_ROW(hairCrownAdjust, "颅顶调整", true), PR_PAIR(hairVolume, "发量调整"), PR_ROW(hairlineAdjust, "发际线", true)};
}

std::vector<PrPortraitRow> prRetouchDetailRows() {
  return {PR_ROW(teethWhiteningDegree, "牙齿美白", false), PR_ROW(eyeBrighteningDegree, "眼睛提亮", false)};
}

std::vector<PrPortraitRow> prBodyRows() {
  return {PR_ROW(aiBodyReshaping, "AI美型", false),       PR_ROW(headShrinkAdjust, "小头", true),
          PR_ROW(neckLengthAdjust, "脖子长度", true),     PR_ROW(neckSlimming, "瘦脖子", false),
          PR_ROW(armSlimming, "瘦手臂", false),           PR_ROW(waistSlimming, "瘦腰", false),
          PR_ROW(waistLengthAdjust, "腰部长度", true),    PR_ROW(upperBodyLengthAdjust, "上身长度", true),
          PR_ROW(legLengthening, "增高", false),          PR_ROW(legSlimming, "瘦腿", false),
          PR_ROW(longLegs, "长腿", false)};
}

PrAdjustStatePtr prPairMoved(const PrAdjustStatePtr& s, const PrPairRow& pair, bool leftSide, double v) {
  PrAdjustChanges changes;
  changes.*(leftSide ? pair.leftChange : pair.rightChange) = v;
  // The link is read from the state passed in. Moving the left side to 30 sets both sides to 30
  // while linked; otherwise the right keeps its value.
  if ((*s).*pair.linked) changes.*(leftSide ? pair.rightChange : pair.leftChange) = v;
  return s->copyWith(changes);
}

PrAdjustStatePtr prPairLinkToggled(const PrAdjustStatePtr& s, const PrPairRow& pair) {
  const bool wasLinked = (*s).*pair.linked;
  PrAdjustChanges changes;
  changes.*pair.linkedChange = !wasLinked;
  // With 20 left and 35 right, unlinking gives 20 and 20. Linking leaves both values alone, so
  // they may differ until prPairMoved next writes the same value to both.
  if (wasLinked) changes.*pair.rightChange = (*s).*pair.left;
  return s->copyWith(changes);
}
