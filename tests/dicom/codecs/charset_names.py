#!/usr/bin/python3
"""For each DICOM file named, prints one line: the hex of its Specific Character Set, of its
raw Patient's Name, and of pydicom's decoding of that name as UTF-8 (components joined by '='),
separated by spaces. Files without a Patient's Name are skipped."""
import sys
import warnings

import pydicom

warnings.filterwarnings("ignore")

for path in sys.argv[1:]:
    raw = pydicom.dcmread(path)
    raw_charset = raw.get_item((0x0008, 0x0005))
    raw_name = raw.get_item((0x0010, 0x0010))
    if raw_name is None or raw_name.value is None:
        continue
    charset = b"" if raw_charset is None else raw_charset.value
    if not isinstance(charset, bytes):  # pydicom reads (0008,0005) eagerly; put its values back
        values = [charset] if isinstance(charset, str) else list(charset)
        charset = "\\".join(values).encode("ascii")
    name = "=".join(pydicom.dcmread(path).PatientName.components)
    print(charset.hex(), raw_name.value.hex(), name.encode("utf-8").hex(), path)
