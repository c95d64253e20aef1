#!/usr/bin/env python3
"""What a screen reader sees of a running program: its accessible tree, as AT-SPI gives
it, one object a line ("depth<TAB>role<TAB>name<TAB>showing<TAB>focusable").

    accessible_tree.py APPLICATION [MIN_BUTTONS]

Waits (20 s at most) for the application of that name to show a window holding at least
MIN_BUTTONS buttons (default 1), prints its tree and exits 0; exits 2 when it does not
come."""
import sys
import time

import pyatspi


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        app = desktop.getChildAtIndex(index)
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth, lines):
    try:
        role = node.getRoleName()
        name = (node.name or "").replace("\t", " ").replace("\n", " ")
        state = node.getState()
        showing = state.contains(pyatspi.STATE_SHOWING)
        focusable = state.contains(pyatspi.STATE_FOCUSABLE)
        lines.append("%d\t%s\t%s\t%d\t%d" % (depth, role, name, showing, focusable))
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                walk(child, depth + 1, lines)
    except Exception as error:  # an object that went away while it was read
        lines.append("%d\tgone\t%s\t0\t0" % (depth, error))


def main():
    name = sys.argv[1]
    wanted = int(sys.argv[2]) if len(sys.argv) > 2 else 1
    deadline = time.time() + 20
    lines = []
    while time.time() < deadline:
        app = application(name)
        if app is not None:
            lines = []
            walk(app, 0, lines)
            buttons = sum(1 for line in lines if line.split("\t")[1] in ("push button", "toggle button"))
            if buttons >= wanted:
                print("\n".join(lines))
                return 0
        time.sleep(0.3)
    print("\n".join(lines))
    print("no window of %s with %d buttons" % (name, wanted), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
