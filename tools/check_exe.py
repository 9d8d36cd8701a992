#!/usr/bin/env python3
"""Static check of a built installer, run on the build machine without Wine.

    check_exe.py MANIFEST [--machine i386|amd64]

The manifest (written by the build) names the executable, its machine and the files it carries as blocks.
The check: a PE image of that machine for the Windows GUI subsystem, importing only DLLs that come with
Windows (the program runs alone), and every block carried in a read-only section as a dimension count of 1,
a byte count and the file's bytes unchanged. Prints one line per finding and exits 1 on any failure.
"""
import argparse
import struct
import sys

MACHINES = {"i386": (0x014C, 0x10B), "amd64": (0x8664, 0x20B)}
GUI_SUBSYSTEM = 2
SECTION_WRITABLE = 0x80000000
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "gdi32.dll", "gdiplus.dll", "imm32.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
}


def read_manifest(path):
    exe, machine, blocks = None, None, []
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, _, value = line.rstrip("\n").partition(" ")
            if key == "exe":
                exe = value
            elif key == "machine":
                machine = value
            elif key == "block":
                blocks.append(value)
    return exe, machine, blocks


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        self.subsystem = struct.unpack_from("<H", data, optional + 68)[0]
        directories = optional + (96 if self.magic == 0x10B else 112)
        self.import_rva = struct.unpack_from("<I", data, directories + 8)[0]
        self.sections = []
        table = optional + optional_size
        for k in range(sections):
            name, vsize, vaddr, rawsize, rawptr = struct.unpack_from("<8sIIII", data, table + 40 * k)
            flags = struct.unpack_from("<I", data, table + 40 * k + 36)[0]
            self.sections.append((name.rstrip(b"\0").decode("ascii", "replace"), vaddr, max(vsize, rawsize),
                                  rawptr, rawsize, flags))

    def offset(self, rva):
        for _, vaddr, size, rawptr, _, _ in self.sections:
            if vaddr <= rva < vaddr + size:
                return rawptr + rva - vaddr
        raise ValueError("address 0x%x lies in no section" % rva)

    def section_at(self, file_offset):
        for section in self.sections:
            if section[3] <= file_offset < section[3] + section[4]:
                return section
        return None

    def imported_dlls(self):
        names = []
        at = self.offset(self.import_rva)
        while True:
            name_rva = struct.unpack_from("<I", self.data, at + 12)[0]
            if name_rva == 0:
                return names
            start = self.offset(name_rva)
            names.append(self.data[start:self.data.index(b"\0", start)].decode("ascii"))
            at += 20


def check(manifest, machine_override):
    exe, machine, blocks = read_manifest(manifest)
    machine = machine_override or machine
    failures = []
    with open(exe, "rb") as f:
        data = f.read()
    image = Image(data)
    want_machine, want_magic = MACHINES[machine]
    if image.machine != want_machine or image.magic != want_magic:
        failures.append("machine 0x%04x, optional header 0x%03x: not a %s image" % (image.machine, image.magic, machine))
    if image.subsystem != GUI_SUBSYSTEM:
        failures.append("subsystem %d, not the Windows GUI" % image.subsystem)
    foreign = [dll for dll in image.imported_dlls() if dll.lower() not in SYSTEM_DLLS]
    if foreign:
        failures.append("imports DLLs that do not come with Windows: " + ", ".join(foreign))
    for path in blocks:
        with open(path, "rb") as f:
            content = f.read()
        at = data.find(struct.pack("<ii", 1, len(content)) + content)
        if at < 0:
            failures.append("does not carry %s (%d bytes) as a counted block" % (path, len(content)))
            continue
        section = image.section_at(at)
        if section is None or section[5] & SECTION_WRITABLE:
            failures.append("carries %s outside a read-only section" % path)
    print("%s: %s, %d blocks checked%s" % (exe, machine, len(blocks), "" if failures else ": fine"))
    for failure in failures:
        print("  " + failure)
    return not failures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("manifest")
    parser.add_argument("--machine", choices=sorted(MACHINES))
    args = parser.parse_args()
    try:
        ok = check(args.manifest, args.machine)
    except (OSError, ValueError, struct.error) as error:
        print("%s: %s" % (args.manifest, error))
        ok = False
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
