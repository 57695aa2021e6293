#!/usr/bin/python3
"""A stand-in for BlueZ on a private D-Bus bus, for the Bluetooth LE tests.

It exports one adapter (hci0) and a printer device with GATT objects under
ObjectManager on "/", owns the name org.bluez, and relays every frame written
to a characteristic to a labelprinter-sim process over its pseudo-terminal.
The simulator's answers come back as PropertiesChanged "Value" notifications,
one frame per notification (two with --split-answers).

A control object at /fake (interface test.FakeBluez) lets the test read what
happened and inject faults while it runs. The line "ready" on standard output
means the bus name is owned and the simulator is up. SIGTERM ends the fake and
its simulator.
"""

import argparse
import os
import signal
import subprocess
import sys
import termios
import tty

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

PROPERTIES = "org.freedesktop.DBus.Properties"
OBJECT_MANAGER = "org.freedesktop.DBus.ObjectManager"
ADAPTER = "org.bluez.Adapter1"
DEVICE = "org.bluez.Device1"
SERVICE = "org.bluez.GattService1"
CHARACTERISTIC = "org.bluez.GattCharacteristic1"
CONTROL = "test.FakeBluez"

PRINTER_SERVICE = "e7810a71-73ae-499d-8c15-faa9aef0c3f2"
PRINTER_CHARACTERISTIC = "bef8d6c9-9c21-4c9e-b632-bd58c1009f9f"
ADAPTER_PATH = "/org/bluez/hci0"
PRINTER_PATH = ADAPTER_PATH + "/dev_C0_11_22_33_44_55"

# Sent right after StartNotify with --early-notify: a well-formed frame that
# must never reach a caller.
EARLY_FRAME = bytes([0x55, 0x55, 0xC2, 0x01, 0x01, 0xC2, 0xAA, 0xAA])


def failed(text):
    return dbus.exceptions.DBusException(text, name="org.bluez.Error.Failed")


def byte_array(data):
    return dbus.Array([dbus.Byte(b) for b in data], signature="y")


class BluezObject(dbus.service.Object):
    """An object with one BlueZ interface and its properties."""

    def __init__(self, bus, path, interface, properties):
        super().__init__(bus, path)
        self.path = path
        self.interface = interface
        self.props = properties

    def managed(self):
        return {self.interface: dbus.Dictionary(self.props, signature="sv")}

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface != self.interface or name not in self.props:
            raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.InvalidArgs")
        return self.props[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != self.interface:
            return dbus.Dictionary({}, signature="sv")
        return dbus.Dictionary(self.props, signature="sv")

    @dbus.service.signal(PROPERTIES, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass

    def change(self, name, value):
        self.props[name] = value
        self.PropertiesChanged(self.interface, dbus.Dictionary({name: value}, signature="sv"), dbus.Array([], signature="s"))


class Adapter(BluezObject):
    def __init__(self, fake, path):
        super().__init__(fake.bus, path, ADAPTER, {"Address": "00:00:00:00:00:01", "Discovering": False})
        self.fake = fake

    @dbus.service.method(ADAPTER, async_callbacks=("reply", "error"))
    def StartDiscovery(self, reply, error):
        self.fake.calls.append("StartDiscovery")
        if self.fake.args.discovery_hangs:
            return  # an adapter that never answers
        self.props["Discovering"] = True
        if self.fake.args.appear_after is not None and self.fake.printer not in self.fake.objects:
            GLib.timeout_add(int(self.fake.args.appear_after * 1000), self.fake.printer_appears)
        reply()

    @dbus.service.method(ADAPTER)
    def StopDiscovery(self):
        self.fake.calls.append("StopDiscovery")
        self.props["Discovering"] = False


class Device(BluezObject):
    def __init__(self, fake, path, name):
        props = {"Address": path[-17:].replace("_", ":"), "Adapter": dbus.ObjectPath(ADAPTER_PATH),
                 "Connected": False, "ServicesResolved": False}
        if name:
            props["Name"] = name
        super().__init__(fake.bus, path, DEVICE, props)
        self.fake = fake

    @dbus.service.method(DEVICE, async_callbacks=("reply", "error"))
    def Connect(self, reply, error):
        self.fake.calls.append("Connect " + self.path)
        self.fake.connect_calls += 1
        if self.fake.args.connect_hangs:
            return  # a radio that never answers: no reply at all
        if self.fake.connect_calls <= self.fake.args.connect_failures:
            error(failed("%s (attempt %d)" % (self.fake.args.connect_error, self.fake.connect_calls)))
            return
        self.connect_now()
        reply()

    def connect_now(self):
        self.change("Connected", True)
        if not self.fake.args.unresolved_services:
            self.change("ServicesResolved", True)

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        # BlueZ drops stale devices during a scan; asking for one then fails.
        if self.path.endswith("/" + str(self.fake.args.vanishing_device)):
            raise dbus.exceptions.DBusException("Method \"GetAll\" doesn't exist",
                                                name="org.freedesktop.DBus.Error.UnknownObject")
        return super().GetAll(interface)

    @dbus.service.method(DEVICE)
    def Disconnect(self):
        self.fake.calls.append("Disconnect " + self.path)
        self.change("ServicesResolved", False)
        self.change("Connected", False)


class Service(BluezObject):
    def __init__(self, fake, path, uuid, device):
        super().__init__(fake.bus, path, SERVICE,
                         {"UUID": uuid, "Device": dbus.ObjectPath(device), "Primary": True})


class Characteristic(BluezObject):
    def __init__(self, fake, path, uuid, service, flags):
        super().__init__(fake.bus, path, CHARACTERISTIC,
                         {"UUID": uuid, "Service": dbus.ObjectPath(service),
                          "Flags": dbus.Array(flags, signature="s"), "Notifying": False,
                          "Value": byte_array(b"")})
        self.fake = fake

    @dbus.service.method(CHARACTERISTIC)
    def StartNotify(self):
        self.fake.calls.append("StartNotify " + self.path)
        if self.fake.args.fail_notify:
            raise failed("Notify not permitted")
        self.fake.notifying = self
        self.props["Notifying"] = True
        if self.fake.args.early_notify:
            self.notify(EARLY_FRAME)

    @dbus.service.method(CHARACTERISTIC)
    def StopNotify(self):
        self.props["Notifying"] = False

    @dbus.service.method(CHARACTERISTIC, in_signature="aya{sv}")
    def WriteValue(self, value, options):
        fake = self.fake
        if not fake.printer.props["Connected"]:
            raise failed("Not connected")
        if str(options.get("type", "")) != "command":
            raise failed("expected a write without response")
        data = bytes(value)
        command = data[2] if len(data) > 2 else None
        if command is not None and command == fake.args.drop_at:
            fake.drop_link()
            raise failed("Not connected")
        if command is not None and command == fake.args.silent_at:
            fake.silent = True  # writes still succeed
        fake.writes.append((self.path, data))
        fake.to_printer(data)

    def notify(self, data):
        self.change("Value", byte_array(data))


class Control(dbus.service.Object):
    def __init__(self, fake):
        super().__init__(fake.bus, "/fake")
        self.fake = fake

    @dbus.service.method(CONTROL, out_signature="as")
    def Calls(self):
        return dbus.Array(self.fake.calls, signature="s")

    @dbus.service.method(CONTROL, out_signature="a(oay)")
    def Writes(self):
        return dbus.Array([dbus.Struct((dbus.ObjectPath(p), byte_array(d)), signature="oay") for p, d in self.fake.writes],
                          signature="(oay)")

    @dbus.service.method(CONTROL, out_signature="as")
    def Pages(self):
        return dbus.Array(self.fake.pages, signature="s")

    @dbus.service.method(CONTROL, in_signature="ay")
    def Notify(self, value):
        self.fake.notifying.notify(bytes(value))

    @dbus.service.method(CONTROL)
    def DropLink(self):
        self.fake.drop_link()


class Root(dbus.service.Object):
    def __init__(self, fake):
        super().__init__(fake.bus, "/")
        self.fake = fake

    @dbus.service.method(OBJECT_MANAGER, out_signature="a{oa{sa{sv}}}")
    def GetManagedObjects(self):
        # A device that vanished is gone from the object tree as well.
        gone = "/" + str(self.fake.args.vanishing_device)
        return dbus.Dictionary({o.path: o.managed() for o in self.fake.objects if not o.path.endswith(gone)},
                               signature="oa{sa{sv}}")

    @dbus.service.signal(OBJECT_MANAGER, signature="oa{sa{sv}}")
    def InterfacesAdded(self, path, interfaces):
        pass


class Fake:
    def __init__(self, args):
        self.args = args
        self.bus = dbus.SystemBus()
        self.calls = []
        self.writes = []
        self.pages = []
        self.connect_calls = 0
        self.silent = False
        self.outbox = []
        self.rx = b""
        self.notifying = None
        self.objects = []
        self.sim = None
        self.pty = None

    def build_objects(self):
        add = self.objects.append
        add(Adapter(self, ADAPTER_PATH))
        printer = Device(self, PRINTER_PATH, self.args.name)
        self.printer = printer
        if not self.args.hide_printer and self.args.appear_after is None:
            add(printer)
        for entry in self.args.device:
            suffix, _, name = entry.partition("=")
            add(Device(self, ADAPTER_PATH + "/" + suffix, name if name else None))

        def service(n, uuid):
            s = Service(self, "%s/service%04x" % (PRINTER_PATH, n), uuid, PRINTER_PATH)
            add(s)
            return s.path

        def characteristic(service_path, n, uuid, flags):
            add(Characteristic(self, "%s/char%04x" % (service_path, n), uuid, service_path, flags))

        both = ["write-without-response", "notify"]
        if self.args.gatt == "printer":
            # The printer's characteristic wins even without the wanted flags.
            s = service(0x01, "0000180a-0000-1000-8000-00805f9b34fb")
            characteristic(s, 0x02, "00002a29-0000-1000-8000-00805f9b34fb", both)
            s = service(0x10, PRINTER_SERVICE)
            characteristic(s, 0x11, PRINTER_CHARACTERISTIC, ["write-without-response"])
        elif self.args.gatt == "fallback":
            # Object paths run against UUID order: the transport must go by UUID.
            s = service(0x01, "0000ffe0-0000-1000-8000-00805f9b34fb")
            characteristic(s, 0x02, "0000ffe1-0000-1000-8000-00805f9b34fb", both)
            s = service(0x10, "0000aaa0-0000-1000-8000-00805f9b34fb")
            characteristic(s, 0x11, "0000aaa2-0000-1000-8000-00805f9b34fb", both)
            characteristic(s, 0x12, "0000aaa1-0000-1000-8000-00805f9b34fb", ["notify", "read"])
        else:  # none
            s = service(0x01, "0000aaa0-0000-1000-8000-00805f9b34fb")
            characteristic(s, 0x02, "0000aaa1-0000-1000-8000-00805f9b34fb", ["notify", "write"])
            characteristic(s, 0x03, "0000aaa2-0000-1000-8000-00805f9b34fb", ["read", "write-without-response"])
        self.control = Control(self)

    def printer_appears(self):
        """The printer's first advertisement reaches BlueZ: its device object is added."""
        self.objects.append(self.printer)
        self.root.InterfacesAdded(self.printer.path, self.printer.managed())
        return False

    def start_sim(self):
        command = [self.args.sim, "--exit-on-eof"] + self.args.sim_arg
        if self.args.out:
            command += ["--out", self.args.out]
        self.sim = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        path = self.sim.stdout.readline().decode().strip()
        self.pty = os.open(path, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(self.pty, termios.TCSANOW)
        GLib.io_add_watch(self.pty, GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, self.from_printer)
        GLib.io_add_watch(self.sim.stdout.fileno(), GLib.IO_IN | GLib.IO_HUP, self.sim_said)

    def stop_sim(self):
        if self.sim is None:
            return
        if self.pty is not None:
            os.close(self.pty)
        self.sim.stdin.close()
        try:
            self.sim.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.sim.kill()
            self.sim.wait()

    def sim_said(self, fd, condition):
        line = self.sim.stdout.readline()
        if not line:
            return False
        self.pages.append(line.decode().strip())
        return True

    def to_printer(self, data):
        view = memoryview(data)
        while view:
            written = os.write(self.pty, view)
            view = view[written:]

    def from_printer(self, fd, condition):
        try:
            chunk = os.read(fd, 4096)
        except OSError:
            return False
        if not chunk:
            return False
        if self.silent:
            return True
        self.rx += chunk
        while True:
            start = self.rx.find(b"\x55\x55")
            if start < 0 or len(self.rx) < start + 4:
                break
            end = start + self.rx[start + 3] + 7
            if len(self.rx) < end:
                break
            frame, self.rx = self.rx[start:end], self.rx[end:]
            self.send_frame(frame)
        return True

    def send_frame(self, frame):
        if self.notifying is None:
            return
        if not self.args.split_answers:
            self.notifying.notify(frame)
            return
        # Halves go out in order, a moment apart, behind any earlier ones.
        half = len(frame) // 2
        self.outbox += [frame[:half], frame[half:]]
        if len(self.outbox) == 2:
            GLib.timeout_add(2, self.pump)

    def pump(self):
        if self.silent:
            self.outbox.clear()
        if not self.outbox:
            return False
        self.notifying.notify(self.outbox.pop(0))
        return bool(self.outbox)

    def drop_link(self):
        if not self.printer.props["Connected"]:
            return
        self.silent = True
        self.printer.change("Connected", False)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sim", required=True, help="path of labelprinter-sim")
    parser.add_argument("--sim-arg", action="append", default=[], help="extra simulator option")
    parser.add_argument("--out", help="where the simulator saves pages")
    parser.add_argument("--name", default="M2_H-1234", help="the printer's advertised name; empty: none")
    parser.add_argument("--hide-printer", action="store_true")
    parser.add_argument("--appear-after", type=float, help="the printer is heard this many seconds after StartDiscovery")
    parser.add_argument("--device", action="append", default=[], help="extra device: dev_XX_..=NAME (no =: no name)")
    parser.add_argument("--gatt", choices=["printer", "fallback", "none"], default="printer")
    parser.add_argument("--connect-failures", type=int, default=0)
    parser.add_argument("--connect-error", default="le-connection-abort-by-local")
    parser.add_argument("--connect-hangs", action="store_true", help="Connect never answers")
    parser.add_argument("--discovery-hangs", action="store_true", help="StartDiscovery never answers")
    parser.add_argument("--early-notify", action="store_true")
    parser.add_argument("--fail-notify", action="store_true", help="StartNotify fails")
    parser.add_argument("--unresolved-services", action="store_true", help="services never resolve")
    parser.add_argument("--vanishing-device", help="dev_XX_..: GetAll on that device fails")
    parser.add_argument("--split-answers", action="store_true")
    hex_code = lambda text: int(text, 16)
    parser.add_argument("--drop-at", type=hex_code, help="the link goes down at the first write of this command")
    parser.add_argument("--silent-at", type=hex_code, help="no answers any more from the first write of this command")
    args = parser.parse_args()

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    fake = Fake(args)
    fake.build_objects()
    fake.root = Root(fake)
    fake.start_sim()
    name = dbus.service.BusName("org.bluez", fake.bus, do_not_queue=True)

    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, signal.SIGTERM, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name
    fake.stop_sim()
    return 0


if __name__ == "__main__":
    sys.exit(main())
