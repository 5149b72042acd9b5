#!/usr/bin/python3
"""What a screen reader meets in the manager, read over the real accessibility bus (AT-SPI), in
English and in Russian: every page of the main window and every dialog is shown, then every
control's name and description is checked.

A check by hand, not run by CTest (the window tests check the same rules through Qt's own
accessibility layer). Needs Debian's xvfb, xauth, dbus-x11, at-spi2-core, python3-pyatspi and, for
the screenshots, imagemagick; run it with Debian's own python3:

    /usr/bin/python3 tests/manager/ui/bus_names_check.py [BUILD_DIR] [--shots DIR]

It starts itself again inside a virtual display with a session bus, makes a small demo card in a
temporary folder, and starts the manager on it once per language. It prints each finding as
"language: window: role 'name' / 'description': what is wrong", then each tick cell of the record
list with its states, and exits non-zero when anything breaks the rules.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))))

if os.environ.get("_ZOPT_BUS_CHECK_INNER") != "1":
    os.environ["_ZOPT_BUS_CHECK_INNER"] = "1"
    os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24", "dbus-run-session", "--",
                           "/usr/bin/python3", os.path.abspath(__file__)] + sys.argv[1:])

import pyatspi  # noqa: E402  (only inside the session)

# --- the program's own texts, to find its buttons in either language --------------------------------


def read_texts(file_name):
    texts = {}
    entry = re.compile(r'^\s*/\*\s*(\d+)\s*\*/\s*"(.*)",\s*$')
    with open(os.path.join(ROOT, "src", "texts", file_name), encoding="utf-8") as f:
        for line in f:
            m = entry.match(line)
            if m:
                texts[int(m.group(1))] = m.group(2).replace('\\"', '"')
    return texts


TEXTS = {0: read_texts("english_texts.cpp"), 1: read_texts("russian_texts.cpp")}
LANGUAGE_NAMES = {0: "English", 1: "Russian"}
SETUP, RECORD_FILTERS, OPEN, SAVE, BROWSE, ADVANCED, ABOUT = 45, 11, 159, 161, 191, 286, 216
SETTINGS_PAGE, RECORD_PAGE, SELECT_ALL = 2, 55, 7

# objectNames the sources give, so that a name or description that is one of them is found even
# when it does not look like an identifier.
INTERNAL_NAMES = set()
for folder in ("src/manager/ui", "src/manager"):
    for name in os.listdir(os.path.join(ROOT, folder)):
        if name.endswith((".cpp", ".h")):
            with open(os.path.join(ROOT, folder, name), encoding="utf-8") as f:
                INTERNAL_NAMES.update(re.findall(r'"([A-Z][A-Za-z]*[a-z][A-Z][A-Za-z0-9]*|[A-Z][a-z]+[0-9]+)"', f.read()))

# --- the bus -----------------------------------------------------------------------------------------


def walk(node):
    yield node
    try:
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield from walk(child)
    except Exception:
        return


def has(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def press(node):
    """Its press action. A tool button's press runs the click at once, so a modal dialog it opens
    holds the reply back until it closes: the call is made beside the check, which goes on."""
    action = node.queryAction()
    names = [action.getName(i).lower() for i in range(action.nActions)]
    index = names.index("press") if "press" in names else 0

    def call():
        try:
            action.doAction(index)
        except Exception:
            pass
    threading.Thread(target=call, daemon=True).start()
    time.sleep(0.3)


def find(root, role, name, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        for n in walk(root):
            try:
                if n.getRoleName() == role and n.name == name:
                    return n
            except Exception:
                continue
        time.sleep(0.2)
    raise RuntimeError(f"no {role} named {name!r}")


def windows(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount)]


def shown_dialog(app, before, timeout=10):
    end = time.time() + timeout
    while time.time() < end:
        for w in windows(app):
            if w is not None and w not in before and has(w, pyatspi.STATE_SHOWING):
                time.sleep(0.5)
                return w
        time.sleep(0.2)
    raise RuntimeError("no dialog came up")


def select_tab(tab):
    press(tab)
    end = time.time() + 3
    while time.time() < end and not has(tab, pyatspi.STATE_SELECTED):
        time.sleep(0.1)
    time.sleep(0.4)


def escape():
    pyatspi.Registry.generateKeyboardEvent(0xFF1B, None, pyatspi.KEY_SYM)


def shot(path):
    subprocess.run(["import", "-window", "root", path], check=False, timeout=30)


# --- the rules -----------------------------------------------------------------------------------------

# Roles a person works with or reads: each needs a name that says what it is.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "entry",
                 "password text", "combo box", "slider", "spin button", "list", "tree", "tree table",
                 "table", "progress bar", "page tab list", "page tab", "status bar", "image", "dialog",
                 "alert", "frame", "table cell", "tree item"}
# Roles whose names may repeat: items and cells are told apart by their row, a combo box on Linux
# is named by its current value (its labels travel as relations).
REPEATING_ROLES = {"list item", "table cell", "tree item", "table column header", "combo box",
                   "label", "panel", "filler", "scroll bar", "menu item", "menu"}


def looks_internal(text):
    return text in INTERNAL_NAMES or bool(re.fullmatch(r"[A-Za-z]+[a-z][A-Z][A-Za-z0-9]*|[A-Z][a-z]+[0-9]+", text))


def path_of(node):
    parts = []
    while node is not None:
        try:
            if node.getRoleName() == "application":
                break
            parts.append(f"{node.getRoleName()}[{node.getIndexInParent()}]")
            node = node.parent
        except Exception:
            break
    return "/".join(reversed(parts))


def note(window_title, window, seen):
    """Keeps every node of |window| as it stands: (window, path) -> (role, name, description,
    shown at some time, parent's role)."""
    for n in walk(window):
        try:
            key = (window_title, path_of(n))
            shown = has(n, pyatspi.STATE_SHOWING) or (key in seen and seen[key][3])
            parent = n.parent.getRoleName() if n.parent is not None else ""
            seen[key] = (n.getRoleName(), n.name or "", n.description or "", shown, parent)
        except Exception:
            continue


def findings(seen):
    out = []
    names_by_window = {}
    for (window, path), (role, name, description, shown, parent) in sorted(seen.items()):
        what = f"{window}: {role} {name!r} / {description!r} at {path}"
        if looks_internal(name):
            out.append(f"{what}: named by an internal name")
        if description and looks_internal(description):
            out.append(f"{what}: described by an internal name")
        if description and description == name:
            out.append(f"{what}: described by its own name again")
        if not shown:
            continue  # never on the screen: a reader does not meet it (a tab bar's idle scroll buttons)
        # A combo box's list is its drop-down, read through the combo box.
        popup = role == "list" and parent == "combo box"
        cell = role in ("table cell", "tree item")  # data, which may be empty; see tick_cells
        # A frame inside a window holds other parts, as a panel does; a window is a frame too.
        container = role == "frame" and parent != "application"
        if role in CONTROL_ROLES and not (popup or cell or container) and not name.strip():
            out.append(f"{what}: no name")
        # Cells and a combo box's value are data: a number is what they should say.
        if (role in CONTROL_ROLES and role not in ("table cell", "tree item", "combo box")
                and re.fullmatch(r"[\d\s<>.]*", name) and name.strip()):
            out.append(f"{what}: a name that does not say what it is")
        if role not in REPEATING_ROLES and name.strip():
            names_by_window.setdefault((window, role, name), []).append(path)
    for (window, role, name), paths in sorted(names_by_window.items()):
        if len(paths) > 1:
            out.append(f"{window}: {len(paths)} of role {role} named {name!r}")
    return out


# --- a run in one language -----------------------------------------------------------------------------


def make_demo(build, folder):
    bench = os.path.join(build, "bench", "zopt_bench", "zopt_bench")
    os.makedirs(os.path.join(folder, "card"))
    os.makedirs(os.path.join(folder, "output"))
    os.makedirs(os.path.join(folder, "config"))
    subprocess.run([bench, "make-sample-card", os.path.join(folder, "card"), "4"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run([bench, "layout", os.path.join(folder, "zopt_h264_v1.ini")], check=True,
                   stdout=subprocess.DEVNULL)


def write_settings(folder, language):
    with open(os.path.join(folder, "config", "zopt_h264_v1.ini"), "w", encoding="utf-8") as f:
        f.write(f"[ZOPT-H264_V1]\nLANGUAGE={language}\nIN_PATH={folder}/card/\n"
                f"OUT_PATH={folder}/output/\nFILE_MASK=%D_%T\nAUTOSCAN=1\nGPS_EXTRACT=1\n"
                "SHOW_CONVERTED=1\n")


def application(pid, timeout=20):
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.time() + timeout
    while time.time() < end:
        for i in range(desktop.childCount):
            try:
                a = desktop.getChildAtIndex(i)
                if a is not None and a.get_process_id() == pid:
                    return a
            except Exception:
                continue
        time.sleep(0.2)
    raise RuntimeError("the manager did not come onto the accessibility bus")


def open_dialog(app, button, title_hint, seen, shots, tag, inside=None):
    """Presses |button|, notes the dialog it opens (and, through |inside|, what that dialog opens in
    turn), and closes it with Escape."""
    before = windows(app)
    press(button)
    dialog = shown_dialog(app, before)
    title = dialog.name or title_hint
    note(title, dialog, seen)
    if shots:
        shot(os.path.join(shots, f"{tag}.png"))
    if inside is not None:
        inside(dialog)
    escape()
    end = time.time() + 10
    while time.time() < end and has(dialog, pyatspi.STATE_SHOWING):
        time.sleep(0.2)
    if has(dialog, pyatspi.STATE_SHOWING):
        raise RuntimeError(f"the dialog {title!r} did not close on Escape")
    time.sleep(0.3)


def tick_cells(app):
    """(name, checkable, ticked) of the record list's tick cell in each row."""
    tree = next(n for n in walk(app) if n.getRoleName() in ("tree", "tree table", "table"))
    table = tree.queryTable()
    rows = []
    for r in range(table.nRows):
        cell = table.getAccessibleAt(r, 0)
        rows.append((cell.name, has(cell, pyatspi.STATE_CHECKABLE), has(cell, pyatspi.STATE_CHECKED)))
    return rows


def bridge_shows_checkable(app):
    """Whether the toolkit's bridge sends the CHECKABLE state at all: a plain check box has it
    wherever it does."""
    boxes = [n for n in walk(app) if n.getRoleName() == "check box"]
    return any(has(n, pyatspi.STATE_CHECKABLE) for n in boxes)


def run_language(build, folder, language, shots):
    t = TEXTS[language]
    write_settings(folder, language)
    env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "config"), QT_ACCESSIBILITY="1",
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", NO_AT_BRIDGE="0")
    manager = subprocess.Popen([os.path.join(build, "src", "manager", "zopt_h264_v1")], cwd=folder,
                               env=env)
    timer = threading.Timer(240, lambda: (print("the check gave up after 240 s"), manager.kill(),
                                          os._exit(2)))
    timer.daemon = True
    timer.start()
    try:
        app = application(manager.pid)
        main = find(app, "frame", "zOPT-H.264 V1.16", timeout=20)
        seen = {}
        lang = LANGUAGE_NAMES[language]
        tag = lang.lower()
        time.sleep(2.5)  # the card is found at the second check, then the scan lists it
        if shots:
            shot(os.path.join(shots, f"{tag}-conversion.png"))
        tabs = [n for n in walk(main) if n.getRoleName() == "page tab" and has(n, pyatspi.STATE_SHOWING)]
        for page, tab in enumerate(tabs):
            select_tab(tab)
            note(main.name, main, seen)
            if shots and page > 0:
                shot(os.path.join(shots, f"{tag}-page{page}.png"))
        select_tab(find(main, "page tab", t[SETTINGS_PAGE]))
        record_tab = find(main, "page tab", t[RECORD_PAGE])
        recorder = [n for n in walk(record_tab.parent) if n.getRoleName() == "page tab"]
        for page, tab in enumerate(recorder):
            select_tab(tab)
            note(main.name, main, seen)
            if shots:
                shot(os.path.join(shots, f"{tag}-recorder{page}.png"))
            if page == 2:  # the video page holds the advanced dialog
                open_dialog(app, find(main, "push button", t[ADVANCED]), "advanced", seen, shots,
                            f"{tag}-advanced")
        open_dialog(app, find(main, "push button", t[OPEN]), "open", seen, shots, f"{tag}-open")
        open_dialog(app, find(main, "push button", t[SAVE]), "save", seen, shots, f"{tag}-save")
        select_tab(tabs[0])
        open_dialog(app, find(main, "push button", t[RECORD_FILTERS]), "filter", seen, shots,
                    f"{tag}-filter")
        about = next(n for n in walk(main) if n.getRoleName() == "push button"
                     and n.name == t[ABOUT])
        open_dialog(app, about, "about", seen, shots, f"{tag}-about")
        select_tab(tabs[1])

        def folders(setup):
            for side, button in enumerate(n for n in walk(setup) if n.getRoleName() == "push button"
                                          and n.name.startswith(t[BROWSE].rstrip("."))):
                open_dialog(app, button, "folder", seen, shots, f"{tag}-folder{side}")
        open_dialog(app, find(main, "push button", t[SETUP]), "setup", seen, shots, f"{tag}-setup",
                    folders)
        select_tab(tabs[-1])
        browse = [n for n in walk(main) if n.getRoleName() == "push button" and has(n, pyatspi.STATE_SHOWING)
                  and n.name.startswith(t[BROWSE].rstrip("."))]
        open_dialog(app, browse[0], "browse", seen, shots, f"{tag}-browse")
        note(main.name, main, seen)
        select_tab(tabs[0])
        cells = tick_cells(app)
        press(find(main, "push button", t[SELECT_ALL]))
        time.sleep(0.5)
        cells += tick_cells(app)
        return seen, cells, bridge_shows_checkable(app)
    finally:
        timer.cancel()
        manager.terminate()
        try:
            manager.wait(10)
        except subprocess.TimeoutExpired:
            manager.kill()


def main():
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        shots = os.path.abspath(args[at + 1])
        del args[at:at + 2]
        os.makedirs(shots, exist_ok=True)
    build = os.path.abspath(args[0] if args else os.path.join(ROOT, "build"))
    subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(0.7)
    bad = 0
    for language in (0, 1):
        folder = tempfile.mkdtemp(prefix="zopt-bus-")
        try:
            make_demo(build, folder)
            seen, cells, bridge_checkable = run_language(build, folder, language, shots)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        lang = LANGUAGE_NAMES[language]
        found = findings(seen)
        for line in found:
            print(f"{lang}: {line}")
        print(f"{lang}: {len(seen)} nodes read, {len(found)} findings")
        bad += len(found)
        if not cells:
            print(f"{lang}: the record list shows no row")
            bad += 1
            continue
        # Each row twice: as listed, then after Select all.
        for row, (name, checkable, checked) in enumerate(cells):
            print(f"{lang}: tick cell {row % (len(cells) // 2)}: name {name!r}, "
                  f"{'checkable' if checkable else 'not checkable'}, "
                  f"{'ticked' if checked else 'not ticked'}")
            if not name or (bridge_checkable and not checkable):
                bad += 1
        if not any(checked for _, _, checked in cells[len(cells) // 2:]):
            print(f"{lang}: Select all ticked no cell on the bus")
            bad += 1
        if not bridge_checkable:
            print(f"{lang}: the toolkit's bridge sends no CHECKABLE state, not even for a check box")
    sys.exit(1 if bad else 0)


if __name__ == "__main__":
    main()
