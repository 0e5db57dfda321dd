"""Archives for the link download tests.

  zip OUT DIR    every file of DIR, stored under "series/"
  slip OUT       entries whose names try to leave the target folder, and one that does not
  empty OUT      an archive with no entries
"""
import os
import sys
import zipfile

mode, out = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
    if mode == "zip":
        for name in sorted(os.listdir(sys.argv[3])):
            z.write(os.path.join(sys.argv[3], name), "series/" + name)
    elif mode == "slip":
        for name in ["../escape_up.txt", "/escape_abs.txt", "a\\..\\..\\escape_back.txt",
                     "C:escape_drive.txt", "inside/kept.txt"]:
            z.writestr(zipfile.ZipInfo(name), b"payload")
