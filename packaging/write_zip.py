"""Writes a zip of a folder that depends only on the files' contents:
entries in sorted order, every time stamp SOURCE_DATE_EPOCH, fixed
permissions, deflate at level 9.

    python3 packaging/write_zip.py FOLDER ZIP

The entries are named FOLDER's last component/relative path, so the zip
unpacks into a folder of that name.
"""
import os
import sys
import time
import zipfile


def main(folder, zip_path):
    epoch = int(os.environ["SOURCE_DATE_EPOCH"])
    # Zip stores local time without a zone, from 1980 on, in 2-second steps.
    date_time = time.gmtime(max(epoch, 315532800))[:6]
    top = os.path.basename(os.path.normpath(folder))
    names = []
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in files:
            names.append(os.path.relpath(os.path.join(root, name), folder))
    names.sort(key=lambda name: name.replace(os.sep, "/"))
    with zipfile.ZipFile(zip_path, "w") as archive:
        for name in names:
            path = os.path.join(folder, name)
            entry = zipfile.ZipInfo(top + "/" + name.replace(os.sep, "/"), date_time)
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.create_system = 3  # Unix: the permissions below count
            entry.external_attr = 0o100644 << 16
            with open(path, "rb") as source:
                archive.writestr(entry, source.read(), compresslevel=9)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
