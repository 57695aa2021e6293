#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into corpus/<target>/.

The seeds are small, valid inputs: the frames of the driver's requests and
the printer's answers, whole sessions in the targets' own input formats, and
tiny PNG images of every colour type. Deterministic: running it again gives
the same files. Regression inputs (files named regression-*) are kept.
"""
import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent
CORPUS = HERE / "corpus"


def frame(command, data=b""):
    data = bytes(data)
    checksum = command ^ len(data)
    for byte in data:
        checksum ^= byte
    prefix = b"\x03" if command == 0xC1 else b""
    return prefix + bytes([0x55, 0x55, command, len(data)]) + data + bytes([checksum, 0xAA, 0xAA])


def be16(value):
    return struct.pack(">H", value)


# The requests of one session: connect, the B1 handshake, and a one-copy job
# of four rows on a 16-dot page (blank row, two equal rows, one more).
HANDSHAKE_REQUESTS = (
    [(0xC1, b"\x01"), (0xA5, b"\x01")]
    + [(0x40, bytes([key])) for key in (0x48, 0x49, 0x4B, 0x4D, 0x4A, 0x47, 0x43, 0x4C, 0x49)]
    + [(0xDC, b"\x04"), (0x40, b"\x08")]
)
JOB_REQUESTS = [
    (0x21, b"\x05"),
    (0x23, b"\x01"),
    (0x01, be16(1) + bytes(5)),
    (0x03, b"\x01"),
    (0x13, be16(4) + be16(16) + be16(1)),
    (0x84, be16(0) + b"\x01"),
    (0x85, be16(1) + b"\x00" + b"\x01\x00" + b"\x02" + b"\x80\x00"),
    (0x85, be16(3) + b"\x00" + b"\x01\x00" + b"\x01" + b"\x00\x40"),
    (0xE3, b"\x01"),
    (0xA3, b"\x01"),
    (0xF3, b"\x01"),
]

STATUS_DATA = bytes([1] + [0] * 10 + [2, 4] + [0] * 3)  # firmware 2.4
HEARTBEAT_ANSWER = (0xD9, bytes(8) + b"\x01\x64")
INFO_ANSWERS = [(0x40 + key, bytes([0, key, 1])) for key in (0x48, 0x49, 0x4B, 0x4D, 0x4A, 0x47, 0x43, 0x4C, 0x49)]


def answers(packets):
    """The handshake and print-sequence targets' input: command, length, data."""
    out = b""
    for command, data in packets:
        out += bytes([command, len(data)]) + bytes(data)
    return out


def handshake(connect_byte, status=None, model=b"\x12\x00", info=INFO_ANSWERS):
    packets = [(0xC2, bytes([connect_byte]))]
    if status is not None:
        packets.append((0xB5, status))
    return answers(packets + info + [HEARTBEAT_ANSWER, (0x48, model)])


def job_answers(statuses, print_ends=((0xF4, b"\x01"),)):
    steps = [(0x22, b"\x01"), (0x24, b"\x01"), (0x02, b"\x01"), (0x04, b"\x01"), (0x14, b"\x01"), (0xE4, b"\x01")]
    return steps + list(statuses) + list(print_ends)


def sim_records(requests, raw=False):
    """The simulator target's input: packet records, or raw chunks of frames."""
    out = b""
    for command, data in requests:
        if raw:
            bytes_ = frame(command, data)
            out += bytes([0x80 | len(bytes_)]) + bytes_
        else:
            out += bytes([0x00, command, len(data)]) + bytes(data)
    return out


# --- PNG --------------------------------------------------------------------

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, color_type, depth, sample, interlaced=False, extra=b""):
    """sample(x, y) gives the pixel's samples as a tuple of ints."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]

    def row_bytes(xs, y):
        bits = []
        for x in xs:
            for value in sample(x, y)[:channels]:
                bits.append(value)
        if depth == 16:
            return b"".join(struct.pack(">H", v) for v in bits)
        if depth == 8:
            return bytes(bits)
        packed, acc, used = bytearray(), 0, 0
        for v in bits:
            acc = (acc << depth) | v
            used += depth
            if used == 8:
                packed.append(acc)
                acc, used = 0, 0
        if used:
            packed.append(acc << (8 - used))
        return bytes(packed)

    raw = b""
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            raw += b"\x00" + row_bytes(xs, y)  # filter type None
    ihdr = struct.pack(">IIBBBBB", width, height, depth, color_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def checker(high):
    return lambda x, y: (high if (x + y) % 2 else 0,) * 4


def png_seeds():
    palette = chunk(b"PLTE", bytes([0, 0, 0, 255, 255, 255, 200, 30, 30, 30, 200, 30]))
    trns = chunk(b"tRNS", bytes([255, 0, 128]))
    phys = chunk(b"pHYs", struct.pack(">IIB", 11811, 11811, 1))
    text = chunk(b"tEXt", b"Comment\x00seed")
    gradient = lambda x, y: ((x * 32 + y * 16) % 256, (x * 8) % 256, (y * 40) % 256, 255 - x * 20)
    return {
        "gray1.png": png(8, 8, 0, 1, checker(1)),
        "gray2-odd-width.png": png(5, 3, 0, 2, lambda x, y: ((x + y) % 4,)),
        "gray8.png": png(4, 4, 0, 8, gradient, extra=phys),
        "gray16.png": png(3, 2, 0, 16, lambda x, y: (x * 20000 + y,)),
        "gray-alpha8.png": png(3, 3, 4, 8, gradient),
        "rgb8-text.png": png(4, 2, 2, 8, gradient, extra=text),
        "rgb16.png": png(2, 2, 2, 16, lambda x, y: (x * 65535, y * 30000, 1234)),
        "palette1.png": png(9, 2, 3, 1, lambda x, y: ((x ^ y) & 1,), extra=palette),
        "palette4-trns.png": png(3, 3, 3, 4, lambda x, y: ((x + y) % 4,), extra=palette + trns),
        "palette8.png": png(2, 2, 3, 8, lambda x, y: (x + 2 * y,), extra=palette),
        "rgba8.png": png(3, 2, 6, 8, gradient),
        "rgba16.png": png(2, 1, 6, 16, lambda x, y: (65535, 0, x * 65535, 40000)),
        "rgba8-interlaced.png": png(9, 9, 6, 8, gradient, interlaced=True),
        "gray1-interlaced.png": png(3, 5, 0, 1, checker(1), interlaced=True),
        "one-pixel.png": png(1, 1, 2, 8, lambda x, y: (255, 0, 0)),
    }


def main():
    seeds = {
        "frame": {},
        "handshake": {
            "connected": handshake(1),
            "connected-new": handshake(2),
            "connected-v3": handshake(3, STATUS_DATA),
            "v3-firmware-3.2": handshake(3, STATUS_DATA[:11] + b"\x03\x02"),
            "v3-status-too-short": handshake(3, STATUS_DATA[:12]),
            "refused": handshake(0),
            "firmware-errors": handshake(0x5A),
            "unknown-result": handshake(4),
            "model-one-byte": handshake(1, model=b"\x12"),
            "model-three-bytes": handshake(1, model=b"\x12\x00\x05"),
            "wrong-connect-code": answers([(0xC3, b"\x01")]),
            "info-answers-missing": handshake(1, info=[]),
        },
        "print_sequence": {
            "one-copy": b"\x00" + answers(job_answers([(0xB3, b"\x00\x01\x64\x64")])),
            "two-copies-slow": b"\x01" + answers(job_answers(
                [(0xB3, b"\x00\x00\x00\x00"), (0xB3, b"\x00\x01\x64\x64"), (0xB3, b"\x00\x02\x64")])),
            "status-two-bytes": b"\x00" + answers(job_answers([(0xB3, b"\x00\x01")])),
            "wrong-status-code": b"\x00" + answers(job_answers([(0xB4, b"\x00\x01\x64\x64"), (0xB3, b"\x00\x01\x64\x64")])),
            "print-end-retried": b"\x00" + answers(job_answers(
                [(0xB3, b"\x00\x01\x64\x64")], [(0xF4, b"\x00"), (0xF4, b""), (0xF4, b"\x01")])),
            "no-answers": b"\x00",
        },
        "sim": {
            "session": sim_records(HANDSHAKE_REQUESTS + JOB_REQUESTS),
            "session-raw-frames": sim_records(HANDSHAKE_REQUESTS + JOB_REQUESTS, raw=True),
            "rows-out-of-order": sim_records(JOB_REQUESTS[:5] + [JOB_REQUESTS[6], JOB_REQUESTS[5]] + JOB_REQUESTS[7:]),
            "garbage-between": b"\x83\x00\x55\x12" + sim_records(JOB_REQUESTS[:3], raw=True) + b"\x82\x55\x55",
        },
        "png": png_seeds(),
    }

    # Frames: every request and answer above, alone; and the same as streams,
    # behind the target's chunk-size byte, with noise in front.
    single = [frame(c, d) for c, d in HANDSHAKE_REQUESTS + JOB_REQUESTS]
    single += [frame(0xC2, b"\x01"), frame(0xB5, STATUS_DATA), frame(*HEARTBEAT_ANSWER), frame(0xE3, b""),
               frame(0x85, bytes([0x11] * 255))]
    for i, f in enumerate(single):
        seeds["frame"][f"frame-{i:02d}"] = f
    requests = b"".join(frame(c, d) for c, d in HANDSHAKE_REQUESTS + JOB_REQUESTS)
    seeds["frame"]["stream-requests"] = b"\x07" + requests
    seeds["frame"]["stream-noise"] = b"\x00" + b"\x00\x12\x55" + frame(0xDC, b"\x04") + b"\x55\x55\x00\xff" + frame(0xB3, b"\x00\x01\x64\x64")
    seeds["frame"]["stream-bad-checksum"] = b"\x3f" + frame(0xB3, b"\x00\x01")[:-3] + b"\x00\xaa\xaa" + frame(0xC2, b"\x01")

    for target, files in seeds.items():
        folder = CORPUS / target
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.iterdir():
            if not old.name.startswith("regression-"):
                old.unlink()
        for name, content in files.items():
            (folder / name).write_bytes(content)


if __name__ == "__main__":
    main()
