#!/usr/bin/env python3
"""Makes the stand-in application archive that the installer carries when no real one is given.

    python3 tools/make_archive.py --vantrel PATH/Vantrel2.exe --zlib1 PATH/zlib1.dll --out OUT.zip

The archive has the folder tree, entry order, sizes and header fields of the shipped product archive; the file
contents are made up (seeded pseudo-random pictures, compressible "libraries", short texts), except
"QuellorinII/Vantrel2.exe", which is the given program byte for byte, and "QuellorinII/zlib1.dll", a real zlib
library: Wine's own user32 loads a zlib1.dll, from the program's folder first, so a made-up one there would keep
the installed program from starting under Wine. The same input always gives the same bytes
(with the same zlib build). Python 3.9 or later, standard library only.
"""
import argparse
import datetime
import os
import random
import struct
import sys
import zlib

TOP = "QuellorinII"
LEVEL = 6                      # zlib level for every deflated entry
UNPACKED_TOTAL = 72_874_922    # bytes of all files together; one library takes up the rest
FILLER = "QuellorinII/GameLogic.dll"
VANTREL = "QuellorinII/Vantrel2.exe"
VANTREL_INDEX = 52             # renamed product: kept where its old name sorted
LOCAL_TZ = datetime.timedelta(hours=8)   # DOS times are local (UTC+8); NTFS times are UTC
FIRST_DAY = datetime.datetime(2014, 8, 9)
LAST_DAY = datetime.datetime(2015, 3, 12, 23, 59, 58)
RANDOM_SHARE = 0.027          # share of incompressible blocks in a library

# Every entry: name ("/" separators, folders end in "/"), kind, size (None: chosen from the seed).
ENTRIES = [
    (TOP + "/", "folder", 0),
    # Top folder: the program, 10 libraries, 16 support libraries of the run time, one shell link.
    (TOP + "/AudioEngine.dll", "library", None),
    (TOP + "/CoreRender.dll", "library", 13_030_920),
    (TOP + "/d3dx9_43.dll", "support", None),
    (TOP + "/DbgHelp.dll", "support", None),
    (TOP + "/DevIL.dll", "support", None),
    (TOP + "/dinput8.dll", "support", None),
    (TOP + "/DispatchCore.dll", "library", None),
    (TOP + "/DotNetZip.dll", "support", None),
    (TOP + "/DrawKit.dll", "library", None),
    (TOP + "/DSPFilter.dll", "support", None),
    (VANTREL, "program", None),
    (TOP + "/Dump/", "folder", 0),
    (TOP + "/Effects.dll", "library", None),
    (TOP + "/FreeImage.dll", "support", None),
    (TOP + "/freetype6.dll", "support", None),
    (FILLER, "library", None),
    (TOP + "/Homepage.lnk", "link", 791),
    (TOP + "/hunspell.dll", "support", None),
    (TOP + "/IconLib.dll", "library", None),
    (TOP + "/libcurl.dll", "support", None),
    (TOP + "/libeay32.dll", "support", None),
    (TOP + "/lua51.dll", "support", None),
    (TOP + "/msvcp120.dll", "support", None),
    (TOP + "/msvcr120.dll", "support", None),
    (TOP + "/NetCore.dll", "library", None),
    (TOP + "/Physics.dll", "library", None),
    (TOP + "/ssleay32.dll", "support", None),
    (TOP + "/UIEngine.dll", "library", None),
    (TOP + "/zlib1.dll", "zlib", None),
    # Data: two libraries, a settings file, an empty log.
    (TOP + "/Data/", "folder", 0),
    (TOP + "/Data/Crash.log", "empty", 0),
    (TOP + "/Data/Plugin.dll", "library", 13_030_870),
    (TOP + "/Data/Runtime.dll", "library", 13_030_920),
    (TOP + "/Data/Settings.cfg", "settings", 114),
    (TOP + "/Data/Background/", "folder", 0),
    (TOP + "/Data/Background/Background.ini", "ini", 18),
    (TOP + "/Data/Background/Default.jpg", "jpeg", 305_419),
    (TOP + "/Data/Background/Default.png", "png", 3_950_053),
    (TOP + "/Data/Background/Jpg/", "folder", 0),
    *[(TOP + "/Data/Background/Jpg/%02d.jpg" % n, "jpeg", None) for n in range(1, 13)],
    (TOP + "/Data/Background/Png/", "folder", 0),
    *[(TOP + "/Data/Background/Png/%02d.png" % n, "png", None) for n in range(1, 13)],
    (TOP + "/Data/That/", "folder", 0),
    (TOP + "/Data/That/License.txt", "license", 470),
    (TOP + "/Data/That/Version.txt", "version", 8),
    (TOP + "/Data/That/公告.txt", "notice", 922),
    (TOP + "/Data/That/日期.txt", "date", 8),
    (TOP + "/Data/That/说明.txt", "readme", 519),
    (TOP + "/Icon/", "folder", 0),
    *[(TOP + "/Icon/%d.png" % n, "icon", 26_417) for n in range(1, 36)],
]

# Where the folders and the named files must stand (entries counted from 0, folders included).
EXPECTED_LAYOUT = {
    0: TOP + "/", 4: TOP + "/Data/", 5: TOP + "/Data/Background/", 9: TOP + "/Data/Background/Jpg/",
    22: TOP + "/Data/Background/Png/", 39: TOP + "/Data/That/", 52: VANTREL, 53: TOP + "/Dump/",
    60: TOP + "/Icon/", 61: TOP + "/IconLib.dll", 62: TOP + "/Icon/1.png", 96: TOP + "/Icon/9.png",
}


def sort_key(name):
    """Path with "\\", no closing separator, ASCII letters upper-cased (GBK trail bytes left alone)."""
    raw = name.rstrip("/").replace("/", "\\").encode("gbk")
    out = bytearray()
    i = 0
    while i < len(raw):
        b = raw[i]
        if b >= 0x81 and i + 1 < len(raw):      # GBK double-byte character: copied as it is
            out += raw[i:i + 2]
            i += 2
            continue
        out.append(b - 32 if 0x61 <= b <= 0x7A else b)
        i += 1
    return bytes(out)


def ordered_entries():
    others = sorted((e for e in ENTRIES if e[0] != VANTREL), key=lambda e: sort_key(e[0]))
    program = [e for e in ENTRIES if e[0] == VANTREL]
    entries = others[:VANTREL_INDEX] + program + others[VANTREL_INDEX:]
    for index, name in EXPECTED_LAYOUT.items():
        if entries[index][0] != name:
            sys.exit("layout broken: entry %d is %s, expected %s" % (index, entries[index][0], name))
    if len(entries) != 107 or sum(e[1] == "folder" for e in entries) != 8:
        sys.exit("layout broken: wrong number of entries")
    return entries


def choose_sizes(entries, vantrel_size, zlib_size):
    """Sizes of the files the table leaves open; the filler library makes the total come out exact."""
    rng = random.Random(1291)
    sizes = {}
    for name, kind, size in entries:
        if size is not None:
            sizes[name] = size
        elif kind == "program":
            sizes[name] = vantrel_size
        elif kind == "zlib":
            sizes[name] = zlib_size
        elif kind == "library":
            sizes[name] = rng.randrange(700_000, 2_200_000)
        elif kind == "support":
            sizes[name] = rng.randrange(90_000, 700_000)
        elif kind == "jpeg":
            sizes[name] = rng.randrange(140_000, 260_000)
        elif kind == "png":
            sizes[name] = rng.randrange(220_000, 380_000)
        else:
            raise ValueError(name)
    rest = UNPACKED_TOTAL - sum(v for k, v in sizes.items() if k != FILLER)
    if rest < 100_000:
        sys.exit("Vantrel2.exe and zlib1.dll are too large for the stand-in archive (%d bytes)"
                 % (vantrel_size + zlib_size))
    sizes[FILLER] = rest
    return sizes


# ---- file contents ----------------------------------------------------------------------------------------------

def seed_of(name, size):
    return zlib.crc32(name.encode("gbk")) ^ (size << 1)


def library_bytes(seed, size):
    """Looks and compresses like a compiled library: an "MZ" header, code-like runs of recurring fragments,
    zero padding and now and then incompressible data."""
    rng = random.Random(seed)
    fragments = [rng.randbytes(rng.randint(8, 40)) for _ in range(64)]
    out = bytearray(b"MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff\x00\x00")
    out += bytes(48) + b"This program cannot be run in DOS mode.\r\r\n$" + bytes(20)
    while len(out) < size:
        x = rng.random()
        if x < RANDOM_SHARE:
            out += rng.randbytes(4096)
        elif x < RANDOM_SHARE + 0.1:
            out += bytes(rng.choice((512, 1024, 2048)))
        else:
            out += b"".join(rng.choices(fragments, k=150))
    return bytes(out[:size])


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(seed, size, width, height):
    """A PNG signature, header and end chunk around one data chunk of pseudo-random bytes."""
    head = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    tail = png_chunk(b"IEND", b"")
    body = random.Random(seed).randbytes(size - len(head) - len(tail) - 12)
    return head + png_chunk(b"IDAT", body) + tail


def jpeg_bytes(seed, size):
    """JFIF start and frame header, pseudo-random scan bytes, end-of-image code."""
    head = (b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x01\x00\x48\x00\x48\x00\x00"
            b"\xff\xc0\x00\x11\x08" + struct.pack(">HH", 1080, 1920) + b"\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01")
    body = random.Random(seed).randbytes(size - len(head) - 2)
    return head + body + b"\xff\xd9"


def link_bytes(size):
    """A shell link header (CLSID 00021401-...) followed by made-up link data."""
    head = struct.pack("<I16sIIQQQIiIHHII", 0x4C,
                       bytes.fromhex("0114020000000000c000000000000046"), 0x9B, 0x20,
                       0x01D0280A5C3B8000, 0x01D0280A5C3B8000, 0x01D0280A5C3B8000, 1_241_088, 0, 1, 0, 0, 0, 0)
    text = "D:\\Program Files\\QuellorinII\\Vantrel2.exe".encode("utf-16-le")
    body = bytearray(head)
    rng = random.Random(791)
    while len(body) < size:
        body += text + bytes(6) + rng.randbytes(40)
    return bytes(body[:size])


def fit_text(text, size):
    """GBK text cut or padded with blanks to exactly size bytes, never splitting a character."""
    raw = text.encode("gbk")
    cut = b""
    for ch in text:
        piece = ch.encode("gbk")
        if len(cut) + len(piece) > size:
            break
        cut += piece
    return cut + b" " * (size - len(cut)) if len(raw) >= size else raw + b" " * (size - len(raw))


TEXTS = {
    "license": "QuellorinII End User License\r\n\r\n" +
               "This software is provided as is, without warranty of any kind. You may install and use it on "
               "any number of computers for your own purposes. You may not sell, rent or lend it, nor remove "
               "its notices. The authors are not liable for any damage arising from its use. Third-party "
               "libraries shipped with it are covered by their own licenses, listed in the program's about "
               "box. By installing the software you accept these terms.\r\n" * 2,
    "notice": "QuellorinII 公告\r\n\r\n" +
              "感谢您使用本软件。本版本修正了若干已知问题，提高了运行的稳定性，并改进了界面的显示效果。"
              "如遇到任何问题，请访问论坛官网反馈，我们会尽快处理。\r\n" * 6,
    "readme": "使用说明\r\n\r\n" +
              "一、运行主程序前请关闭杀毒软件的实时监控。\r\n二、首次运行时程序会自动创建配置文件。\r\n"
              "三、背景图片可在设置中更换。\r\n四、更多帮助请访问论坛。\r\n" * 3,
    "settings": "[General]\r\nLanguage=936\r\nSkin=Default\r\nAutoUpdate=1\r\nStartMinimized=0\r\n"
                "[Network]\r\nTimeout=30\r\nRetry=3\r\nProxy=\r\n[Log]\r\nLevel=2\r\n",
}


def file_bytes(name, kind, size, given):
    seed = seed_of(name, size)
    if kind in given:
        return given[kind]
    if kind in ("library", "support"):
        # Files of equal size share their content, as copies of one library do.
        return library_bytes(size, size) if size == 13_030_920 else library_bytes(seed, size)
    if kind == "png":
        return png_bytes(seed, size, 1920, 1080)
    if kind == "icon":
        return png_bytes(seed, size, 128, 128)
    if kind == "jpeg":
        return jpeg_bytes(seed, size)
    if kind == "link":
        return link_bytes(size)
    if kind == "empty":
        return b""
    if kind == "ini":
        return fit_text("[Bg]\r\nCurrent=01\r\n", size)
    if kind == "version":
        return fit_text("1.2.91\r\n", size)
    if kind == "date":
        return fit_text("20150312", size)
    return fit_text(TEXTS[kind], size)


# ---- times ----------------------------------------------------------------------------------------------------------

def filetime(utc):
    return (utc - datetime.datetime(1601, 1, 1)) // datetime.timedelta(microseconds=1) * 10


def entry_times(rng):
    """DOS date and time (local), and NTFS modification, access and creation times (UTC) that agree with it."""
    span = int((LAST_DAY - FIRST_DAY).total_seconds()) // 2
    local = FIRST_DAY + datetime.timedelta(seconds=2 * rng.randrange(span + 1))
    dos_time = (local.hour << 11) | (local.minute << 5) | (local.second // 2)
    dos_date = ((local.year - 1980) << 9) | (local.month << 5) | local.day
    mtime = filetime(local - LOCAL_TZ) + rng.randrange(20_000_000)          # within the 2-second step
    first = filetime(FIRST_DAY - LOCAL_TZ)
    last = filetime(LAST_DAY - LOCAL_TZ)
    ctime = rng.randint(first, mtime)
    atime = rng.randint(mtime, max(mtime, last))
    return dos_time, dos_date, mtime, atime, ctime


# ---- the archive ----------------------------------------------------------------------------------------------------

def build(vantrel, zlib1):
    entries = ordered_entries()
    sizes = choose_sizes(entries, len(vantrel), len(zlib1))
    given = {"program": vantrel, "zlib": zlib1}
    rng = random.Random(20150312)
    local_part = bytearray()
    central = bytearray()
    cache = {}
    for name, kind, _ in entries:
        raw_name = name.encode("gbk")
        dos_time, dos_date, mtime, atime, ctime = entry_times(rng)
        if kind == "folder":
            method, needed, crc, packed, size, attributes = 0, 10, 0, b"", 0, 0x10
        else:
            data = file_bytes(name, kind, sizes[name], given)
            assert len(data) == sizes[name], name
            key = (zlib.crc32(data), len(data))
            if key not in cache:
                z = zlib.compressobj(LEVEL, zlib.DEFLATED, -15)
                cache[key] = z.compress(data) + z.flush()
            method, needed, crc, packed, size, attributes = 8, 20, key[0], cache[key], len(data), 0x20
        offset = len(local_part)
        local_part += struct.pack("<IHHHHHIIIHH", 0x04034B50, needed, 0, method, dos_time, dos_date,
                                  crc, len(packed), size, len(raw_name), 0)
        local_part += raw_name + packed
        ntfs = struct.pack("<HHIHHQQQ", 0x000A, 32, 0, 0x0001, 24, mtime, atime, ctime)
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 0x003F, needed, 0, method, dos_time, dos_date,
                               crc, len(packed), size, len(raw_name), len(ntfs), 0, 0, 0, attributes, offset)
        central += raw_name + ntfs
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(local_part), 0)
    return bytes(local_part + central + end)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vantrel", required=True, help="the program to store as QuellorinII/Vantrel2.exe")
    parser.add_argument("--zlib1", required=True, help="the zlib library to store as QuellorinII/zlib1.dll")
    parser.add_argument("--out", required=True, help="archive to write")
    args = parser.parse_args()
    with open(args.vantrel, "rb") as f:
        vantrel = f.read()
    with open(args.zlib1, "rb") as f:
        zlib1 = f.read()
    archive = build(vantrel, zlib1)
    temp = args.out + ".part"
    with open(temp, "wb") as f:
        f.write(archive)
    os.replace(temp, args.out)


if __name__ == "__main__":
    main()
