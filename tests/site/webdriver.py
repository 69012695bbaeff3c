"""A small WebDriver client for headless Chromium through chromedriver, with the standard library.

    with Browser() as browser:
        browser.open("file:///tmp/page.html")
        browser.run("return document.title")

Browser() raises BrowserMissing when chromium or chromedriver is not installed.
"""
import base64
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

CHROMIUM_ARGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-extensions", "--disable-default-apps", "--hide-scrollbars", "--mute-audio",
    "--force-device-scale-factor=1", "--font-render-hinting=none", "--window-size=1200,900",
]


class BrowserMissing(Exception):
    pass


class BrowserError(Exception):
    pass


def find_program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Browser:
    def __init__(self, timeout=60):
        self.chromium = find_program("chromium", "chromium-browser")
        self.driver = find_program("chromedriver")
        if not self.chromium or not self.driver:
            raise BrowserMissing("chromium and chromedriver are needed (Debian: chromium, "
                                 "chromium-driver)")
        self.timeout = timeout
        self.process = None
        self.session = None
        self.profile = None

    def __enter__(self):
        self.profile = tempfile.mkdtemp(prefix="browser-profile-")
        port = free_port()
        self.base = "http://127.0.0.1:%d" % port
        self.process = subprocess.Popen([self.driver, "--port=%d" % port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 20
        while True:
            try:
                self.call("GET", "/status")
                break
            except (OSError, BrowserError):
                if time.monotonic() > deadline or self.process.poll() is not None:
                    self.close()
                    raise BrowserError("chromedriver did not start")
                time.sleep(0.1)
        capabilities = {
            "browserName": "chrome",
            "pageLoadStrategy": "normal",
            "goog:loggingPrefs": {"browser": "ALL"},
            "goog:chromeOptions": {
                "binary": self.chromium,
                "args": CHROMIUM_ARGS + ["--user-data-dir=" + self.profile],
            },
        }
        try:
            reply = self.call("POST", "/session",
                              {"capabilities": {"alwaysMatch": capabilities}})
        except BaseException:
            self.close()
            raise
        self.session = "/session/" + reply["sessionId"]
        self.call("POST", self.session + "/timeouts",
                  {"pageLoad": self.timeout * 1000, "script": self.timeout * 1000})
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        if self.session:
            try:
                self.call("DELETE", self.session)
            except (OSError, BrowserError):
                pass
            self.session = None
        if self.process:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None
        if self.profile:
            shutil.rmtree(self.profile, ignore_errors=True)
            self.profile = None

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=self.timeout + 30) as reply:
                answer = json.load(reply)
        except urllib.error.HTTPError as error:
            try:
                answer = json.load(error)
            except ValueError:
                raise BrowserError("%s %s: HTTP %d" % (method, path, error.code)) from None
            value = answer.get("value", {})
            raise BrowserError("%s %s: %s" % (method, path, value.get("message", value))) from None
        return answer.get("value")

    def open(self, url):
        self.call("POST", self.session + "/url", {"url": url})

    def run(self, script, *args):
        return self.call("POST", self.session + "/execute/sync",
                         {"script": script, "args": list(args)})

    def run_async(self, script, *args):
        """Runs a script that calls its last argument when done; returns what it passes."""
        return self.call("POST", self.session + "/execute/async",
                         {"script": script, "args": list(args)})

    def settle(self):
        """Waits until the page's fonts and images have loaded and two frames are drawn."""
        self.run_async("""
            const done = arguments[arguments.length - 1];
            const images = Array.from(document.images).map(image => image.complete ? null :
                new Promise(ready => { image.onload = image.onerror = ready; }));
            Promise.all([document.fonts.ready, ...images]).then(() =>
                requestAnimationFrame(() => requestAnimationFrame(() => done(true))));
        """)

    def devtools(self, command, params=None):
        return self.call("POST", self.session + "/goog/cdp/execute",
                         {"cmd": command, "params": params or {}})

    def log(self):
        """The browser's console messages since the last call."""
        return self.call("POST", self.session + "/se/log", {"type": "browser"}) or []

    def screenshot(self, width, height):
        """A PNG of the page from its top left corner, beyond the window when it is larger."""
        shot = self.devtools("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": width, "height": height, "scale": 1}})
        return base64.b64decode(shot["data"])
