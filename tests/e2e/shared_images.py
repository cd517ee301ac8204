"""What a program's shared images hold, read from outside it: the segments it made (System V shared
memory, listed in /proc/sysvipc/shm with its pid as their creator), attached read-only. Linux lets
a process attach a segment already marked for removal, as the programs mark theirs at once."""

import ctypes
import os
import signal
import time

SHM_RDONLY = 0o10000

_libc = ctypes.CDLL(None, use_errno=True)
_libc.shmat.restype = ctypes.c_void_p
_libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
_libc.shmdt.argtypes = [ctypes.c_void_p]


def segments(pid):
    """(id, size) of the segments the process made."""
    with open("/proc/sysvipc/shm") as table:
        names = table.readline().split()
        rows = [dict(zip(names, line.split())) for line in table]
    return [(int(r["shmid"]), int(r["size"])) for r in rows if int(r["cpid"]) == pid]


def read(shmid, size):
    address = _libc.shmat(shmid, None, SHM_RDONLY)
    if address in (None, ctypes.c_void_p(-1).value):
        return None  # gone meanwhile
    try:
        return ctypes.string_at(address, size)
    finally:
        _libc.shmdt(address)


def images(pid, width, height):
    """The process's width x height images (0x00RRGGBB words, rows packed, in this machine's
    order) as (r, g, b) byte triples, top row first: a screenshot's layout."""
    found = []
    for shmid, size in segments(pid):
        if size < width * height * 4:
            continue
        data = read(shmid, width * height * 4)
        if data is not None:
            rgb = bytearray(width * height * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
            found.append(bytes(rgb))
    return found


def rows_off(a, b, width):
    """How many rows of two images differ."""
    n = width * 3
    return sum(a[i:i + n] != b[i:i + n] for i in range(0, len(a), n))


def window_lags(server, pid, samples=12):
    """Stops the process now and then, lets the server show every frame it holds back, and
    compares the screen with the process's screen-sized images: a put that left out part of what
    changed leaves the window matching none of them. Returns a message for the first sample that
    matched none, or None."""
    for i in range(samples):
        os.kill(pid, signal.SIGSTOP)
        try:
            time.sleep(0.2)  # past the last tick held back (at most five frames)
            shot = server.screenshot().raw
            held = images(pid, server.width, server.height)
        finally:
            os.kill(pid, signal.SIGCONT)
        if not held:
            return "no shared image of the program's to compare with"
        if shot not in held:
            off = [rows_off(shot, image, server.width) for image in held]
            return (f"sample {i}: the window matches none of the {len(held)} images; "
                    f"rows off: {off}")
        time.sleep(0.05 + 0.07 * (i % 5))  # at different moments of the frames' rhythm
    return None
