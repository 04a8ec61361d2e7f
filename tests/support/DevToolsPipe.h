// Python for tests that check a page in a real browser: starts headless Chromium driven
// through the DevTools protocol on a pipe (no network, no driver program). `call(method,
// params, session, wait_event)` sends one command and returns its result, after the
// event named when one is; `open_page(path)` opens a page file in a new tab, waits for it
// to load and returns the tab's session and `js(expression)`, which evaluates in the page
// and returns the value. The script defines `fail(text)` and `window` ("width,height")
// before it, and imports json, os, pathlib, subprocess and tempfile.
#pragma once

namespace fstest {

inline constexpr char kDevToolsPipe[] = R"py(
to_chrome, from_us = os.pipe()
from_chrome, to_us = os.pipe()
def wire():
    a, b = os.dup(to_chrome), os.dup(to_us)
    os.dup2(a, 3); os.dup2(b, 4)
profile = tempfile.mkdtemp()
chrome = subprocess.Popen(["chromium", "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                           "--remote-debugging-pipe", "--user-data-dir=" + profile, "--window-size=" + window,
                           "about:blank"], preexec_fn=wire, close_fds=False,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(to_chrome); os.close(to_us)
reader = os.fdopen(from_chrome, "rb")
writer = os.fdopen(from_us, "wb")
pending, ids = b"", [0]
def receive():
    global pending
    while b"\0" not in pending:
        block = reader.read1(65536)
        if not block: fail("chromium closed the pipe")
        pending += block
    message, pending = pending.split(b"\0", 1)
    return json.loads(message)
def call(method, params=None, session=None, wait_event=None):
    ids[0] += 1
    message = {"id": ids[0], "method": method, "params": params or {}}
    if session: message["sessionId"] = session
    writer.write(json.dumps(message).encode() + b"\0"); writer.flush()
    result, seen = None, wait_event is None
    while result is None or not seen:
        m = receive()
        if m.get("id") == ids[0]:
            if "error" in m: fail("%s: %r" % (method, m["error"]))
            result = m["result"]
        elif m.get("method") == wait_event:
            seen = True
    return result
def open_page(page):
    target = call("Target.createTarget", {"url": "about:blank"})["targetId"]
    session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
    call("Page.enable", session=session)
    call("Page.navigate", {"url": pathlib.Path(page).as_uri()}, session, "Page.loadEventFired")
    def js(expression):
        r = call("Runtime.evaluate", {"expression": expression, "returnByValue": True}, session)
        if "exceptionDetails" in r: fail("page script failed: %r" % r["exceptionDetails"])
        return r["result"].get("value")
    return session, js
)py";

}  // namespace fstest
