/*
 * Returns the explanatory texts of the face edit settings by reference to function-local statics:
 * each string is set up at the first call of its function and lives until the program ends, so a
 * caller may keep the reference. The line breaks, with blank lines between paragraphs, are part of
 * the texts.
 */
#include "optimal_group_photo/tools/ogp_face_edit_help_texts.h"

const QString& ogpReplaceRangeHelp() {
  static const QString text = QStringLiteral("调整贴回原图时的区域大小。\n数值越小贴回范围越紧；越大颈肩过渡更自然。");
  return text;
}

const QString& ogpFaceSharpenHelp() {
  static const QString text = QStringLiteral(
      "控制替换后人脸的锐化强度。\n\n数值为 0 时不做额外锐化；\n适当提高可让五官更清晰，过高可能在脸缘出现晕圈。");
  return text;
}

const QString& ogpExpressionFollowHelp() {
  static const QString text = QStringLiteral(
      "控制替换后脸上的表情保留多少。\n\n数值越低，越接近现在这张照片本身的表情；\n数值越高，会更多借用你选中的表情。\n\n"
      "如果你想让笑容、神态更明显，可以适当调高。");
  return text;
}

const QString& ogpEyeEnhanceHelp() {
  static const QString text = QStringLiteral(
      "控制眼睛部分修正的力度。\n\n数值越高，越会帮你把眼睛状态往选中表情那边拉，\n"
      "比较适合闭眼、眯眼不自然，或者想让眼神更精神的时候。");
  return text;
}

const QString& ogpLipEnhanceHelp() {
  static const QString text = QStringLiteral(
      "控制嘴巴部分修正的力度。\n\n数值越高，嘴型和嘴角表情会更明显参考目标表情，\n"
      "适合想让微笑更自然，或者嘴巴状态更统一的时候。");
  return text;
}

const QString& ogpIdentityEnhanceHelp() {
  static const QString text = QStringLiteral("开启后表情、眼唇增强不可用；让人脸轮廓与肤色更接近被选择的人脸。");
  return text;
}
