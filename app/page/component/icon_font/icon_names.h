// The app's own icons, named by the pinyin of their Chinese names. A selected rail icon is its grey
// state's name with "_2" (sometimes also "a_" in front); names with "beifen" are light-grey copies.
#pragma once

#include <QString>

#include <optional>

#include "app_export.h"

enum class IconNames {
  chushimaoxian,
  zhongzi,
  bangzhuzhongxin,
  mohu,
  xiangpica,
  chuangketie_02,
  chuangketie,
  tuzhangshenpi,
  renlianguanli,
  hezhaohuanlian,
  heyingmingdan,
  heyingmingdan_2,
  hezhaohuanlian_2,
  yasuo_tool,
  shuiyin_1,
  pintu,
  renxiangkoutu_2,
  renxiangkoutu,
  kuaisuxuanpian_2,
  chuanbangxiufu,
  kuaisuxuanpian,
  chuanbangxiufu_2,
  zuoyoufanzhuan_huaban_1,
  chuizhifanzhuan_huaban_1,
  flag_checked,
  flag_empty,
  flag_cancel,
  icon_question,
  sousuobianxiao,
  sousuofangda,
  bianjisekuai,
  portrait_retouch,
  color_retouch,
  beta,
  qiehuanyuantu,
  a_tuxiangchaofenbeifen_2,
  zhinengshanxuanbeifen,
  renlianchaoqingbeifen,
  a_zhinengpaibanbeifen_2,
  renlianfenpianbeifen,
  a_renxiangcuxiubeifen_2,
  tianjiachajian,
  renlianchaoqing_2,
  renlianchaoqing,
  xuantupian,
  a_zhinengshanxuan_2,
  a_renxiangcuxiu_2,
  a_zhinengpaiban_2,
  tuxiangchaofen,
  renlianfenpian,
  zhinengpaiban,
  xuanwenjianjia,
  tuichu,
  denglu,
  renxiangcuxiu,
  a_tuxiangchaofen_2,
  a_renlianfenpian_2,
  zhinengshanxuan,
};

inline constexpr int kIconCount = 58;

// The value's name, "kuaisuxuanpian_2".
APP_EXPORT QString iconNameOf(IconNames name);
// "IconNames." followed by the value's name.
APP_EXPORT QString iconNamesText(IconNames name);
