#!/usr/bin/python3
"""A stand-in for the desktop portal's settings on a private session bus,
for the tests of the window's light or dark theme.

It owns org.freedesktop.portal.Desktop and answers
org.freedesktop.portal.Settings ReadOne and Read for
"org.freedesktop.appearance" "color-scheme" with the number it is given.

    fake_portal.py --color-scheme N   answer N
    fake_portal.py --read-only N      an older portal: no ReadOne; Read
                                      answers N inside a second variant
    fake_portal.py --silent           take the call and never answer
    fake_portal.py --text             answer a string, not a number

The line "ready" on standard output means the name is owned. SIGTERM ends it.
"""

import argparse
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SETTINGS = "org.freedesktop.portal.Settings"


class Settings(dbus.service.Object):
    def __init__(self, bus, options):
        super().__init__(bus, "/org/freedesktop/portal/desktop")
        self.options = options

    def value(self, namespace, key):
        if (namespace, key) != ("org.freedesktop.appearance", "color-scheme"):
            raise dbus.exceptions.DBusException(
                f"{namespace} {key} is not set", name="org.freedesktop.portal.Error.NotFound")
        if self.options.text:
            return dbus.String("prefer-dark")
        return dbus.UInt32(self.options.color_scheme if self.options.read_only is None else self.options.read_only)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def ReadOne(self, namespace, key, reply, error):
        if self.options.silent:
            return  # the caller's time limit has to end the wait
        if self.options.read_only is not None:
            error(dbus.exceptions.DBusException(
                "no ReadOne in version 1", name="org.freedesktop.DBus.Error.UnknownMethod"))
            return
        try:
            reply(self.value(namespace, key))
        except dbus.exceptions.DBusException as failure:
            error(failure)

    @dbus.service.method(SETTINGS, in_signature="ss", out_signature="v",
                         async_callbacks=("reply", "error"))
    def Read(self, namespace, key, reply, error):
        if self.options.silent:
            return
        try:
            value = self.value(namespace, key)
            # Version 1 wraps the value in one more variant.
            reply(type(value)(value, variant_level=1))
        except dbus.exceptions.DBusException as failure:
            error(failure)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--color-scheme", type=int, default=0)
    parser.add_argument("--read-only", type=int)
    parser.add_argument("--silent", action="store_true")
    parser.add_argument("--text", action="store_true")
    options = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    settings = Settings(bus, options)
    name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus, do_not_queue=True)
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name, settings
    return 0


if __name__ == "__main__":
    sys.exit(main())
