#!/usr/bin/env python3
"""A blind person's session with the program, driven by the keyboard, checked by what the screen reader says.

The reader (already running) writes each phrase it speaks as a line "SPEECH OUTPUT: '...'" to its debug file; every
step here presses keys, waits until the reader has gone quiet, and checks the phrases spoken since the step began.
A few things are asked of the accessibility bus directly (where a box is, the word at the end of a text).
Each check has a name; the ones in PENDING are run and reported but do not fail the test.
"""

import argparse
import os
import re
import subprocess
import sys
import threading
import time
import traceback

# Checks that are run and reported but do not fail the test, for a part of the program known not to be ready yet.
# mapping-choice: Orca 43 says nothing when this toolkit's combo box changes its choice (it looks for a selection the
# box does not offer, and takes a name change of a combo box as redundant).
PENDING = {"mapping-choice"}

# The password typed hidden: "Pw1", then Backspace and "7". None of its characters may be spoken while hidden.
SECRET = "Pw7"
TYPED = "Pw1"
# Master passwords made of the same characters, so that the same check finds them spoken.
MASTER = "Pw7Pw1Pw7Pw1Pw7"
WRONG_MASTER = "Pw1Pw7"


class Speech:
    """The phrases the reader speaks, read from its debug file."""

    # A phrase may span lines (a label's text with its line breaks).
    PHRASE = re.compile(rb"SPEECH OUTPUT: '(.*?)' ?\{'established", re.S)

    def __init__(self, path):
        self.path = path
        self.position = 0

    def _read_new(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.position)
                data = f.read()
        except FileNotFoundError:
            return []
        matches = list(self.PHRASE.finditer(data))
        done = matches[-1].end() if matches else 0
        # Whole lines, but never past the start of a phrase still being written.
        unfinished = data.find(b"SPEECH OUTPUT:", done)
        self.position += unfinished if unfinished >= 0 else max(done, data.rfind(b"\n") + 1)
        return [m.group(1).decode("utf-8", "replace") for m in matches]

    def mark(self):
        self._read_new()

    def wait(self, quiet=1.2, limit=10.0, until=None):
        """The phrases spoken from the last mark until the reader has said nothing for `quiet` seconds, and, when
        `until` (a regular expression) is given, has said it; at most `limit` seconds."""
        phrases = []
        start = last = time.monotonic()
        while time.monotonic() - start < limit:
            new = self._read_new()
            if new:
                phrases += new
                last = time.monotonic()
            elif time.monotonic() - last >= quiet:
                heard = until is None or re.search(until, " | ".join(phrases), re.I)
                if heard and (phrases or time.monotonic() - start >= 3 * quiet):
                    break
            time.sleep(0.1)
        return phrases


class Checks:
    def __init__(self):
        self.failed = []
        self.pending_failed = []

    def check(self, name, ok, said, what):
        state = "ok" if ok else ("PENDING" if name in PENDING else "FAILED")
        print(f"[{state}] {name}: {what}\n        heard: {said!r}", flush=True)
        if not ok:
            (self.pending_failed if name in PENDING else self.failed).append(name)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


class Session:
    def __init__(self, speech, checks):
        self.speech = speech
        self.checks = checks

    def step(self, *actions, quiet=1.2, limit=10.0, until=None):
        """Marks the speech, does each action (a key list, or a callable), returns what was said since (waiting for
        `until` when given, see Speech.wait)."""
        self.speech.mark()
        for action in actions:
            if callable(action):
                action()
            else:
                xdotool("key", "--delay", "150", *action.split())
            time.sleep(0.2)
        said = self.speech.wait(quiet=quiet, limit=limit, until=until)
        names = " / ".join(a if isinstance(a, str) else getattr(a, "__name__", "action") for a in actions)
        print(f"  {names} -> {said!r}", flush=True)
        return said

    def type(self, text):
        def typing():
            xdotool("type", "--delay", "250", text)

        typing.__name__ = f"type {text!r}"
        return typing

    @staticmethod
    def alt():
        # A quick Alt does not reach the menu bar.
        xdotool("keydown", "alt")
        time.sleep(0.3)
        xdotool("keyup", "alt")

    def check(self, name, said, what, test):
        self.checks.check(name, bool(test(said)), said, what)


def joined(said):
    return " | ".join(said)


def has(*patterns):
    """Every pattern is found in what was said (case-insensitive regular expressions)."""
    return lambda said: all(re.search(p, joined(said), re.I) for p in patterns)


# What the password box says of its eye; its "P" is the shortcut's, not the password's.
EYE_DESCRIPTION = "Ctrl+Shift+P shows or hides the password."


def lacks_secret(said):
    """No phrase holds a character of the secret, spoken alone or together."""
    words = set()
    for phrase in said:
        phrase = phrase.replace(EYE_DESCRIPTION, "")
        words.update(w.lower() for w in re.findall(r"[A-Za-z0-9]+", phrase))
    forbidden = {c.lower() for c in SECRET + TYPED} | {SECRET.lower(), TYPED.lower(), SECRET[:2].lower(), "capital"}
    return not (words & forbidden)


# The accessibility bus, asked directly.
def program_accessible(name="varnolet", timeout=20.0):
    import pyatspi

    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.5)
    return None


def find_showing(root, predicate):
    import pyatspi

    return pyatspi.findDescendant(root, lambda o: predicate(o) and o.getState().contains(pyatspi.STATE_SHOWING))


def within(seconds, call):
    """call()'s result when it answers within `seconds`; raises TimeoutError when it does not."""
    result = {}

    def run():
        try:
            result["value"] = call()
        except Exception as e:  # noqa: BLE001 - reported as the answer
            result["error"] = e

    worker = threading.Thread(target=run, daemon=True)
    started = time.monotonic()
    worker.start()
    worker.join(seconds)
    if worker.is_alive():
        raise TimeoutError(f"no answer within {seconds} s")
    if "error" in result:
        raise result["error"]
    return result["value"], time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--debug-file", required=True)
    args = parser.parse_args()

    speech = Speech(args.debug_file)
    checks = Checks()
    s = Session(speech, checks)

    # The reader is up once it has said something.
    print("waiting for the reader", flush=True)
    if not speech.wait(quiet=2.0, limit=30.0):
        print("the reader said nothing", file=sys.stderr)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    env.pop("QT_QPA_PLATFORMTHEME", None)
    speech.mark()
    program = subprocess.Popen([args.program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        run(s, speech, program)
    except Exception:  # noqa: BLE001 - the session could not go on: that fails it, with the reason
        traceback.print_exc()
        checks.check("session", False, [], "the session goes through to its end")
    finally:
        program.kill()
        program.wait()

    print(f"\n{len(checks.failed)} failed, {len(checks.pending_failed)} pending: "
          f"{', '.join(checks.failed + checks.pending_failed) or '-'}", flush=True)
    return 1 if checks.failed else 0


def reach_menu(s, check, menu, pattern, until):
    """Alt, then Right along the menu bar until the reader names the menu (pattern); until: what ends each wait."""
    said = s.step(s.alt, until=r"Help")
    for _ in range(8):
        said = s.step("Right", quiet=0.8, until=until)
        if has(pattern)(said):
            break
    s.check(check, said, "the arrows reach the %s menu" % menu, has(pattern))


def run(s, speech, program):
    # The terms, on the first start: the window, then its terms box with the focus.
    said = speech.wait(quiet=2.0, limit=30.0, until=r"TERMS OF USE")
    print(f"  start -> {said!r}")
    s.check("license-dialog", said, "the License window is announced as a dialog with its title",
            has(r"\bLicense\b[^|]*\bdialog\b"))
    s.check("license-terms-named", said, "the terms box is announced by its name",
            has(r"Software License Agreement[^|]*\btext\b"))
    said = s.step("Tab", until=r"radio")
    s.check("license-accept", said, "Tab reaches the accepting option", has(r"I accept terms of the\s+License", r"radio"))
    said = s.step("space", until=r"\bselected")
    s.check("license-accept", said, "Space chooses it", has(r"(?<!not )\bselected"))
    said = s.step("Tab", until=r"button")
    s.check("license-accept", said, "Tab goes on to Next", has(r"Next", r"button"))
    said = s.step("Return", quiet=2.0, limit=20.0, until=r"image")
    s.check("welcome-picture", said, "the welcome picture by its name, with the window's texts",
            has(r"Varnolet[^|]*image", r"Version 1\.0\.0"))

    app = program_accessible()
    if app is None:
        s.check("accessibility-bus", [], "the program is on the accessibility bus", lambda t: False)
        return

    # The menu bar, by Alt and the arrows, to "Add Name".
    said = s.step(s.alt, until=r"Help")
    s.check("menu-bar", said, "Alt opens the menu bar on its first command", has(r"Help"))
    said = s.step("Right", until=r"Select")
    s.check("menu-bar", said, "the right arrow goes to the next command", has(r"Select"))
    said = s.step("Right", until=r"Add Name")
    s.check("menu-bar", said, "the right arrow goes to the next command", has(r"Add Name"))
    said = s.step("Return", quiet=2.0, until=r"File Information")
    s.check("add-opens", said, "the add window is announced as it opens, on its first control",
            has(r"\bAdd\b", r"File Information[^|]*button"))

    # Every box of the add window says its label on Tab, and the window does not speak again.
    labels = ["Website", r"Web Location \(URL\)", "User Name", "Password", r"Security Ques\.1", "Answer 1",
              r"Security Ques,\s+2", "Answer 2", r"Security Ques\. 3", "Answer 3", "Item 1"]
    for k, label in enumerate(labels):
        role = r"password text" if label == "Password" else r"\btext\b"
        said = s.step("Tab", until=label)
        s.check("add-tab-labels", said, f"Tab to box {k} says its label and role, not the window",
                lambda t, label=label, role=role: has(f"{label}[^|]*{role}")(t) and not has(r"\bframe\b")(t))
        if label == "Website":
            s.step(s.type("Bank"))
        if label == "Password":
            said = s.step(s.type(TYPED))
            s.check("hidden-password", said, "typing a hidden password does not speak it",
                    lambda t: t and lacks_secret(t))
            said = s.step("BackSpace")
            s.check("hidden-password", said, "deleting from it with Backspace does not speak it",
                    lambda t: t and lacks_secret(t))
            said = s.step(s.type(SECRET[2:]))
            s.check("hidden-password", said, "typing a hidden password does not speak it", lacks_secret)
    said = s.step("shift+Tab", until=r"Answer 3")
    s.check("add-tab-labels", said, "Shift+Tab back into a box says its label", has(r"Answer 3[^|]*\btext\b"))

    # Back to the button; filing asks first: the question is read out, and "No" gives the focus back.
    for label in labels[8::-1]:
        s.step("shift+Tab", quiet=0.6, until=label)
    said = s.step("shift+Tab", until=r"File Information")
    s.check("add-tab-labels", said, "Shift+Tab from the first box reaches the button",
            lambda t: has(r"File Information[^|]*button")(t) and not has(r"\bframe\b")(t))
    said = s.step("Return", quiet=2.0, until=r"continue")
    s.check("message-box", said, "the question is read out", has(r"Do you want to continue", r"Yes"))
    said = s.step("Escape", quiet=2.0, until=r"File Information")
    s.check("message-box", said, "its No gives the focus back to the button", has(r"File Information[^|]*button"))
    s.step("Return", quiet=2.0, until=r"continue")
    said = s.step("Return", quiet=2.0, until=r"Information put into the File")
    s.check("message-box", said, "the filing is read out", has(r"Information put into the File"))
    s.step("Return", quiet=2.0, until=r"image")

    # The select window: the list by its name, line by line; the number box by its label.
    s.step(s.alt, until=r"Help")
    said = s.step("Right", "Return", quiet=2.0, until=r"Select")
    s.check("records-list", said, "the select window's list is announced by its name", has(r"Records"))
    said = s.step("Down")
    s.check("records-list", said, "the list reads line by line", has(r"\b1\b[^|]*Bank"))
    s.step("Tab", until=r"Continue")
    said = s.step("Tab", until=r"Select Record")
    s.check("number-box", said, "the number box says its label", has(r"Select Record[^|]*\btext\b"))
    s.step(s.type("1"))
    s.step("shift+Tab", until=r"Continue")

    # The view window: the first box read whole; the word at its end answered; the password hidden until shown.
    said = s.step("Return", quiet=2.0, until=r"Website")
    s.check("view-read-whole", said, "the view window's first box is read whole",
            lambda t: has(r"Website")(t) and any(re.search(r"\bBank\b", p) for p in t))
    s.check("hidden-password", said, "filling the view window does not speak the password", lacks_secret)

    import pyatspi

    try:
        website = find_showing(app, lambda o: o.name == "Website" and o.getRole() == pyatspi.ROLE_TEXT)
        text = website.queryText()
        count = text.characterCount
        (answer, start, end), seconds = within(
            1.0, lambda: text.getTextAtOffset(count, pyatspi.TEXT_BOUNDARY_WORD_START))
        ok = 0 <= start <= end <= count
        what = f"the word at the end ({count}) is {answer!r} {start}-{end}, answered in {seconds:.3f} s"
    except Exception as e:  # noqa: BLE001 - no answer, or an error for one, fails the check
        ok, what = False, f"the word at the end of the Website box: {e!r}"
    s.check("word-at-end", [what], "the word-at-end query answers within a second", lambda t: ok)

    for label in labels[1:3]:
        s.step("Tab", quiet=0.8, until=label)
    said = s.step("Tab", until=r"Password")
    s.check("hidden-password", said, "the view window's password box is announced, its text not spoken",
            lambda t: has(r"Password[^|]*password text")(t) and lacks_secret(t))
    # The eye's shortcut, as a person who cannot point at the eye shows the password.
    said = s.step("ctrl+shift+p", until=SECRET)
    s.check("eye-role", said, "the eye's shortcut is told at once: the box reads as a plain text box, its password read",
            lambda t: has(r"Password text", SECRET)(t) and not has(r"Password[^|]*password text")(t))
    said = s.step("shift+Tab", "Tab", until=r"Password")
    s.check("shown-password", said, "once the eye shows it, the password is read", has(SECRET))
    said = s.step("ctrl+shift+p", until=r"password text")
    s.check("eye-role", said, "hidden again, the box is a password box again and its text is not spoken",
            lambda t: has(r"Password[^|]*password text")(t) and lacks_secret(t))

    s.step(s.alt, until=r"Exit")
    s.step("Return", quiet=2.0, until=r"image")

    # The edit window, filled with the record: the password not spoken.
    s.step(s.alt, until=r"Help")
    said = s.step("Right", "Right", "Right", "Return", quiet=2.0, until=r"Select Record Number")
    s.check("number-box", said, "the edit list's number box says its label", has(r"Select Record Number[^|]*text"))
    s.step(s.type("1"))
    s.step("Tab", until=r"Continue")
    said = s.step("Return", quiet=2.0, until=r"Save Edit")
    s.check("edit-opens", said, "the edit window opens on Save Edit", has(r"Save Edit[^|]*button"))
    s.check("hidden-password", said, "filling the edit window does not speak the password", lacks_secret)
    s.step("Tab", quiet=0.8, until=r"Delete Record")
    for label in labels[:3]:
        s.step("Tab", quiet=0.8, until=label)
    said = s.step("Tab", until=r"Password")
    s.check("hidden-password", said, "the edit window's password box is announced, its text not spoken",
            lambda t: has(r"Password[^|]*password text")(t) and lacks_secret(t))

    # The protected book: a master password set through the Security menu, the book locked, and opened again
    # through the unlock window, by the keyboard alone.
    s.step(s.alt, until=r"Exit")
    s.step("Return", quiet=2.0, until=r"image")
    reach_menu(s, "security-menu", "Security", r"Security", until=r"Security|About")
    said = s.step("Down", until=r"Set Master Password")
    s.check("security-menu", said, "its first command is read", has(r"Set Master Password"))
    said = s.step("Return", quiet=2.0, until=r"New password")
    s.check("set-password-window", said, "the window is announced as a dialog, its first box by its name",
            has(r"Set Master Password[^|]*dialog", r"New password[^|]*password text"))
    said = s.step(s.type(MASTER))
    s.check("hidden-master-password", said, "typing the new master password does not speak it", lacks_secret)
    said = s.step("Tab", until=r"Repeat it")
    s.check("set-password-window", said, "Tab reaches the repeat box by its name", has(r"Repeat it[^|]*password"))
    said = s.step(s.type(MASTER))
    s.check("hidden-master-password", said, "typing it again does not speak it", lacks_secret)
    said = s.step("Return", quiet=3.0, limit=20.0, until=r"master password is set")
    s.check("set-password-window", said, "a message says that it is set", has(r"The master password is set\."))
    s.step("Return", quiet=2.0, until=r"image")

    # Locked by the frame's own shortcut, the book asks for the master password when Select opens.
    s.step("ctrl+l")
    s.step(s.alt, until=r"Help")
    said = s.step("Right", "Return", quiet=2.0, until=r"Master password")
    s.check("unlock-window", said, "the unlock window is announced as a dialog naming the book, on its box",
            has(r"Unlock[^|]*dialog", r"pbook\.dat", r"Master password[^|]*password text"))
    said = s.step(s.type(WRONG_MASTER), "Return", quiet=3.0, limit=20.0, until=r"wrong")
    s.check("unlock-window", said, "a wrong master password is said to be wrong",
            has(r"The master password is wrong\."))
    s.check("hidden-master-password", said, "the wrong password is not spoken", lacks_secret)
    said = s.step("Return", quiet=2.0, until=r"Master password")
    s.check("unlock-window", said, "the message closed, the focus is back in the emptied box",
            has(r"Master password[^|]*password text"))
    said = s.step(s.type(MASTER), "Return", quiet=3.0, limit=20.0, until=r"Records")
    s.check("unlock-window", said, "the right one opens the select window", has(r"Records"))
    s.check("hidden-master-password", said, "the master password is not spoken", lacks_secret)
    s.step(s.alt, until=r"Exit")
    s.step("Return", quiet=2.0, until=r"image")

    mapping_window(s)
    s.check("program-alive", [], "the program is still running", lambda t: program.poll() is None)


# A CSV whose header is of no layout the program knows: "Import..." asks what each column is.
UNKNOWN_COLUMNS = "Service,Login,Secret\r\nBank,alice,pin1\r\nMail,bob,pin2\r\n"


def mapping_window(s):
    """The Book menu's "Import..." on a file of unknown columns: the mapping window, Tab by Tab, each box heard as
    its column's header, its choice and the column's first values; the arrow keys change a choice; Escape leaves
    it, nothing imported."""
    path = os.path.join(os.environ["HOME"], "unknown-columns.csv")
    with open(path, "w", encoding="utf-8", newline="") as f:
        f.write(UNKNOWN_COLUMNS)
    reach_menu(s, "book-menu", "Book", r"\bBook\b", until=r"\w")
    said = s.step("Down", until=r"Import")
    s.check("book-menu", said, "its first command is read", has(r"Import"))
    s.step("Return", quiet=2.0, limit=20.0, until=r"dialog")
    said = s.step(s.type(path), "Return", quiet=2.0, limit=20.0, until=r"First values")
    s.check("mapping-window", said, "the window is announced as a dialog, on the first column's box",
            has(r"Choose the Columns[^|]*dialog", r"Column\W+Service\W[^|]*combo box"))
    s.check("mapping-window", said, "the first box says its choice and the column's first values",
            has(r"Website\. First values: Bank, Mail"))
    for column, choice, values in (("Login", "User Name", "alice, bob"), ("Secret", "Nothing", "pin1, pin2")):
        said = s.step("Tab", until=r"First values")
        s.check("mapping-tab", said, f"Tab to the box of column {column} says its header, choice and first values",
                has(rf"Column\W+{column}\W[^|]*combo box", rf"{choice}\. First values: {values}"))
    said = s.step("Down", until=r"Website")
    s.check("mapping-choice", said, "the down arrow changes the choice, and the new one is read",
            has(r"Website\. First values: pin1, pin2"))
    said = s.step("Escape", quiet=2.0, until=r"image")
    s.check("mapping-window", said, "Escape leaves the window, and the frame has the focus again",
            lambda t: has(r"Varnolet image")(t) and not has(r"Choose the Columns")(t))


if __name__ == "__main__":
    sys.exit(main())
