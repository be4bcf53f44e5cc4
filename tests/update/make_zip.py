#!/usr/bin/env python3
"""Writes a zip archive with Python's zipfile, entries named exactly as given.

make_zip.py OUT SPEC...
  file:NAME=TEXT   a plain file (mode 0644)
  exec:NAME=TEXT   an executable file (mode 0755)
  dir:NAME         a folder entry (NAME ends with "/")
  link:NAME=TARGET a symbolic link entry
  zeros:NAME=MIB   a file of MIB mebibytes of zero bytes, written in pieces
  many:COUNT       COUNT empty files named f0, f1, ...
"""
import sys
import zipfile


def info(name, mode):
    entry = zipfile.ZipInfo(name)
    entry.create_system = 3  # Unix, so that the mode bits count
    entry.external_attr = mode << 16
    entry.compress_type = zipfile.ZIP_DEFLATED
    return entry


def main():
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for entry in sys.argv[2:]:
            kind, _, rest = entry.partition(":")
            name, _, value = rest.partition("=")
            if kind == "file":
                archive.writestr(info(name, 0o100644), value)
            elif kind == "exec":
                archive.writestr(info(name, 0o100755), value)
            elif kind == "dir":
                archive.writestr(info(name, 0o040755), "")
            elif kind == "link":
                archive.writestr(info(name, 0o120777), value)
            elif kind == "zeros":
                with archive.open(info(name, 0o100644), "w", force_zip64=True) as out:
                    piece = bytes(1 << 20)
                    for _ in range(int(value)):
                        out.write(piece)
            elif kind == "many":
                for i in range(int(name)):
                    archive.writestr(info("f%d" % i, 0o100644), "")
            else:
                sys.exit("unknown entry kind: " + kind)


main()
