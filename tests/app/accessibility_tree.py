#!/usr/bin/python3
"""Reads the running Quillon's accessibility tree through AT-SPI and checks
that a screen reader finds the navigation items and the caption bar's status
texts by name. Prints what it found; exit status 0 when everything is there.

    accessibility_tree.py SECONDS   (how long to wait for the connected state)
"""
import sys
import time

import pyatspi

NAV_ITEMS = ["连接解锁器", "管理电子锁", "查看操作日志", "联系信息", "历史记录"]
# The caption bar once the simulated unlocker (COM3, 85 %, V2.1) answered.
STATUS_TEXTS = ["已连接，通信串口：COM3", "85%", "软件版本号: V2.1"]


def named_objects(app):
    """(role name, accessible name) of every object below `app`."""
    found = []

    def walk(node, depth):
        if node is None or depth > 40:
            return
        try:
            found.append((node.getRoleName(), node.name or ""))
            for child in node:
                walk(child, depth + 1)
        except Exception:  # an object that went away while being read
            pass

    walk(app, 0)
    return found


def quillon():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name and app.name.lower() == "quillon":
            return app
    return None


def missing_names(objects):
    missing = []
    for name in NAV_ITEMS:
        if ("push button", name) not in objects:
            missing.append("navigation item " + name)
    for text in STATUS_TEXTS:
        if not any(found.strip() == text for _, found in objects):
            missing.append("status text " + text)
    return missing


def main():
    deadline = time.monotonic() + float(sys.argv[1])
    missing = ["the program Quillon"]
    objects = []
    while time.monotonic() < deadline:
        app = quillon()
        if app is not None:
            objects = named_objects(app)
            missing = missing_names(objects)
            if not missing:
                break
        time.sleep(0.5)
    for role, name in objects:
        if name:
            print(f"  {role}: {name}")
    if missing:
        print("not found in the accessibility tree: " + "; ".join(missing))
        return 1
    print("every navigation item and status text has its accessible name")
    return 0


if __name__ == "__main__":
    sys.exit(main())
