#!/usr/bin/python3
"""Drives the real korvala window under Xvfb as a user does, against supplier-sim, and checks at each
step what the window shows, read from its accessibility tree (AT-SPI). Input goes through the X server
with xdotool: clicks at the centres of the items' on-screen extents, typed keys.

Meant to run inside a private D-Bus session with an unlocked keyring (dbus-run-session with
scripts/with-keyring.sh): the accessibility bus is started on that session and the credentials go into
that keyring. The app's home and XDG folders are a temporary profile of their own.

Exit status: 0 passed; 1 failed, with the failing step named, its screenshot in --artifacts and the
accessible tree printed; 77 when no X server can be started here.
"""

import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77

# Every wait polls its condition; the limit only decides how long a failing run takes to say so. It is
# generous because the same test runs under the sanitizers on a small shared machine.
TIMEOUT = float(os.environ.get("KORVALA_WINDOW_TIMEOUT", "60"))
POLL = 0.1

CHANGING_ROW = "KNECHT, OC90, 512,40 руб."
ROW_DESCRIPTION = "Показать или скрыть детали предложения"
# The light palette's red (the badge's fill and red text alike) and green (ui/Palette.cpp).
RED = "#d40b00"
GREEN = "#1f7836"


class StepFailed(Exception):
    pass


def wait_until(what, condition, timeout=TIMEOUT):
    """Polls `condition` until it returns something true and returns that; fails after `timeout`."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = condition()
            if value:
                return value
            last_error = None
        except StepFailed:
            raise
        except Exception as error:  # the tree changes under a walk: an object can vanish between two calls
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise StepFailed(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(POLL)


def start_xvfb(artifacts):
    """Starts Xvfb on a free display; returns (process, ":N"), or None when none can be started."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        print("window test: Xvfb is not installed", file=sys.stderr)
        return None
    read_end, write_end = os.pipe()
    with open(os.path.join(artifacts, "xvfb.log"), "wb") as log:
        process = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "480x900x24", "-nolisten", "tcp"],
            pass_fds=(write_end,), stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    os.close(write_end)
    # Xvfb writes the display number it took once it accepts clients.
    number = b""
    os.set_blocking(read_end, False)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline and process.poll() is None and not number.endswith(b"\n"):
        try:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
        except BlockingIOError:
            time.sleep(0.05)
    os.close(read_end)
    if not number.strip().isdigit():
        if process.poll() is None:
            process.kill()
        process.wait()
        print("window test: Xvfb did not start; see xvfb.log", file=sys.stderr)
        return None
    return process, ":" + number.strip().decode()


class Node:
    """One accessible object as read at one moment."""

    def __init__(self, accessible, depth, atspi):
        self.accessible = accessible
        self.depth = depth
        self.role = accessible.get_role_name()
        self.name = accessible.get_name() or ""
        self.description = accessible.get_description() or ""
        states = accessible.get_state_set()
        self.showing = states.contains(atspi.StateType.SHOWING)
        self.enabled = states.contains(atspi.StateType.ENABLED)
        self.focused = states.contains(atspi.StateType.FOCUSED)
        self.text = None
        if self.role == "text":
            self.text = atspi.Text.get_text(accessible, 0, -1)
        box = accessible.get_extents(atspi.CoordType.SCREEN)
        self.box = (box.x, box.y, box.width, box.height)

    def centre(self):
        x, y, width, height = self.box
        return x + width // 2, y + height // 2

    def __str__(self):
        flags = ",".join(flag for flag, on in (("showing", self.showing), ("enabled", self.enabled),
                                                ("focused", self.focused)) if on)
        text = f" text={self.text!r}" if self.text is not None else ""
        description = f" ({self.description!r})" if self.description else ""
        return f"{'  ' * self.depth}[{self.role}] {self.name!r}{description}{text} @{self.box} {flags}"


class Session:
    """The processes of one run, the app's accessible tree and the input to its window."""

    def __init__(self, args, artifacts, display):
        self.args = args
        self.artifacts = artifacts
        self.display = display
        self.processes = []
        self.profile = tempfile.mkdtemp(prefix="korvala-window-")
        self.env = dict(os.environ)
        for key in ("QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS"):
            self.env.pop(key, None)
        self.env.update({
            "HOME": self.profile,
            "XDG_CONFIG_HOME": os.path.join(self.profile, "config"),
            "XDG_DATA_HOME": os.path.join(self.profile, "data"),
            "XDG_CACHE_HOME": os.path.join(self.profile, "cache"),
            "DISPLAY": display,
            # Extents in device pixels equal to the window's points: clicks land where the tree says.
            "QT_ENABLE_HIGHDPI_SCALING": "0",
        })
        self.sim = None
        self.sim_lines = []
        self.app = None
        self.atspi = None
        self.step = None
        self.step_started = time.monotonic()

    def begin(self, step):
        """Names the step that runs now; the one before it has passed."""
        self.end_step()
        self.step, self.step_started = step, time.monotonic()

    def end_step(self):
        if self.step:
            print(f"window test: {self.step}: {time.monotonic() - self.step_started:.1f} s", flush=True)
        self.step = None

    def spawn(self, command, **kwargs):
        process = subprocess.Popen(command, env=self.env, start_new_session=True, **kwargs)
        self.processes.append(process)
        return process

    def stop(self):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)

    # --- supplier-sim: NAME=value lines once it listens, PRICES=... again after each switch.

    def start_simulator(self):
        self.sim = self.spawn([self.args.sim], stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self.read_simulator, daemon=True).start()
        wait_until("supplier-sim to listen", lambda: self.sim_values("PRICES"), timeout=30)
        for name in ("KORVALA_AUTOEURO_URL", "KORVALA_AUTOPITER_URL", "KORVALA_AUTOLIGA_URL"):
            self.env[name] = self.sim_values(name)[-1]

    def read_simulator(self):
        for line in self.sim.stdout:
            self.sim_lines.append(line.rstrip("\n"))

    def sim_values(self, name):
        if self.sim.poll() is not None:
            raise StepFailed(f"supplier-sim ended with status {self.sim.returncode}")
        return [line.split("=", 1)[1] for line in self.sim_lines if line.startswith(name + "=")]

    def switch_prices(self):
        switches = len(self.sim_values("PRICES"))
        self.sim.send_signal(signal.SIGUSR1)
        wait_until("supplier-sim to switch its prices", lambda: len(self.sim_values("PRICES")) > switches,
                   timeout=30)
        return self.sim_values("PRICES")[-1]

    # --- the private profile: the three suppliers on, the simulator's credentials in the keyring.

    def cli(self, *arguments, stdin=None):
        result = subprocess.run([self.args.cli, *arguments], env=self.env, input=stdin, text=True,
                                capture_output=True, timeout=60)
        if result.returncode != 0:
            raise StepFailed(f"korvala-cli {' '.join(arguments)} failed ({result.returncode}): "
                             f"{result.stderr.strip()}")

    def set_up_profile(self):
        self.cli("suppliers", "--enable", "autoeuro", "--enable", "autopiter", "--enable", "autoliga")
        for account, name in (("autoeuro-api-key", "AUTOEURO_KEY"), ("autopiter-user-id", "AUTOPITER_USER_ID"),
                              ("autopiter-password", "AUTOPITER_PASSWORD"),
                              ("autoliga-login", "AUTOLIGA_LOGIN"), ("autoliga-password", "AUTOLIGA_PASSWORD")):
            self.cli("credentials", "set", account, stdin=self.sim_values(name)[-1] + "\n")

    # --- the app and its accessible tree.

    def start_app(self):
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        self.atspi = Atspi
        # Asking for the desktop starts the accessibility bus on this D-Bus session; Qt connects its
        # bridge only to a bus that is already there when the app starts.
        Atspi.get_desktop(0).get_child_count()
        env = dict(self.env, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        log = open(os.path.join(self.artifacts, "korvala.log"), "wb")
        self.app = subprocess.Popen([self.args.korvala], env=env, stdout=log, stderr=subprocess.STDOUT,
                                    start_new_session=True)
        log.close()
        self.processes.append(self.app)

    def application(self):
        if self.app.poll() is not None:
            raise StepFailed(f"korvala ended with status {self.app.returncode}; see korvala.log")
        desktop = self.atspi.get_desktop(0)
        for index in range(desktop.get_child_count()):
            candidate = desktop.get_child_at_index(index)
            if candidate is not None and candidate.get_process_id() == self.app.pid:
                # Read everything afresh on each walk: the tree is polled, no event loop keeps a cache.
                candidate.set_cache_mask(self.atspi.Cache.NONE)
                return candidate
        return None

    def tree(self):
        """Every object of the app's window in document order, read now."""
        application = self.application()
        if application is None:
            return []
        nodes = []

        def walk(accessible, depth):
            nodes.append(Node(accessible, depth, self.atspi))
            for index in range(accessible.get_child_count()):
                child = accessible.get_child_at_index(index)
                if child is not None:
                    walk(child, depth + 1)

        walk(application, 0)
        return nodes

    def showing(self, role=None, name=None, description=None):
        """The objects on screen that match: name and description are a string or a compiled pattern."""
        def matches(value, wanted):
            if wanted is None:
                return True
            if isinstance(wanted, str):
                return value == wanted
            return wanted.fullmatch(value) is not None

        return [node for node in self.tree() if node.showing and (role is None or node.role == role)
                and matches(node.name, name) and matches(node.description, description)]

    def one(self, what, role=None, name=None, description=None):
        """Waits until exactly one object on screen matches and returns it."""
        def found():
            nodes = self.showing(role, name, description)
            return nodes[0] if len(nodes) == 1 else None
        return wait_until(what, found)

    def settled(self, what, role=None, name=None, description=None):
        """Waits for one matching object whose extents stay put over three reads (a sheet slides in)."""
        last = [None, 0]

        def still():
            node = self.one(what, role, name, description)
            if node.box == last[0] and node.box[2] > 0:
                last[1] += 1
            else:
                last[0], last[1] = node.box, 0
            return node if last[1] >= 2 else None
        return wait_until(what + " to stop moving", still)

    # --- input through the X server, as from a mouse and a keyboard.

    def xdotool(self, *arguments):
        subprocess.run(["xdotool", *arguments], env=self.env, check=True, timeout=30)

    def tap(self, node):
        x, y = node.centre()
        self.xdotool("mousemove", "--sync", str(x), str(y))
        self.xdotool("click", "1")

    def type(self, text):
        self.xdotool("type", "--delay", "30", text)

    def key(self, name):
        self.xdotool("key", name)

    # --- what a failure leaves behind.

    def screenshot(self, name):
        path = os.path.join(self.artifacts, re.sub(r"[^A-Za-z0-9_-]+", "-", name) + ".png")
        subprocess.run(["import", "-window", "root", path], env=self.env, timeout=30,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def pixels(self, box, colour, margin=0):
        """How many pixels of the screen inside `box` (grown by `margin`) have about this colour."""
        grab = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env, timeout=30,
                              capture_output=True, check=True).stdout
        # Binary PPM: "P6", width, height and 255, each followed by one blank, then three bytes a pixel.
        magic, width, height, largest, data = re.match(rb"(P6)\s(\d+)\s(\d+)\s(\d+)\s(.*)", grab, re.S).groups()
        width, height = int(width), int(height)
        if largest != b"255" or len(data) < 3 * width * height:
            raise StepFailed("the screen grab is not an 8-bit RGB picture")
        x, y, w, h = box
        wanted = bytes.fromhex(colour.lstrip("#"))
        count = 0
        for row in range(max(0, y - margin), min(height, y + h + margin)):
            for column in range(max(0, x - margin), min(width, x + w + margin)):
                offset = 3 * (row * width + column)
                if all(abs(data[offset + i] - wanted[i]) <= 24 for i in range(3)):
                    count += 1
        return count

    def report_failure(self, message):
        self.step = self.step or "the end"
        print(f"window test: FAILED at step '{self.step}': {message}")
        try:
            print(f"window test: screenshot {self.screenshot(self.step)}")
        except Exception as error:
            print(f"window test: no screenshot: {error!r}")
        print("window test: accessible tree of the window:")
        try:
            for node in self.tree():
                print("  " + str(node))
        except Exception as error:
            print(f"  (not readable: {error!r})")
        log = os.path.join(self.artifacts, "korvala.log")
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as text:
                tail = text.read()[-4000:]
            print("window test: korvala.log:\n" + tail)


def money(text):
    """The amount in a price or sum text: "1 234,50 руб." or "Сумма: 1234.50 RUB" -> 1234.5."""
    amount = re.search(r"\d[\d\s\u00a0]*(?:[.,]\d+)?", text)
    if not amount:
        raise StepFailed(f"no amount in {text!r}")
    return float(re.sub(r"[\s\u00a0]", "", amount.group()).replace(",", "."))


def scenario(s):
    s.begin("the window opens")
    field = s.one("the article field", role="text", name="Артикул для поиска")
    s.one("the find button", role="push button", name="Найти")

    s.begin("type the article")
    s.tap(field)
    wait_until("the article field to take the focus",
               lambda: s.one("the article field", role="text", name="Артикул для поиска").focused)
    # Typed in lower case: the field upper-cases part numbers as they are typed.
    s.type("oc90")
    wait_until("the field to show OC90",
               lambda: s.one("the article field", role="text", name="Артикул для поиска").text == "OC90")

    s.begin("search with Enter")
    s.key("Return")
    # The status line names the search's time once it has ended; the rows are there from then on.
    s.one("the status line of the ended search", role="label", name=re.compile(r"Поиск: \d+,\d с · .*OC90.*"))
    counters = s.one("the counters line", role="label", name=re.compile(r"Найдено: \d+ · показано: \d+.*"))
    found = int(re.search(r"Найдено: (\d+)", counters.name).group(1))
    rows = wait_until("result rows", lambda: s.showing(role="push button", description=ROW_DESCRIPTION))
    if found < 3:
        raise StepFailed(f"the counters say {counters.name!r}: the three suppliers offer more for OC90")
    # An OC90 offer itself, not one of the crosses the suppliers add, and one that no other row's
    # summary reads like, so that the cart can be matched to it.
    # The accessibility tree lists rows in the order their items were made, not as drawn: take them top to
    # bottom, so the choice is the same in every run.
    rows = sorted(rows, key=lambda row: row.box[1])
    names = [row.name for row in rows]
    # AutoEuro's brands are merged in the order their answers arrive, so the rows' order differs from run to
    # run: the row is named, an offer the simulator's changed catalog moves (KNECHT OC90 at 512,40).
    wanted = [row for row in rows if row.name.startswith(CHANGING_ROW) and names.count(row.name) == 1]
    if not wanted:
        raise StepFailed(f"no single row {CHANGING_ROW!r}: " + "; ".join(row.name for row in rows))
    row = wanted[0]
    brand, article, price = row.name.split(", ")[:3]

    s.begin("open a row")
    s.tap(s.settled("the row " + row.name, role="push button", name=row.name, description=ROW_DESCRIPTION))
    s.one("the row's cart button", role="push button", name="В корзину")

    s.begin("add the row to the cart")
    cart = s.one("the cart button in the bar", role="push button", name="Корзина")
    # The bar's cart button carries a red badge with the number of pieces; it is drawn only, not named.
    if s.pixels(cart.box, RED, margin=12) > 0:
        raise StepFailed("the cart button has a red badge before anything is in the cart")
    s.tap(s.one("the row's cart button", role="push button", name="В корзину"))
    s.one("the row's cart button saying it is in the cart", role="push button", name="В корзине")
    wait_until("the red badge on the cart button", lambda: s.pixels(cart.box, RED, margin=12) >= 40)

    s.begin("open the cart")
    s.tap(cart)
    s.one("the cart sheet's title", role="heading", name="Корзина")
    s.one("the cart entry's headline", role="label", name=f"{brand} · {article}")
    # The supplier named by the price line is one of the three that answered.
    s.one("the cart entry's price and supplier", role="label",
          name=re.compile(re.escape(price) + " · (AutoEuro|Autopiter|Автолига)"))
    s.one("the quantity 1", role="push button", name="Количество в корзине", description="Количество: 1")
    sum_one = money(s.one("the sum", role="label", name=re.compile(r"Сумма: .+")).name)
    if abs(sum_one - money(price)) > 0.005:
        raise StepFailed(f"the sum of one piece is {sum_one}, the row's price {price}")

    s.begin("raise the quantity")
    s.tap(s.settled("the 'more' button", role="push button", name="Больше"))
    s.one("the quantity 2", role="push button", name="Количество в корзине", description="Количество: 2")
    wait_until("the sum of two pieces",
               lambda: abs(money(s.one("the sum", role="label", name=re.compile(r"Сумма: .+")).name)
                           - 2 * money(price)) <= 0.005)

    s.begin("check freshness")
    s.tap(s.settled("the freshness check button", role="push button", name="Проверить актуальность"))
    verdict = s.one("the verdict 'Актуально'", role="push button", name="Актуально")
    wait_until("the verdict drawn in green", lambda: s.pixels(verdict.box, GREEN) >= 5)
    s.tap(verdict)
    s.one("the verdict's full text", role="label", name=re.compile(r"Совпадает по .+"))
    s.one("the check button ready again", role="push button", name="Проверить актуальность")

    s.begin("check freshness after the supplier's prices changed")
    if s.switch_prices() != "changed":
        raise StepFailed("supplier-sim did not switch to the changed prices")
    s.tap(s.settled("the freshness check button", role="push button", name="Проверить актуальность"))
    # The simulator's changed catalog moves some prices, stock and terms, not all: the row chosen above is
    # one of the offers it moves.
    verdict = s.one(f"the verdict 'Не актуально' for {brand} {article} at {price}", role="push button",
                    name="Не актуально")
    wait_until("the verdict drawn in red", lambda: s.pixels(verdict.box, RED) >= 5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--korvala", required=True)
    parser.add_argument("--cli", required=True)
    parser.add_argument("--sim", required=True)
    parser.add_argument("--artifacts", required=True)
    args = parser.parse_args()

    artifacts = os.path.abspath(args.artifacts)
    shutil.rmtree(artifacts, ignore_errors=True)
    os.makedirs(artifacts)

    started = time.monotonic()
    xvfb = start_xvfb(artifacts)
    if xvfb is None:
        return SKIP
    session = Session(args, artifacts, xvfb[1])
    session.processes.append(xvfb[0])
    try:
        session.begin("start the suppliers and the profile")
        session.start_simulator()
        session.set_up_profile()
        session.begin("start korvala")
        session.start_app()
        scenario(session)
        session.end_step()
    except Exception as failure:  # an unexpected error fails the step just the same, with its evidence
        session.report_failure(str(failure) if isinstance(failure, StepFailed) else repr(failure))
        return 1
    finally:
        session.stop()
        print(f"window test: {time.monotonic() - started:.1f} s")
    print("window test: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
