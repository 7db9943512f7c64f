#!/usr/bin/python3
# Writes a file in the compressed-stream format (60-byte header, then one zlib stream) with
# Python's own zlib: "pack_resource.py <source> <target>".
import struct
import sys
import uuid
import zlib

source, target = sys.argv[1], sys.argv[2]
data = open(source, "rb").read()
stream_id = uuid.UUID("12345678-9abc-def0-1122-334455667788").bytes_le
header = b"ZMQV" + b"ZLIB" + stream_id + struct.pack("<I", 1) + b"python".ljust(32, b"\0")
assert len(header) == 60
open(target, "wb").write(header + zlib.compress(data, 9))
