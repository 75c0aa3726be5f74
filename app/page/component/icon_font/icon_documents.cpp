// The artwork of the icon set: one SVG document per icon, as path data with each path's own fill.
// Paths share a few drawn shapes on a 1024 box; the grey and green states of a rail icon differ only in
// their fills.
#include "page/component/icon_font/icon_documents.h"

#include <array>

namespace {
// Shapes used by several icons.
constexpr char k_frame[] = "M224 128h576a96 96 0 0 1 96 96v576a96 96 0 0 1-96 96H224a96 96 0 0 1-96-96V224a96 96 0 0 1 96-96zm0 64a32 32 0 0 0-32 32v576a32 32 0 0 0 32 32h576a32 32 0 0 0 32-32V224a32 32 0 0 0-32-32z";
// Two circles about (512,512): an outer one of radius 416 and an inner one of 352, which leaves a
// band 64 wide. After the first z the pen is back at (512,96), so m0 64 starts the inner circle at
// (512,160). Its arcs carry sweep flag 0 where the outer ones carry 1; under SVG's default nonzero
// fill rule that opposite direction is what leaves the hole, and equal flags would give a solid
// disc.
constexpr char k_ring[] = "M512 96a416 416 0 1 1 0 832 416 416 0 0 1 0-832zm0 64a352 352 0 1 0 0 704 352 352 0 0 0 0-704z";
// A solid circle of radius 192 about the centre of the box; the dot below has the same centre and
// radius 64.
constexpr char k_disc[] = "M512 320a192 192 0 1 1 0 384 192 192 0 0 1 0-384z";
constexpr char k_dot[] = "M512 448a64 64 0 1 1 0 128 64 64 0 0 1 0-128z";
// A circle of radius 144 about (512,336), ending at y 480. The body below peaks at y 576, so 96
// units stay clear between the two and they read as separate shapes even in one colour.
constexpr char k_head[] = "M512 192a144 144 0 1 1 0 288 144 144 0 0 1 0-288z";
constexpr char k_body[] = "M256 832c0-160 115-256 256-256s256 96 256 256z";
// The left and right figures are the same drawing 320 units apart (x 352 and 672). Their bodies
// overlap along the base between x 480 and 544, so whichever is listed later in an icon lies on
// top there.
constexpr char k_head_l[] = "M352 256a112 112 0 1 1 0 224 112 112 0 0 1 0-224z";
constexpr char k_head_r[] = "M672 256a112 112 0 1 1 0 224 112 112 0 0 1 0-224z";
constexpr char k_body_l[] = "M160 800c0-128 86-224 192-224s192 96 192 224z";
constexpr char k_body_r[] = "M480 800c0-128 86-224 192-224s192 96 192 224z";
// Three bars of 640 by 64 at a pitch of 256 (y 224, 480 and 736). The middle one is centred on the
// box, which lets it double as a horizontal axis.
constexpr char k_bar_top[] = "M192 224h640v64H192z";
constexpr char k_bar_mid[] = "M192 480h640v64H192z";
constexpr char k_bar_low[] = "M192 736h640v64H192z";
constexpr char k_bar_v[] = "M480 160h64v704h-64z";
// The 45-unit steps are 64 divided by the square root of 2, rounded, so the diagonal strokes come
// out about 64 thick like the straight bars. The cross and the lens handle use the same step.
constexpr char k_check[] = "M320 512l128 128 256-256 45 45-301 301-173-173z";
constexpr char k_cross[] = "M339 294l173 173 173-173 45 45-173 173 173 173-45 45-173-173-173 173-45-45 173-173-173-173z";
constexpr char k_plus[] = "M480 256h64v224h224v64H544v224h-64V544H256v-64h224z";
constexpr char k_minus[] = "M256 480h512v64H256z";
constexpr char k_tri_up[] = "M512 224l288 480H224z";
constexpr char k_sparkle[] = "M768 96l32 96 96 32-96 32-32 96-32-96-96-32 96-32z";
constexpr char k_star[] = "M512 160l92 187 206 30-149 145 35 205-184-97-184 97 35-205-149-145 206-30z";
constexpr char k_leaf[] = "M512 864c-160-96-256-224-256-384 0-128 96-256 256-352 160 96 256 224 256 352 0 160-96 288-256 384z";
constexpr char k_stem[] = "M496 480h32v416h-32z";
constexpr char k_sprout[] = "M512 512c-96 0-192-64-224-192 128 0 224 64 224 192z";
constexpr char k_mountain[] = "M128 832l256-320 160 192 96-128 256 256z";
constexpr char k_sun[] = "M704 256a64 64 0 1 1 0 128 64 64 0 0 1 0-128z";
constexpr char k_folder[] = "M128 256h288l64 64h416v512H128z";
// The left and right arrows mirror each other about x 512: this one runs from x 896 to its tip at
// 192, the other from 128 to its tip at 832.
constexpr char k_arrow_l[] = "M448 288v160h448v128H448v160L192 512z";
constexpr char k_arrow_r[] = "M576 288l256 224-256 224V576H128V448h448z";
constexpr char k_arrow_d[] = "M448 128h128v448h160L512 832 288 576h160z";
// An outline 64 thick whose right side is open between y 256 and 768. The arrow shafts, at y 448
// to 576, pass through that opening.
constexpr char k_door[] = "M192 128h448v128h-64v-64H256v640h320v-64h64v128H192z";
// Four squares of 320 with a margin of 160 and a gap of 64: 160 + 320 = 480, and the next one
// starts at 544. They are separate strings so that neighbours can take different fills.
constexpr char k_grid_a[] = "M160 160h320v320H160z";
constexpr char k_grid_b[] = "M544 160h320v320H544z";
constexpr char k_grid_c[] = "M160 544h320v320H160z";
constexpr char k_grid_d[] = "M544 544h320v320H544z";
constexpr char k_brush[] = "M736 128l160 160-384 384-160-160z";
constexpr char k_drop[] = "M224 768c0-96 64-160 128-160s128 64 128 160-64 128-128 128-128-32-128-128z";
// A ring about (448,448), with radii 288 and 224. As in the larger ring, the inner circle runs the
// other way to cut the hole.
constexpr char k_lens[] = "M448 160a288 288 0 1 1 0 576 288 288 0 0 1 0-576zm0 64a224 224 0 1 0 0 448 224 224 0 0 0 0-448z";
constexpr char k_handle[] = "M640 704l45-45 211 211-45 45z";
// Pole and notched banner are two subpaths of one string, so they share a single fill.
constexpr char k_flag[] = "M256 128h64v768h-64zM320 160h448l-96 160 96 160H320z";
// The mark's dot is the last subpath. A relative m after z counts from the start of the closed
// subpath, (512,256), and not from the last point drawn, so m-32 448 puts the dot's corner at
// (480,704). Moving the start of the hook moves the dot with it.
constexpr char k_question[] = "M512 256c96 0 160 64 160 144 0 64-48 96-96 128-32 21-32 42-32 80h-64c0-64 16-96 64-128 32-21 64-42 64-80 0-42-42-80-96-80s-96 38-96 96h-64c0-96 64-160 160-160zm-32 448h64v64h-64z";
// Both halves use sweep flag 1; they bulge to opposite sides because this arc runs from bottom to
// top and the other from top to bottom.
constexpr char k_half_l[] = "M512 128v768a384 384 0 0 1 0-768z";
constexpr char k_half_r[] = "M512 128a384 384 0 0 1 0 768z";
// The two tips stop at x 448 and 576, which leaves 32 units on each side of the vertical bar at
// 480 to 544. The vertical version below keeps the same distances from the middle bar.
constexpr char k_mirror_h[] = "M192 256l256 256-256 256zM832 256v512L576 512z";
constexpr char k_mirror_v[] = "M256 192h512L512 448zM256 832l256-256 256 256z";
constexpr char k_eraser[] = "M576 192l256 256-320 320H320L192 640z";
constexpr char k_pad[] = "M256 384h512v256H256z";
constexpr char k_seal[] = "M416 160h192v256h224v160H192V416h224zM192 704h640v96H192z";
// Four corner brackets with arms 256 long and 64 thick, on the same 128 to 896 square as the
// frame. Listed after the frame, they cover its corners.
constexpr char k_scan_a[] = "M128 128h256v64H192v192h-64z";
constexpr char k_scan_b[] = "M640 128h256v256h-64V192H640z";
constexpr char k_scan_c[] = "M128 640h64v192h192v64H128z";
constexpr char k_scan_d[] = "M832 640h64v256H640v-64h192z";
constexpr char k_hd[] = "M320 384h64v96h96v-96h64v256h-64v-96h-96v96h-64zM608 384h96a96 96 0 0 1 96 96v64a96 96 0 0 1-96 96h-96z";
// The s commands mirror the previous control point, so the second half of each edge continues the
// curve smoothly. The lower edge is the upper one 96 units further down, drawn backwards.
constexpr char k_wave[] = "M128 640c128-128 256-128 384 0s256 128 384 0v96c-128 128-256 128-384 0s-256-128-384 0z";

// These arrays need static storage: the document table holds only spans onto them and copies
// nothing. The order within an array is the painting order, so a later path covers an earlier one.
constexpr IconPath k_chushimaoxian_paths[] = {IconPath{k_frame, "#333333"}, IconPath{k_mountain, "#333333"}};
constexpr IconPath k_zhongzi_paths[] = {IconPath{k_leaf, "#5055BE"}, IconPath{k_stem, "#5055BE"}, IconPath{k_sprout, "#5055BE"}};
constexpr IconPath k_bangzhuzhongxin_paths[] = {IconPath{k_question, "#575B66"}};
constexpr IconPath k_mohu_paths[] = {IconPath{k_drop, "#333333"}, IconPath{k_disc, "#000000"}};
constexpr IconPath k_xiangpica_paths[] = {IconPath{k_eraser, "#333333"}, IconPath{k_bar_low, "#333333"}};
// The pad has to come first. The plus's horizontal arm lies entirely on it and its vertical arm
// sticks out 128 above and below. Drawn in one requested colour, the horizontal arm disappears
// into the pad.
constexpr IconPath k_chuangketie_02_paths[] = {IconPath{k_pad, "#FFFFFF"}, IconPath{k_plus, "#333333"}};
constexpr IconPath k_chuangketie_paths[] = {IconPath{k_pad, "#333333"}};
constexpr IconPath k_tuzhangshenpi_paths[] = {IconPath{k_seal, "#333333"}};
constexpr IconPath k_renlianguanli_paths[] = {IconPath{k_head, "#333333"}, IconPath{k_body, "#333333"}, IconPath{k_ring, "#333333"}};
constexpr IconPath k_hezhaohuanlian_paths[] = {IconPath{k_head_l, "#616161"}, IconPath{k_body_l, "#979797"}, IconPath{k_head_r, "#616161"}, IconPath{k_body_r, "#979797"}};
constexpr IconPath k_heyingmingdan_paths[] = {IconPath{k_frame, "#979797"}, IconPath{k_bar_top, "#616161"}, IconPath{k_bar_mid, "#979797"}, IconPath{k_bar_low, "#616161"}};
// The same shapes in the same order as the grey array above, so a change to the shapes belongs in
// both. The greens do not replace fixed greys: here #008B2D takes the place of #979797, while in
// the hezhaohuanlian pair it takes the place of #616161.
constexpr IconPath k_heyingmingdan_2_paths[] = {IconPath{k_frame, "#008B2D"}, IconPath{k_bar_top, "#00E64B"}, IconPath{k_bar_mid, "#008B2D"}, IconPath{k_bar_low, "#00E64B"}};
constexpr IconPath k_hezhaohuanlian_2_paths[] = {IconPath{k_head_l, "#008B2D"}, IconPath{k_body_l, "#00E64B"}, IconPath{k_head_r, "#008B2D"}, IconPath{k_body_r, "#00E64B"}};
// Drawn with its own coordinates because it is wider than the shared 1024 box. The frame runs from
// x 96 to 1291, which leaves 96 on the right in a view box of 1387. The inner rectangle goes down
// first and then right, against the outer one's direction, and so becomes a hole.
constexpr IconPath k_yasuo_tool_paths[] = {IconPath{"M96 128h1195v768H96zm64 64v640h1067V192z", "#FFFFFF"}, IconPath{"M544 320h128v128h-64v64h64v192H544v-64h64v-64h-64z", "#FFFFFF"}};
constexpr IconPath k_shuiyin_1_paths[] = {IconPath{k_frame, "#FFFFFF"}, IconPath{k_wave, "#FFFFFF"}};
constexpr IconPath k_pintu_paths[] = {IconPath{k_grid_a, "#FFFFFF"}, IconPath{k_grid_b, "#FFFFFF"}, IconPath{k_grid_c, "#FFFFFF"}, IconPath{k_grid_d, "#FFFFFF"}};
constexpr IconPath k_renxiangkoutu_2_paths[] = {IconPath{k_scan_a, "#008B2D"}, IconPath{k_scan_b, "#00E64B"}, IconPath{k_scan_c, "#008B2D"}, IconPath{k_scan_d, "#00E64B"}, IconPath{k_head, "#008B2D"}, IconPath{k_body, "#00E64B"}};
constexpr IconPath k_renxiangkoutu_paths[] = {IconPath{k_scan_a, "#979797"}, IconPath{k_scan_b, "#616161"}, IconPath{k_scan_c, "#979797"}, IconPath{k_scan_d, "#616161"}, IconPath{k_head, "#979797"}, IconPath{k_body, "#616161"}};
constexpr IconPath k_kuaisuxuanpian_2_paths[] = {IconPath{k_frame, "#008B2D"}, IconPath{k_check, "#00E64B"}, IconPath{k_dot, "#008B2D"}, IconPath{k_bar_low, "#00E64B"}};
constexpr IconPath k_chuanbangxiufu_paths[] = {IconPath{k_frame, "#979797"}, IconPath{k_brush, "#616161"}, IconPath{k_sparkle, "#979797"}};
constexpr IconPath k_kuaisuxuanpian_paths[] = {IconPath{k_frame, "#979797"}, IconPath{k_check, "#616161"}, IconPath{k_dot, "#979797"}, IconPath{k_bar_low, "#616161"}};
constexpr IconPath k_chuanbangxiufu_2_paths[] = {IconPath{k_frame, "#008B2D"}, IconPath{k_brush, "#00E64B"}, IconPath{k_sparkle, "#008B2D"}};
constexpr IconPath k_zuoyoufanzhuan_huaban_1_paths[] = {IconPath{k_mirror_h, "#FFFFFF"}, IconPath{k_bar_v, "#FFFFFF"}};
constexpr IconPath k_chuizhifanzhuan_huaban_1_paths[] = {IconPath{k_mirror_v, "#FFFFFF"}, IconPath{k_bar_mid, "#FFFFFF"}};
constexpr IconPath k_flag_checked_paths[] = {IconPath{k_flag, "#979797"}, IconPath{k_check, "#979797"}};
constexpr IconPath k_flag_empty_paths[] = {IconPath{k_flag, "#979797"}, IconPath{k_dot, "#979797"}};
constexpr IconPath k_flag_cancel_paths[] = {IconPath{k_flag, "#979797"}, IconPath{k_cross, "#979797"}};
constexpr IconPath k_icon_question_paths[] = {IconPath{k_ring, "#979797"}, IconPath{k_question, "#979797"}};
constexpr IconPath k_sousuobianxiao_paths[] = {IconPath{k_lens, "#FFFFFF"}, IconPath{k_handle, "#FFFFFF"}, IconPath{k_minus, "#FFFFFF"}};
constexpr IconPath k_sousuofangda_paths[] = {IconPath{k_lens, "#FFFFFF"}, IconPath{k_handle, "#FFFFFF"}, IconPath{k_plus, "#FFFFFF"}};
constexpr IconPath k_bianjisekuai_paths[] = {IconPath{k_frame, "#FFFFFF"}, IconPath{k_disc, "#FFFFFF"}};
constexpr IconPath k_portrait_retouch_paths[] = {IconPath{k_head, "#FFFFFF"}, IconPath{k_body, "#FFFFFF"}};
// Only the fills separate the two halves; with one requested colour the icon becomes a plain disc
// of radius 384.
constexpr IconPath k_color_retouch_paths[] = {IconPath{k_half_l, "#FFFFFF"}, IconPath{k_half_r, "#979797"}};
// The plate spans x 32 to 1760 in a view box of 1792. It must precede the lettering, which would
// otherwise be hidden. A requested colour fills both paths alike and leaves just the plate
// visible.
constexpr IconPath k_beta_paths[] = {IconPath{"M128 128h1536a96 96 0 0 1 96 96v576a96 96 0 0 1-96 96H128a96 96 0 0 1-96-96V224a96 96 0 0 1 96-96z", "#FF9429"}, IconPath{"M256 320h192a96 96 0 0 1 32 187 96 96 0 0 1-32 197H256zM608 320h288v64H672v96h192v64H672v96h224v64H608zM960 320h320v64h-128v320h-64V384H960zM1472 320l160 384h-64l-32-80h-192l-32 80h-64l160-384zm-96 240h144l-72-176z", "#FFFFFF"}};
// The half disc's radius of 384 falls inside the ring's band of 352 to 416, so no gap shows
// between them.
constexpr IconPath k_qiehuanyuantu_paths[] = {IconPath{k_half_l, "#FFFFFF"}, IconPath{k_ring, "#FFFFFF"}};
constexpr IconPath k_a_tuxiangchaofenbeifen_2_paths[] = {IconPath{k_frame, "#919191"}, IconPath{k_scan_a, "#C6C6C6"}, IconPath{k_scan_b, "#919191"}, IconPath{k_scan_c, "#C6C6C6"}, IconPath{k_scan_d, "#919191"}, IconPath{k_mountain, "#C6C6C6"}, IconPath{k_sun, "#919191"}, IconPath{k_sparkle, "#C6C6C6"}, IconPath{k_plus, "#919191"}};
constexpr IconPath k_zhinengshanxuanbeifen_paths[] = {IconPath{k_frame, "#919191"}, IconPath{k_star, "#C6C6C6"}, IconPath{k_sparkle, "#919191"}};
constexpr IconPath k_renlianchaoqingbeifen_paths[] = {IconPath{k_ring, "#919191"}, IconPath{k_head, "#C6C6C6"}, IconPath{k_hd, "#919191"}};
constexpr IconPath k_a_zhinengpaibanbeifen_2_paths[] = {IconPath{k_grid_a, "#919191"}, IconPath{k_grid_b, "#C6C6C6"}, IconPath{k_grid_c, "#919191"}, IconPath{k_grid_d, "#C6C6C6"}};
constexpr IconPath k_renlianfenpianbeifen_paths[] = {IconPath{k_grid_a, "#919191"}, IconPath{k_grid_b, "#C6C6C6"}, IconPath{k_grid_c, "#919191"}, IconPath{k_grid_d, "#C6C6C6"}, IconPath{k_head, "#919191"}};
constexpr IconPath k_a_renxiangcuxiubeifen_2_paths[] = {IconPath{k_head, "#919191"}, IconPath{k_body, "#C6C6C6"}, IconPath{k_brush, "#919191"}, IconPath{k_sparkle, "#C6C6C6"}};
constexpr IconPath k_tianjiachajian_paths[] = {IconPath{k_frame, "#FFFFFF"}, IconPath{k_plus, "#FFFFFF"}};
constexpr IconPath k_renlianchaoqing_2_paths[] = {IconPath{k_ring, "#008B2D"}, IconPath{k_head, "#00E64B"}, IconPath{k_hd, "#008B2D"}};
constexpr IconPath k_renlianchaoqing_paths[] = {IconPath{k_ring, "#979797"}, IconPath{k_head, "#616161"}, IconPath{k_hd, "#979797"}};
constexpr IconPath k_xuantupian_paths[] = {IconPath{k_frame, "#FFFFFF"}, IconPath{k_mountain, "#FFFFFF"}, IconPath{k_sun, "#FFFFFF"}};
constexpr IconPath k_a_zhinengshanxuan_2_paths[] = {IconPath{k_frame, "#008B2D"}, IconPath{k_star, "#00E64B"}, IconPath{k_sparkle, "#008B2D"}};
constexpr IconPath k_a_renxiangcuxiu_2_paths[] = {IconPath{k_head, "#008B2D"}, IconPath{k_body, "#00E64B"}, IconPath{k_brush, "#008B2D"}, IconPath{k_sparkle, "#00E64B"}};
constexpr IconPath k_a_zhinengpaiban_2_paths[] = {IconPath{k_grid_a, "#008B2D"}, IconPath{k_grid_b, "#00E64B"}, IconPath{k_grid_c, "#008B2D"}, IconPath{k_grid_d, "#00E64B"}};
constexpr IconPath k_tuxiangchaofen_paths[] = {IconPath{k_frame, "#616161"}, IconPath{k_scan_a, "#8E8E8E"}, IconPath{k_scan_b, "#616161"}, IconPath{k_scan_c, "#8E8E8E"}, IconPath{k_scan_d, "#616161"}, IconPath{k_mountain, "#8E8E8E"}, IconPath{k_sun, "#616161"}, IconPath{k_sparkle, "#8E8E8E"}, IconPath{k_plus, "#616161"}};
// The head is last because it overlaps both upper squares and the gap between them, from x 368 to
// 656.
constexpr IconPath k_renlianfenpian_paths[] = {IconPath{k_grid_a, "#8E8E8E"}, IconPath{k_grid_b, "#616161"}, IconPath{k_grid_c, "#8E8E8E"}, IconPath{k_grid_d, "#616161"}, IconPath{k_head, "#8E8E8E"}};
constexpr IconPath k_zhinengpaiban_paths[] = {IconPath{k_grid_a, "#8E8E8E"}, IconPath{k_grid_b, "#888888"}, IconPath{k_grid_c, "#8E8E8E"}, IconPath{k_grid_d, "#888888"}};
constexpr IconPath k_xuanwenjianjia_paths[] = {IconPath{k_folder, "#FFFFFF"}};
constexpr IconPath k_tuichu_paths[] = {IconPath{k_door, "#FFFFFF"}, IconPath{k_arrow_r, "#FFFFFF"}};
constexpr IconPath k_denglu_paths[] = {IconPath{k_door, "#FFFFFF"}, IconPath{k_arrow_l, "#FFFFFF"}};
constexpr IconPath k_renxiangcuxiu_paths[] = {IconPath{k_head, "#888888"}, IconPath{k_body, "#616161"}, IconPath{k_brush, "#888888"}, IconPath{k_sparkle, "#616161"}};
constexpr IconPath k_a_tuxiangchaofen_2_paths[] = {IconPath{k_frame, "#008B2D"}, IconPath{k_scan_a, "#00E64B"}, IconPath{k_scan_b, "#008B2D"}, IconPath{k_scan_c, "#00E64B"}, IconPath{k_scan_d, "#008B2D"}, IconPath{k_mountain, "#00E64B"}, IconPath{k_sun, "#008B2D"}, IconPath{k_sparkle, "#00E64B"}, IconPath{k_plus, "#008B2D"}};
constexpr IconPath k_a_renlianfenpian_2_paths[] = {IconPath{k_grid_a, "#008B2D"}, IconPath{k_grid_b, "#00E64B"}, IconPath{k_grid_c, "#008B2D"}, IconPath{k_grid_d, "#00E64B"}, IconPath{k_head, "#008B2D"}};
constexpr IconPath k_zhinengshanxuan_paths[] = {IconPath{k_frame, "#979797"}, IconPath{k_star, "#616161"}, IconPath{k_sparkle, "#979797"}};

// Indexed by the numeric value of IconNames, so the rows must follow the enum's declaration order;
// one row out of place gives every icon after it the wrong drawing. A surplus row does not
// compile, but a missing one does: the tail is then zero-filled, with width 0 and no paths. The
// first number is the view box width, 1024 except at index 13 (1387) and index 33 (1792), whose
// paths reach beyond x 1024.
constexpr std::array<IconDocument, kIconCount> kDocuments{{
    {1024, k_chushimaoxian_paths},
    {1024, k_zhongzi_paths},
    {1024, k_bangzhuzhongxin_paths},
    {1024, k_mohu_paths},
    {1024, k_xiangpica_paths},
    {1024, k_chuangketie_02_paths},
    {1024, k_chuangketie_paths},
    {1024, k_tuzhangshenpi_paths},
    {1024, k_renlianguanli_paths},
    {1024, k_hezhaohuanlian_paths},
    {1024, k_heyingmingdan_paths},
    {1024, k_heyingmingdan_2_paths},
    {1024, k_hezhaohuanlian_2_paths},
    {1387, k_yasuo_tool_paths},
    {1024, k_shuiyin_1_paths},
    {1024, k_pintu_paths},
    {1024, k_renxiangkoutu_2_paths},
    {1024, k_renxiangkoutu_paths},
    {1024, k_kuaisuxuanpian_2_paths},
    {1024, k_chuanbangxiufu_paths},
    {1024, k_kuaisuxuanpian_paths},
    {1024, k_chuanbangxiufu_2_paths},
    {1024, k_zuoyoufanzhuan_huaban_1_paths},
    {1024, k_chuizhifanzhuan_huaban_1_paths},
    {1024, k_flag_checked_paths},
    {1024, k_flag_empty_paths},
    {1024, k_flag_cancel_paths},
    {1024, k_icon_question_paths},
    {1024, k_sousuobianxiao_paths},
    {1024, k_sousuofangda_paths},
    {1024, k_bianjisekuai_paths},
    {1024, k_portrait_retouch_paths},
    {1024, k_color_retouch_paths},
    {1792, k_beta_paths},
    {1024, k_qiehuanyuantu_paths},
    {1024, k_a_tuxiangchaofenbeifen_2_paths},
    {1024, k_zhinengshanxuanbeifen_paths},
    {1024, k_renlianchaoqingbeifen_paths},
    {1024, k_a_zhinengpaibanbeifen_2_paths},
    {1024, k_renlianfenpianbeifen_paths},
    {1024, k_a_renxiangcuxiubeifen_2_paths},
    {1024, k_tianjiachajian_paths},
    {1024, k_renlianchaoqing_2_paths},
    {1024, k_renlianchaoqing_paths},
    {1024, k_xuantupian_paths},
    {1024, k_a_zhinengshanxuan_2_paths},
    {1024, k_a_renxiangcuxiu_2_paths},
    {1024, k_a_zhinengpaiban_2_paths},
    {1024, k_tuxiangchaofen_paths},
    {1024, k_renlianfenpian_paths},
    {1024, k_zhinengpaiban_paths},
    {1024, k_xuanwenjianjia_paths},
    {1024, k_tuichu_paths},
    {1024, k_denglu_paths},
    {1024, k_renxiangcuxiu_paths},
    {1024, k_a_tuxiangchaofen_2_paths},
    {1024, k_a_renlianfenpian_2_paths},
    {1024, k_zhinengshanxuan_paths},
}};
}  // namespace

// There is no range check, so the argument must be one of the declared values. The reference
// points into static data and stays valid for the whole run.
const IconDocument& iconDocument(IconNames name) { return kDocuments[static_cast<size_t>(name)]; }
