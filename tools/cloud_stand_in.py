#!/usr/bin/python3
"""A local stand-in of the cloud service for first runs and tests.

Answers every request the app sends with the service's envelope {"code", "message", "data"}: sign-in by
SMS code (main account) and by staff code, the account, system configuration, version, advert, help
documents, the IPv6 reachability ping, short links, ID-photo specifications, telemetry configuration and
batch upload, and invite codes. Everything lives in memory and is lost when the process ends.

Development codes (no SMS is sent): main accounts sign in with 123456, staff members with 654321. Staff
member 13900000001 works for one account, 13900000003 for three; any other staff number has none.

Prints "cloud stand-in listening on http://HOST:PORT" as its first line. With --test-control, tests can
script the next answers of a path (HTTP status, dropped or unanswered connection, raw body) and read the
requests received, through /__control/.
"""

import argparse
import datetime
import io
import json
import re
import secrets
import socket
import struct
import sys
import threading
import time
import urllib.parse
import zlib
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

from PIL import Image, ImageDraw, ImageFont

MAIN_CODE = "123456"
STAFF_CODE = "654321"
STAFF_ACCOUNTS = {"13900000001": ["13800000001"], "13900000003": ["13800000001", "13800000002", "13800000003"]}
MAINLAND_NUMBER = re.compile(r"^1[3-9]\d{9}$")
PREFIXES = [("86", "中国大陆"), ("852", "中国香港"), ("853", "中国澳门"), ("886", "中国台湾"), ("1", "美国/加拿大")]
HELP_DOCS = [
    ("0001", "快速入门"), ("0002", "人脸归类"), ("0003", "最佳合影"), ("0004", "人像精修"), ("0005", "智能选片"),
    ("0006", "证件照"), ("0007", "批量处理"), ("0008", "帮助中心"), ("0009", "常见问题"), ("0010", "隐私说明"),
]
ID_PHOTO_SPECS = [
    {"id": "1", "name": "一寸", "category": "standard", "widthPx": 295, "heightPx": 413, "widthMm": 25, "heightMm": 35, "dpi": 300, "custom": False},
    {"id": "2", "name": "二寸", "category": "standard", "widthPx": 413, "heightPx": 579, "widthMm": 35, "heightMm": 49, "dpi": 300, "custom": False},
    {"id": "3", "name": "驾驶证", "category": "license", "widthPx": 260, "heightPx": 378, "widthMm": 22, "heightMm": 32, "dpi": 300, "custom": False},
    {"id": "4", "name": "护照", "category": "document", "widthPx": 390, "heightPx": 567, "widthMm": 33, "heightMm": 48, "dpi": 300, "custom": False},
    {"id": "5", "name": "英语等级考试", "category": "exam", "widthPx": 240, "heightPx": 320, "widthMm": None, "heightMm": None, "dpi": 300, "custom": False},
    {"id": "6", "name": "签证（美国）", "category": "visa", "widthPx": 600, "heightPx": 600, "widthMm": 50.8, "heightMm": 50.8, "dpi": 300, "custom": False},
    {"id": "7", "name": "自定义尺寸", "category": None, "widthPx": None, "heightPx": None, "widthMm": None, "heightMm": None, "dpi": None, "custom": True},
]
INVITE_DAILY_LIMIT = 3
INVITE_UNUSED_LIMIT = 3


def now_ms():
    return int(time.time() * 1000)


def solid_png(width, height, rgb):
    """A one-colour PNG, so the stand-in needs no image files."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    row = b"\x00" + bytes(rgb) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b"")


# The advert's title, which its picture also shows: the title bar shows the picture alone.
ADVERT_TITLE = "本地演示"
# Of fonts-noto-cjk, for the Chinese words on the advert's picture.
CJK_FONT = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"


def labelled_png(width, height, rgb, label):
    """A one-colour PNG with the label in white across its middle."""
    image = Image.new("RGB", (width, height), rgb)
    font = ImageFont.truetype(CJK_FONT, height // 2)
    ImageDraw.Draw(image).text((width / 2, height / 2), label, fill=(255, 255, 255), font=font, anchor="mm")
    encoded = io.BytesIO()
    image.save(encoded, "PNG")
    return encoded.getvalue()


STATIC_FILES = {
    "/static/avatar.png": ("image/png", solid_png(64, 64, (90, 140, 220))),
    "/static/level_tag.png": ("image/png", solid_png(48, 16, (230, 180, 60))),
    "/static/advert.png": ("image/png", labelled_png(240, 60, (60, 160, 120), ADVERT_TITLE)),
}


class CloudState:
    """Accounts, sessions, short links, invite codes and received telemetry; one lock guards all of it."""

    def __init__(self, base_url, model_host, ai_image_host=""):
        self.lock = threading.Lock()
        self.base_url = base_url
        self.model_host = model_host
        self.ai_image_host = ai_image_host
        self.accounts = {}  # (prefix, number) -> account
        self.staff = {}  # (prefix, number) -> staff member
        self.sessions = {}  # token -> (account id, staff id or None)
        self.short_links = {}
        self.invites = {}  # account id -> list of invite codes
        self.telemetry = []
        self.next_id = 10001

    def _new_id(self):
        self.next_id += 1
        return self.next_id

    def account_for(self, prefix, number):
        key = (prefix, number)
        if key not in self.accounts:
            account_id = self._new_id()
            created = now_ms()
            self.accounts[key] = {
                "id": account_id, "mobileNum": number, "mobileNumPrefix": prefix,
                "avatar": self.base_url + "/static/avatar.png", "nickname": "摄影师" + number[-4:], "gender": 0, "type": 1,
                "province": "", "city": "", "intro": "", "showContactNum": 1, "showWxQrCode": 1,
                "infoCover": "", "platform": "local", "storage": 10737418240, "storageUsed": 0,
                "lastUpdateTime": created, "createTime": created,
                "wallet": {"photogId": account_id, "rate": 0, "income": 0, "withdraw": 0, "balance": 0, "balanceFroze": 0},
                "level": {"id": 1, "type": 1, "title": "本地体验版", "tag": self.base_url + "/static/level_tag.png", "storage": 10737418240,
                          "rate": 0, "orderNum": 1, "isDefault": 1, "isSeed": 0, "isRecommend": 0, "priceList": []},
                "levelEndTime": None, "staff": None, "isAiSeed": 0,
            }
        return self.accounts[key]

    def account_by_id(self, account_id):
        return next((a for a in self.accounts.values() if a["id"] == account_id), None)

    def staff_for(self, prefix, number, account_id):
        key = (prefix, number, account_id)
        if key not in self.staff:
            created = now_ms()
            self.staff[key] = {"id": self._new_id(), "gid": account_id, "mobileNum": number, "mobileNumPrefix": prefix,
                               "avatar": self.base_url + "/static/avatar.png", "nickname": "员工" + number[-4:], "roles": "",
                               "lastUpdateTime": created, "createTime": created}
        return self.staff[key]

    def open_session(self, account, staff):
        token = secrets.token_hex(16)
        self.sessions[token] = (account["id"], staff["id"] if staff else None)
        signed_in = dict(account, sessionToken=token, staff=staff)
        return signed_in

    def signed_in_account(self, token):
        session = self.sessions.get(token or "")
        if not session:
            return None
        account = self.account_by_id(session[0])
        staff = next((s for s in self.staff.values() if s["id"] == session[1]), None)
        return dict(account, sessionToken=token, staff=staff)


class TestControl:
    """Scripted answers per path and the log of received requests, for tests."""

    def __init__(self):
        self.lock = threading.Lock()
        self.scripts = {}
        self.requests = []
        self.release_hung = threading.Event()

    def next_answer(self, path):
        with self.lock:
            queue = self.scripts.get(path)
            return queue.pop(0) if queue else None

    def reset(self):
        with self.lock:
            self.scripts.clear()
            self.requests.clear()
        self.release_hung.set()
        self.release_hung = threading.Event()


def envelope(data=None, code="0000", message="成功"):
    return {"code": code, "message": message, "data": data}


def failure(code, message):
    return {"code": code, "message": message}


class Handler(BaseHTTPRequestHandler):
    server_version = "CloudStandIn/1"
    protocol_version = "HTTP/1.1"

    # ----- plumbing -----

    def log_message(self, format, *args):
        if self.server.verbose:
            sys.stderr.write("cloud stand-in: " + (format % args) + "\n")

    def do_GET(self):
        self._dispatch("GET")

    def do_POST(self):
        self._dispatch("POST")

    def _dispatch(self, method):
        url = urllib.parse.urlsplit(self.path)
        self.route = url.path
        self.query = dict(urllib.parse.parse_qsl(url.query, keep_blank_values=True))
        length = int(self.headers.get("Content-Length") or 0)
        self.body = self.rfile.read(length) if length else b""
        control = self.server.control
        if control and self.route.startswith("/__control/"):
            return self._control(method)
        if control:
            with control.lock:
                control.requests.append({
                    "method": method, "path": self.route, "query": self.query,
                    "headers": {k.lower(): v for k, v in self.headers.items()},
                    "contentType": self.headers.get("Content-Type", ""), "body": self.body.decode("utf-8", "replace"),
                })
            scripted = control.next_answer(self.route)
            if scripted is not None:
                return self._scripted(scripted)
        if method == "GET" and self.route in STATIC_FILES:
            return self._send_bytes(200, *STATIC_FILES[self.route])
        handler = ROUTES.get((method, self.route))
        if handler is None and method == "GET" and self.route.startswith("/s/"):
            return self._follow_short_link(self.route[3:])
        if handler is None and method == "GET" and self.route.startswith("/help/"):
            return self._help_page(self.route[len("/help/"):])
        if handler is None:
            return self._send_json(404, failure("404", "接口不存在"))
        try:
            answer = handler(self)
        except Refused as refusal:
            answer = failure(refusal.code, refusal.message)
        self._send_json(200, answer)

    def _send_bytes(self, status, content_type, body):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def _send_json(self, status, value):
        self._send_bytes(status, "application/json; charset=utf-8", json.dumps(value, ensure_ascii=False).encode("utf-8"))

    def form(self):
        if not self.headers.get("Content-Type", "").startswith("application/x-www-form-urlencoded"):
            raise BadRequest("请求格式错误：应为表单")
        return dict(urllib.parse.parse_qsl(self.body.decode("utf-8"), keep_blank_values=True))

    def json_body(self):
        if not self.headers.get("Content-Type", "").startswith("application/json"):
            raise BadRequest("请求格式错误：应为 JSON")
        try:
            value = json.loads(self.body.decode("utf-8"))
        except ValueError:
            raise BadRequest("请求格式错误：JSON 无法解析")
        if not isinstance(value, dict):
            raise BadRequest("请求格式错误：应为 JSON 对象")
        return value

    def signed_in(self):
        """The account of the request's session token; "0001" without one."""
        with self.server.state.lock:
            account = self.server.state.signed_in_account(self.headers.get("sessiontoken"))
        if account is None:
            raise Refused("0001", "登录已失效\n请重新登录")
        return account

    def base_url(self):
        host = self.headers.get("Host") or "%s:%d" % self.server.server_address[:2]
        return "http://" + host

    # ----- test control -----

    def _control(self, method):
        control = self.server.control
        if method == "POST" and self.route == "/__control/script":
            script = json.loads(self.body.decode("utf-8"))
            with control.lock:
                control.scripts.setdefault(script["path"], []).extend(script["answers"])
            return self._send_json(200, {"ok": True})
        if method == "POST" and self.route == "/__control/reset":
            control.reset()
            return self._send_json(200, {"ok": True})
        if method == "GET" and self.route == "/__control/requests":
            with control.lock:
                return self._send_json(200, list(control.requests))
        if method == "GET" and self.route == "/__control/telemetry":
            with self.server.state.lock:
                return self._send_json(200, list(self.server.state.telemetry))
        self._send_json(404, {"ok": False})

    def _scripted(self, answer):
        if answer.get("drop"):
            # Closes the connection without a status line.
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if answer.get("hang"):
            self.server.control.release_hung.wait()
            self.close_connection = True
            return
        status = answer.get("status", 200)
        if status in (204, 304):
            # These statuses carry no body; one would corrupt the next answer on the connection.
            self.send_response(status)
            self.end_headers()
            return
        if "raw" in answer:
            return self._send_bytes(status, "text/plain; charset=utf-8", answer["raw"].encode("utf-8"))
        self._send_json(status, answer.get("json", envelope()))

    # ----- pages that are no API -----

    def _follow_short_link(self, short_id):
        with self.server.state.lock:
            target = self.server.state.short_links.get(short_id)
        if target is None:
            return self._send_json(404, failure("404", "短链接不存在"))
        self.send_response(302)
        self.send_header("Location", target)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def _help_page(self, doc_id):
        name = dict(HELP_DOCS).get(doc_id)
        if name is None:
            return self._send_json(404, failure("404", "文档不存在"))
        page = "<!doctype html><meta charset=utf-8><title>%s</title><h1>%s</h1><p>本地演示文档 %s。</p>" % (name, name, doc_id)
        self._send_bytes(200, "text/html; charset=utf-8", page.encode("utf-8"))


class Refused(Exception):
    """A request the service answers with a failure envelope."""

    def __init__(self, code, message):
        super().__init__(message)
        self.code = code
        self.message = message


class BadRequest(Refused):
    def __init__(self, message):
        super().__init__("1000", message)


# ----- sign-in -----

def mobile_number(form):
    number = form.get("mobileNum", "")
    prefix = form.get("mobileNumPrefix") or "86"
    if not number:
        raise BadRequest("请填写手机号码")
    if prefix == "86" and not MAINLAND_NUMBER.match(number):
        raise BadRequest("无效的手机号码")
    return prefix, number


def prefix_list(handler):
    return envelope([{"prefix": p, "name": n} for p, n in PREFIXES])


def send_code(handler):
    mobile_number(handler.form())
    return envelope(None, message="验证码已发送（本地服务：" + MAIN_CODE + "）")


def send_staff_code(handler):
    prefix, number = mobile_number(handler.form())
    if number not in STAFF_ACCOUNTS:
        return failure("1003", "该手机号不是子账号")
    return envelope(None, message="验证码已发送（本地服务：" + STAFF_CODE + "）")


def coded_form(handler, development_code):
    """The form, calling code and number of a sign-in request that carries the right code."""
    form = handler.form()
    prefix, number = mobile_number(form)
    if form.get("code") != development_code:
        raise Refused("1002", "验证码错误")
    return form, prefix, number


def login_by_code(handler):
    form, prefix, number = coded_form(handler, MAIN_CODE)
    state = handler.server.state
    with state.lock:
        return envelope(state.open_session(state.account_for(prefix, number), None))


def staff_accounts(handler):
    form, prefix, number = coded_form(handler, STAFF_CODE)
    state = handler.server.state
    with state.lock:
        accounts = [state.account_for("86", owner) for owner in STAFF_ACCOUNTS.get(number, [])]
    return envelope([{"id": a["id"], "avatar": a["avatar"], "nickname": a["nickname"], "mobileNum": a["mobileNum"]}
                     for a in accounts])


def login_staff_by_code(handler):
    form, prefix, number = coded_form(handler, STAFF_CODE)
    try:
        account_id = int(form.get("gid", ""))
    except ValueError:
        raise BadRequest("缺少账号")
    state = handler.server.state
    with state.lock:
        owners = {state.account_for("86", owner)["id"] for owner in STAFF_ACCOUNTS.get(number, [])}
        if account_id not in owners:
            return failure("1004", "账号不存在")
        account = state.account_by_id(account_id)
        return envelope(state.open_session(account, state.staff_for(prefix, number, account_id)))


def photog_info(handler):
    account = handler.signed_in()
    return envelope(account)


# ----- information -----

def build_number(handler):
    text = handler.headers.get("version", "")
    return int(text) if text.isdigit() else 1


def last_version(handler):
    # The app's own build, so no update is offered.
    number = build_number(handler)
    return envelope({"id": number, "platform": handler.headers.get("platform", ""), "version": number,
                     "versionName": "本地构建 %d" % number, "desc": "本地服务：当前即最新版本", "downUrl": "",
                     "videoUrl": None, "reviewStatus": 1, "activeStatus": 1, "createTime": now_ms()})


def version_detail(handler):
    try:
        version_id = int(handler.query.get("versionId", ""))
    except ValueError:
        raise BadRequest("缺少版本号")
    return envelope([{"id": 1, "versionId": version_id, "title": "本地构建", "content": "由本地服务提供的版本说明。",
                      "imageUrl": None}])


def latest_advert(handler):
    return envelope({"title": ADVERT_TITLE, "imageUrl": handler.base_url() + "/static/advert.png", "jumpUrl": "",
                     "createTime": now_ms()})


def helper_docs(handler):
    base = handler.base_url()
    return envelope([{"id": doc_id, "name": name, "url": base + "/help/" + doc_id} for doc_id, name in HELP_DOCS])


def system_config(handler):
    entries = [("invite_enable", "1"), ("ipv6_enable", "1" if handler.server.ipv6_enable else "0")]
    model_host = handler.server.state.model_host
    if model_host:
        entries.insert(0, ("dn_host", model_host))
    ai_image_host = handler.server.state.ai_image_host
    if ai_image_host:
        # AI repaint on, both presets served by the local image stand-in (tools/ai_image_stand_in.py).
        vendor = [{"vendor": "本地图像服务", "baseUrl": ai_image_host + "/v1", "isOfficial": 1}]
        entries.append(("ai_inpait_enable", "1"))
        entries.append(("ai_inpait_vendors", json.dumps({"image2": vendor, "nanoBanana": vendor}, ensure_ascii=False)))
    return envelope([{"configKey": key, "configValue": value} for key, value in entries])


def ipv6_ping(handler):
    address = handler.query.get("ipv6", "")
    try:
        port = int(handler.query.get("port", ""))
    except ValueError:
        raise BadRequest("缺少端口")
    # The app's servers of a test listen on a port of their own, not on the public one the app asks about.
    if handler.server.ping_port:
        port = handler.server.ping_port
    started = time.monotonic()
    try:
        with socket.create_connection((address, port), timeout=3):
            pass
    except (OSError, ValueError) as problem:
        return envelope({"reachable": False, "latencyMs": None, "error": str(problem)})
    return envelope({"reachable": True, "latencyMs": round((time.monotonic() - started) * 1000), "error": None})


def create_short_link(handler):
    url = handler.json_body().get("url")
    if not isinstance(url, str) or not url:
        raise BadRequest("缺少链接")
    state = handler.server.state
    with state.lock:
        short_id = next((k for k, v in state.short_links.items() if v == url), None)
        if short_id is None:
            short_id = secrets.token_urlsafe(6)
            state.short_links[short_id] = url
    return envelope({"shortId": short_id})


def id_photo_specs(handler):
    return envelope(ID_PHOTO_SPECS)


# ----- telemetry -----

def logs_config(handler):
    return envelope({"sampling_rules": {}, "flush_interval_sec": 30, "batch_size": 100})


def logs_batch(handler):
    events = handler.json_body().get("events")
    if not isinstance(events, list) or not all(isinstance(e, dict) and e.get("event_id") for e in events):
        raise BadRequest("events 格式错误")
    state = handler.server.state
    with state.lock:
        state.telemetry.extend(events)
    return envelope(None)


# ----- invite codes -----

def invite_list(handler):
    account = handler.signed_in()
    state = handler.server.state
    with state.lock:
        return envelope(list(state.invites.get(account["id"], [])))


def invite_generate(handler):
    account = handler.signed_in()
    state = handler.server.state
    today = datetime.date.today()
    with state.lock:
        codes = state.invites.setdefault(account["id"], [])
        made_today = [c for c in codes if datetime.date.fromtimestamp(c["createTime"] / 1000) == today]
        if len(made_today) >= INVITE_DAILY_LIMIT:
            return failure("1005", "今日新建邀请码已达上限")
        if sum(1 for c in codes if c["status"] == 0) >= INVITE_UNUSED_LIMIT:
            return failure("1006", "未使用的邀请码已达上限")
        codes.append({"code": secrets.token_hex(4).upper(), "status": 0, "useTime": None, "createTime": now_ms()})
    return envelope(None, message="已生成")


# ----- jigsaw SVG templates (our own designs) -----

def _svg(view_box, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" viewBox="%s">%s</svg>' % (view_box, body)).encode("utf-8")


JIGSAW_SVGS = {
    # Two clip-path slots over a soft background, one clipping a decorated rectangle.
    "clip_pair.svg": _svg("0 0 1200 800",
        '<defs><clipPath id="slot-0"><rect x="60" y="60" width="520" height="680"/></clipPath>'
        '<clipPath id="slot-1"><circle cx="900" cy="400" r="260"/></clipPath></defs>'
        '<rect width="1200" height="800" fill="#f3ece4"/>'
        '<rect clip-path="url(#slot-0)" x="60" y="60" width="520" height="680" fill="#c9c2ba"/>'
        '<rect clip-path="url(#slot-1)" x="640" y="140" width="520" height="520" fill="#c9c2ba"/>'),
    # One slot of every shape kind, two of them inside nested groups with transforms.
    "shapes.svg": _svg("0 0 1200 1200",
        '<rect width="1200" height="1200" fill="#20242a"/>'
        '<path id="slot-0" d="M40 40 H560 V560 H40 Z" fill="#555"/>'
        '<rect id="slot-1" x="640" y="40" width="520" height="520" fill="#555"/>'
        '<circle id="slot-2" cx="300" cy="880" r="260" fill="#555"/>'
        '<g transform="translate(600 600)"><g transform="scale(0.5)">'
        '<ellipse id="slot-3" cx="600" cy="560" rx="500" ry="400" fill="#555"/></g></g>'
        '<polygon id="slot-4" points="600,620 760,900 440,900" fill="#777"/>'
        '<g transform="rotate(10 1000 1100)"><polyline id="slot-5" points="880,1000 1120,1000 1120,1160 880,1160" '
        'fill="#777"/></g>'),
}

STATIC_FILES.update({"/static/jigsaw/" + name: ("image/svg+xml", body) for name, body in JIGSAW_SVGS.items()})


def jigsaw_svg_templates(handler):
    base = handler.base_url()
    return envelope([
        {"id": 1, "title": "双窗 ,", "url": base + "/static/jigsaw/clip_pair.svg", "photoCount": 2, "orderNum": 1},
        {"id": 2, "title": "六形", "url": None, "link": base + "/static/jigsaw/shapes.svg", "photo_count": "6",
         "order_num": 1},
        # Ill-typed members take their defaults: it lands under 0 photos.
        {"id": "x", "title": 7, "url": base + "/static/jigsaw/clip_pair.svg", "photoCount": 4.5, "orderNum": True},
        # An address that cannot be fetched: the template stays in its loading state.
        {"id": 4, "title": "失联", "url": base + "/static/jigsaw/missing.svg", "photoCount": 2, "orderNum": 2},
    ])


ROUTES = {
    ("GET", "/jigsaw/svg/template/list"): jigsaw_svg_templates,
    ("GET", "/login/prefix/list"): prefix_list,
    ("POST", "/login/code/get"): send_code,
    ("POST", "/login/staff/code/get"): send_staff_code,
    ("POST", "/login/code/v2"): login_by_code,
    ("POST", "/login/list"): staff_accounts,
    ("POST", "/login/staff/code"): login_staff_by_code,
    ("GET", "/photog/info"): photog_info,
    ("GET", "/version/last"): last_version,
    ("GET", "/version/detail"): version_detail,
    ("GET", "/advertisement/latest"): latest_advert,
    ("GET", "/helper/docs"): helper_docs,
    ("GET", "/system/config/list"): system_config,
    ("GET", "/network/ipv6/ping"): ipv6_ping,
    ("POST", "/s/"): create_short_link,
    ("GET", "/id/photo/spec/list"): id_photo_specs,
    ("GET", "/logs/config"): logs_config,
    ("POST", "/logs/batch"): logs_batch,
    ("GET", "/invite/code/list"): invite_list,
    ("POST", "/invite/code"): invite_generate,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default="127.0.0.1", help="address to listen on (loopback by default)")
    parser.add_argument("--port", type=int, default=0, help="port to listen on; 0 picks a free one")
    parser.add_argument("--model-host", default="", help="base URL of the model host, sent as \"dn_host\"")
    parser.add_argument("--ai-image-host", default="",
                        help="origin of the AI image stand-in; turns AI repaint on with it as the vendor of both presets")
    parser.add_argument("--test-control", action="store_true", help="enable /__control/ for tests")
    parser.add_argument("--ipv6-enable", action="store_true",
                        help="allow direct IPv6 connections (\"ipv6_enable\" \"1\") in the system configuration")
    parser.add_argument("--ping-port", type=int, default=0,
                        help="port the IPv6 reachability ping connects to in place of the one it is asked about")
    parser.add_argument("--verbose", action="store_true", help="log every request to stderr")
    args = parser.parse_args()

    server = ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    host, port = server.server_address[:2]
    base_url = "http://%s:%d" % (host, port)
    server.state = CloudState(base_url, args.model_host.rstrip("/"), args.ai_image_host.rstrip("/"))
    server.control = TestControl() if args.test_control else None
    server.verbose = args.verbose
    server.ipv6_enable = args.ipv6_enable
    server.ping_port = args.ping_port
    print("cloud stand-in listening on " + base_url, flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
