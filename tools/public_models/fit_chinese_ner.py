"""A measured Chinese person-name tagger in place of a learned one, which no registry here ships: the name
contract's int64 "input_ids", "attention_mask" and "token_type_ids" [1, n] in, label scores [1, n, 9] out
(0 outside, 1 the first character of a person's name, 2 the name's other characters), with a tokenizer
of our own, one token per character, that set-up writes beside the model as tokenizer.json.

A name is a surname (the app's list of common surnames, compound ones too) followed by one or two given-name
characters. Per token the graph looks up what its character is and which two-character words start at it:
  - stop characters end a name and never belong to one: punctuation, Latin letters and digits, the special
    tokens, function words and verbs that follow names (说, 和, 是, 的 ...), one-character department words;
  - title words (老师, 先生, 女士, 同学, 校长, 主讲 ...) end a name and keep it;
  - organisation words (公司, 学校, 大学, 中学, 集团 ...) end a name and turn it into the name of a place:
    "黄冈中学" names no one;
  - common words that begin with a surname's character (高兴, 安全, 方法 ...) are no name at all.
The second character of a word is no surname (长 in 校长 begins no 长孙). The given name is two characters when
the two after the surname are free of those and no other name begins on the second, otherwise one; a
character outside GB 2312 and the lists is [UNK] and ends a name. What it
does not do: it finds no name without a known surname, cannot tell a three-character name from a two-character
name followed by another word it does not know (张伟来 for 张伟 before an unlisted verb), and reads foreign
names and Latin letters as no name."""

import json
import os

import numpy as np
from onnx import TensorProto, helper

from bert_tokenizer_json import bert_tokenizer_json
from graph_parts import Graph

LABELS = 9
SPECIAL = ["[PAD]", "[UNK]", "[CLS]", "[SEP]", "[MASK]"]
SURNAMES_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "app", "assets", "txt",
                             "chinese_surnames.txt")
# Characters of the surname list that running text uses far more often as ordinary words.
NOT_SURNAMES = set("时应全成区商师车路关单解查司官农都能和从可于")
# Characters that neither begin nor continue a name.
STOP = set("的了是在和与及或说来去到给为被把对从也都就又很最请谢将已等由让叫跟我你他她它们这那有没不要能可吗呢吧啊"
           "年月日时分号个位等届期次名第部局厂店馆社站处科组队班委办市省县区镇乡村路街楼层室"
           "及其之以而且并但若如因所于")
TITLES = ["老师", "先生", "女士", "同学", "校长", "经理", "主任", "教授", "医生", "总监", "书记", "院长", "局长",
          "处长", "科长", "部长", "董事", "总裁", "博士", "律师", "师傅", "阿姨", "叔叔", "小姐", "同志", "老板",
          "护士", "主管", "厂长", "村长", "市长", "县长", "班长", "队长", "组长", "社长", "所长", "秘书", "助理",
          "导演", "编辑", "记者", "教练", "选手", "警官", "工程", "会计", "主讲", "主持", "致辞", "发言", "代表",
          "感谢", "恭喜", "荣获", "获得", "获奖", "参加", "出席", "签名", "签字", "摄影", "设计", "讲师", "研究", "副总", "总经",
          "演讲", "讲话", "报告", "新郎", "新娘", "夫妇", "家庭", "一家", "全家", "宝宝", "小朋", "女儿", "儿子", "同事", "团队", "欢迎"]
ORGANISATIONS = ["公司", "学校", "大学", "中学", "小学", "学院", "集团", "银行", "医院", "酒店", "饭店", "商店",
                 "超市", "工厂", "中心", "协会", "学会", "基金", "研究", "幼儿", "高中", "初中", "书店", "影楼",
                 "影城", "广场", "大厦", "商场", "科技", "文化", "传媒", "实业", "控股", "股份", "有限", "国际",
                 "电子", "网络", "教育", "体育", "餐厅", "食品", "服饰", "汽车", "地产", "物业", "律所", "事务",
                 "分行", "支行", "街道", "社区", "委员", "政府", "法院", "小区", "花园", "公园", "景区", "剧院"]
# Common words beginning with a surname's character.
WORDS = ["高兴", "高级", "高速", "高度", "高考", "黄金", "黄色", "周末", "周年", "周围", "方法", "方面", "方向",
         "安全", "安排", "马上", "白色", "白天", "钱包", "江山", "石头", "林业", "王国", "张开", "李子", "陈列",
         "杨柳", "何时", "何处", "向前", "文化", "万一", "毛巾", "包括", "常常", "常见", "程序", "任务", "任何",
         "路上", "余下", "华人", "华夏", "中华", "龙舟", "龙年", "金牌", "金色", "金秋", "吴越", "孙子", "朱红",
         "胡同", "郭外", "罗马", "郑重", "梁上", "谢谢", "宋朝", "唐朝", "许多", "许可", "韩国", "曹操", "田野",
         "董事", "袁大", "潘多", "蒋介", "蔡伦", "杜绝", "叶子", "苏州", "吕梁", "丁香", "沈阳", "姚明", "卢浮",
         "姜汤", "钟表", "钟声", "陆地", "范围", "贾宝", "夏天", "夏季", "付款", "付出", "邹城", "孟子", "熊猫",
         "秦朝", "尹公", "段落", "雷锋", "雷电", "侯爵", "龙凤", "史上", "陶瓷", "黎明", "贺卡", "贺词", "顾客",
         "顾问", "毛泽", "龚滩", "万事", "万岁", "钱塘", "严格", "武汉", "武术", "戴上", "孔子", "汤圆", "温暖",
         "温馨", "康复", "施工", "牛奶", "葛洲", "齐心", "易经", "乔迁", "庞大", "章程", "鲁迅", "岳阳", "申请",
         "欧洲", "关于", "关心", "兰州", "柳树", "甘肃", "祝福", "祝贺", "包装", "宁波", "尚未", "符合", "舒适",
         "梅花", "童年", "童话", "毕业", "单位", "季节", "成功", "成长", "谷歌", "盛大", "盛会", "曲线", "蓝天",
         "蓝色", "游客", "游戏", "辛苦", "管理", "蒙古", "华为", "华南", "华北", "解放", "时代", "时光", "司机",
         "古代", "古城", "吉祥", "吉林", "简单", "车站", "连续", "麦田", "宫殿", "党员", "费用", "冷静", "席位",
         "卫生", "米饭", "宗教", "全国", "全体", "应该", "边境", "师生", "商业", "沙滩", "荣誉", "桑拿", "郎中",
         "封面", "谈话", "惠州", "楚国", "燕子", "楼下", "闻名", "区域", "朴素", "盖章", "禹州", "鹿角", "薄荷",
         "雍正", "羊肉", "杭州", "鲜花", "茹素", "诸位", "慕名", "哈尔", "宾馆", "茅台", "江南", "江苏", "明天",
         "明星", "石家", "金融", "高新", "马来", "上海", "东方", "长城", "长江", "长沙", "南京", "北京", "黄山",
         "黄河", "青岛", "秦皇", "钟山", "梁园", "阳光", "平安", "和平", "向上", "方便", "安静", "文明",
         "高瞻", "白云", "石油", "万里", "金额", "江湖", "向往"]
PUNCTUATION = "，。！？、；：（）《》“”‘’·—…【】「」『』〈〉～％＃＠＆＊＋－＝／"


def surnames():
    with open(SURNAMES_FILE, encoding="utf-8") as f:
        entries = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    single = [s for s in entries if len(s) == 1 and s not in NOT_SURNAMES]
    return single, [s for s in entries if len(s) == 2]


def hanzi():
    """The 6763 characters of GB 2312, in its order."""
    chars = []
    for high in range(0xB0, 0xF8):
        for low in range(0xA1, 0xFF):
            try:
                chars.append(bytes([high, low]).decode("gb2312"))
            except UnicodeDecodeError:
                pass
    return chars


def vocabulary(compound):
    """Tokens in id order: the special tokens, printable ASCII (with "##" continuations of letters and digits,
    so any Latin word is read letter by letter), Chinese punctuation, GB 2312's characters, and the characters
    of the word lists that GB 2312 lacks."""
    ascii_tokens = [chr(c) for c in range(0x21, 0x7F) if not chr(c).isupper()]
    continuations = ["##" + c for c in ascii_tokens if c.isalnum()]
    tokens = SPECIAL + ascii_tokens + continuations + list(PUNCTUATION) + hanzi()
    extra = "".join(TITLES + ORGANISATIONS + WORDS + compound) + "".join(surnames()[0])
    seen = set(tokens)
    for char in extra:
        if char not in seen:
            tokens.append(char)
            seen.add(char)
    return tokens


# Per-character columns and word groups.
SURNAME, STOPPED = 0, 1
GROUPS = ("title", "organisation", "word", "compound")


def tables(tokens, single, compound):
    """The character table [V, 2], the class of each token [V] (its index among the word lists' characters,
    0 for others), and per class its place as first or second character of each word [C, K], with the
    word → group matrix [K, 4]."""
    ids = {t: i for i, t in enumerate(tokens)}
    chars = np.zeros((len(tokens), 2), np.float32)
    for s in single:
        chars[ids[s], SURNAME] = 1.0
    for t, i in ids.items():
        is_hanzi = len(t) == 1 and "\u4e00" <= t <= "\u9fff"
        if not is_hanzi or t in STOP:
            chars[i, STOPPED] = 1.0
    words = [(w, GROUPS.index(g)) for g, group in zip(GROUPS, (TITLES, ORGANISATIONS, WORDS, compound)) for w in group]
    members = sorted({c for w, _ in words for c in w})
    class_of = np.zeros(len(tokens), np.int64)
    for k, c in enumerate(members, start=1):
        class_of[ids[c]] = k
    first = np.zeros((len(members) + 1, len(words)), np.float32)
    second = np.zeros_like(first)
    groups = np.zeros((len(words), len(GROUPS)), np.float32)
    for k, (word, group) in enumerate(words):
        first[class_of[ids[word[0]]], k] = 1.0
        second[class_of[ids[word[1]]], k] = 1.0
        groups[k, group] = 1.0
    return chars, class_of, first, second, groups


class Sequence:
    """Per-token [1, n] signals and their shifts along the tokens."""

    def __init__(self, g):
        self.g = g

    def shifted(self, x, by, rank=2):
        """x[:, i + by] at i (by > 0: what comes after; by < 0: before), 0 beyond the ends."""
        g = self.g
        pads = [0] * (2 * rank)
        if by > 0:
            part = g.op("Slice", [x, g.const([by], np.int64), g.const([1 << 62], np.int64), g.const([1], np.int64)])
            pads[rank + 1] = by
        else:
            part = g.op("Slice", [x, g.const([0], np.int64), g.const([by], np.int64), g.const([1], np.int64)])
            pads[1] = -by
        return g.op("Pad", [part, g.const(pads, np.int64)])

    def column(self, x, index):
        return self.g.op("Squeeze", [self.g.op("Gather", [x, self.g.const([index], np.int64)], axis=2),
                                     self.g.const([2], np.int64)])

    def times(self, *xs):
        out = xs[0]
        for x in xs[1:]:
            out = self.g.op("Mul", [out, x])
        return out

    def no(self, x):
        return self.g.op("Sub", [self.g.const(1.0), x])


def name_labels(s, start, free, organisation, skip, next_name):
    """Begin and inside scores of names whose surname starts at `start` and takes `skip` tokens: the given
    name is the one or two free tokens after it, two only when no other name begins on the second (田亮 in
    田亮叶一茜), and no organisation word may follow it."""
    one = s.shifted(free, skip)
    two = s.times(one, s.shifted(free, skip + 1), s.no(s.shifted(next_name, skip + 1)))
    short = s.times(start, one, s.no(two), s.no(s.shifted(organisation, skip + 1)))
    long = s.times(start, two, s.no(s.shifted(organisation, skip + 2)))
    begin = s.g.op("Add", [short, long])
    inside = s.shifted(long, -(skip + 1))
    for k in range(1, skip + 1):
        inside = s.g.op("Add", [inside, s.shifted(begin, -k)])
    return begin, inside


def fit():
    single, compound = surnames()
    tokens = vocabulary(compound)
    chars, class_of, first, second, groups = tables(tokens, single, compound)
    g = Graph()
    s = Sequence(g)
    per_char = g.op("Gather", [g.const(chars), "input_ids"])  # [1, n, 2]
    classes = g.op("Gather", [g.const(class_of, np.int64), "input_ids"])  # [1, n]
    firsts = g.op("Gather", [g.const(first), classes])  # [1, n, K]
    seconds = g.op("Gather", [g.const(second), classes])
    following = s.shifted(seconds, 1, rank=3)
    starting = g.op("MatMul", [g.op("Mul", [firsts, following]), g.const(groups)])  # [1, n, 4] words starting at i
    title, organisation, word, two_char = (s.column(starting, i) for i in range(len(GROUPS)))
    surname, stop = s.column(per_char, SURNAME), s.column(per_char, STOPPED)
    free = s.no(g.op("Clip", [g.op("Add", [g.op("Add", [stop, title]), organisation]), g.const(0.0), g.const(1.0)]))
    # The second character of a word is no surname: 长 in 校长, the second 谢 in 谢谢.
    words = g.op("Clip", [g.op("Add", [g.op("Add", [title, organisation]), word]), g.const(0.0), g.const(1.0)])
    covered = s.shifted(words, -1)
    compound_start = s.times(two_char, s.no(covered))
    single_start = s.times(surname, s.no(words), s.no(covered), s.no(compound_start),
                           s.no(s.shifted(compound_start, -1)))
    next_name = s.times(single_start, s.shifted(free, 1))
    begin_1, inside_1 = name_labels(s, single_start, free, organisation, 1, next_name)
    begin_2, inside_2 = name_labels(s, compound_start, free, organisation, 2, next_name)
    mask = g.op("Cast", ["attention_mask"], to=TensorProto.FLOAT)
    inside = g.op("Mul", [g.op("Clip", [g.op("Add", [inside_1, inside_2]), g.const(0.0), g.const(1.0)]), mask])
    # A surname inside the name before it (the second 梅 of 韩梅梅) begins no name of its own.
    begin = g.op("Mul", [g.op("Mul", [g.op("Add", [begin_1, begin_2]), s.no(inside)]), mask])
    outside = g.op("Mul", [mask, g.const(0.0)])
    rest = g.op("Expand", [g.op("Unsqueeze", [outside, g.const([2], np.int64)]),
                           g.const([1, 1, LABELS - 3], np.int64)])
    scores = [g.op("Unsqueeze", [g.op("Add", [x, g.const(c)]), g.const([2], np.int64)])
              for x, c in ((outside, 0.5), (begin, 0.0), (inside, 0.0))]
    g.op("Concat", scores + [rest], "logits", axis=2)
    inputs = [helper.make_tensor_value_info(name, TensorProto.INT64, [1, "n"])
              for name in ("input_ids", "attention_mask", "token_type_ids")]
    outputs = [helper.make_tensor_value_info("logits", TensorProto.FLOAT, [1, "n", LABELS])]
    model = g.model("measured_chinese_ner", inputs, outputs,
                    "Surname, title and organisation tables over the characters, not a learned tagger")
    tokenizer = json.dumps(bert_tokenizer_json(tokens, SPECIAL), ensure_ascii=False, separators=(",", ":"))
    return model, {"tokenizer.json": tokenizer.encode("utf-8")}
