#!/usr/bin/python3
"""A second reader and writer of the protected book, made from docs/protected-book.md alone (PyNaCl).

    protected_book_reader.py read BOOK          prints the records as JSON: a list of lists of eleven fields
    protected_book_reader.py full BOOK          prints the records whole as JSON: a list of objects
                                                {"fields": [eleven], "id": hex, "created": ms, "changed": [16 ms],
                                                 "code": text, "notes": text, "urls": [...],
                                                 "own": [[name, value, hidden], ...], "tags": [...],
                                                 "check": true when the record is left out of the check}
                                                (version 3; older books give the fields alone)
    protected_book_reader.py entries BOOK       prints the entries after the records (version 2 and 3) as JSON: a
                                                list of [name, value]
    protected_book_reader.py write BOOK [PASSES MEMORY [VERSION]]
                                                writes (in version 3, or the VERSION given: 1 has no entries, 1 and
                                                2 no identities or extras) the records given as such JSON on
                                                standard input (lists of eleven fields, or objects as "full" prints
                                                them; a record without an id gets a random one, created now), or
                                                {"records": [...], "entries": [[name, value], ...]}

Books of version 1, 2 and 3 are read.

The master password comes from the environment variable VARNOLET_MASTER_PASSWORD, or is asked for.
Exit status: 0 done, 1 bad use, 2 wrong password, 3 damaged book.
"""

import getpass
import json
import os
import sys
import time
import unicodedata

import nacl.bindings
import nacl.encoding
import nacl.exceptions
import nacl.hash
import nacl.pwhash
import nacl.utils

MAGIC = bytes([0x0A, 0x00]) + b"PBOOK" + bytes([0x1A])
HEADER = 128
TAG = 16
FIELDS = 11
PARTS = 16  # the eleven fields, then the code, the notes, the web locations, the own fields, the tags
ESCAPED = b"%\t\n\r\0,"


class Damaged(Exception):
    pass


def blake2b(data, key=b""):
    return nacl.hash.blake2b(data, digest_size=32, key=key, encoder=nacl.encoding.RawEncoder)


def password_bytes():
    text = os.environ.get("VARNOLET_MASTER_PASSWORD")
    if text is None:
        text = getpass.getpass("Master password: ")
    return unicodedata.normalize("NFC", text).encode("utf-8")


def derive(password, salt, passes, memory):
    keys = nacl.pwhash.argon2id.kdf(64, password, salt, opslimit=passes, memlimit=memory)
    return keys[:32], keys[32:]


def split_section(text):
    """The records' text and the entries' lines of a version 2 text: the section begins at the first NUL that
    begins a line."""
    at = text.find(b"\0")
    while at > 0 and text[at - 1:at] != b"\n":
        at = text.find(b"\0", at + 1)
    if at < 0:
        return text, b""
    return text[:at], text[at + 1:]


def parse_entries(lines):
    entries = []
    for line in lines.split(b"\n"):
        name, colon, value = line.partition(b": ")
        if colon and name and all(c in b"abcdefghijklmnopqrstuvwxyz0123456789-" for c in name):
            entries.append([name.decode("ascii"), value.decode("utf-8")])
    return entries


def unescape(value):
    out = bytearray()
    i = 0
    while i < len(value):
        if value[i:i + 1] != b"%":
            out += value[i:i + 1]
            i += 1
            continue
        code = value[i + 1:i + 3]
        if len(code) != 2 or any(c not in b"0123456789ABCDEF" for c in code) or int(code, 16) not in ESCAPED:
            raise Damaged("a bad escape")
        out.append(int(code, 16))
        i += 3
    return out.decode("utf-8")


def escape(text):
    return b"".join(b"%%%02X" % c if c in ESCAPED else bytes([c]) for c in text.encode("utf-8"))


def read_identity(line):
    """A record's twelfth line (marker included) as the object "full" prints, less its fields."""
    items = [item.partition(b"=") for item in line[1:].split(b"\t")]
    if len(items) < 3 or [name for name, _, _ in items[:3]] != [b"id", b"created", b"changed"]:
        raise Damaged("an identity line without id, created and changed")
    record = {"code": "", "notes": "", "urls": [], "own": [], "tags": [], "check": False}
    ident = items[0][2].decode("ascii")
    if len(ident) != 32 or any(c not in "0123456789abcdef" for c in ident):
        raise Damaged("a bad id")
    record["id"] = ident
    if not items[1][2].isdigit():
        raise Damaged("a bad creation time")
    record["created"] = int(items[1][2])
    changed = items[2][2].split(b",")
    if len(changed) != PARTS or any(t and not t.isdigit() for t in changed):
        raise Damaged("bad change times")
    record["changed"] = [int(t) if t else record["created"] for t in changed]
    order = ["code", "notes", "url", "field", "tag", "check"]
    last = -1
    for name, equals, value in items[3:]:
        name = name.decode("ascii", "replace")
        if not equals or name not in order:
            raise Damaged("an unknown item %r" % name)
        rank = order.index(name)
        if rank < last or (rank == last and name in ("code", "notes", "check")):
            raise Damaged("items out of order")
        last = rank
        if name == "field":
            kind, _, rest = value.partition(b",")
            own_name, comma, own_value = rest.partition(b",")
            if kind not in (b"s", b"h") or not comma:
                raise Damaged("a bad own field")
            record["own"].append([unescape(own_name), unescape(own_value), kind == b"h"])
        elif name == "check":
            if value != b"ignore":
                raise Damaged("a bad check flag")
            record["check"] = True
        elif name in ("code", "notes"):
            record[name] = unescape(value)
        else:
            record[name + "s"].append(unescape(value))
    return record


def identity_line(record):
    created = record["created"]
    line = b"xid=" + record["id"].encode("ascii") + b"\tcreated=%d" % created + b"\tchanged="
    line += b",".join(b"" if t == created else b"%d" % t for t in record["changed"])
    items = []
    if record.get("code"):
        items.append(b"code=" + escape(record["code"]))
    if record.get("notes"):
        items.append(b"notes=" + escape(record["notes"]))
    items += [b"url=" + escape(url) for url in record.get("urls", [])]
    items += [b"field=" + (b"h," if hidden else b"s,") + escape(name) + b"," + escape(value)
              for name, value, hidden in record.get("own", [])]
    items += [b"tag=" + escape(tag) for tag in record.get("tags", [])]
    if record.get("check"):
        items.append(b"check=ignore")
    return b"\t".join([line] + items) + b"\r\n"


def read_book(path, password):
    """The records and the entries, or None for a wrong password."""
    book = open(path, "rb").read()
    if len(book) < HEADER + TAG or book[:8] != MAGIC:
        raise Damaged("not a protected book, or cut short")
    header = book[:HEADER]
    version = int.from_bytes(header[8:10], "little")
    if version not in (1, 2, 3) or header[10] != 1 or header[11] != 1:
        raise Damaged("unknown version or algorithm")
    passes = int.from_bytes(header[12:16], "little")
    memory = int.from_bytes(header[16:24], "little")
    if not (1 <= passes <= 32 and 8192 <= memory <= 1 << 30 and memory % 1024 == 0 and passes * memory <= 1 << 32):
        raise Damaged("absurd costs")
    if blake2b(header[:96]) != header[96:128]:
        raise Damaged("header checksum")
    cipher_key, check_key = derive(password, header[24:40], passes, memory)
    if blake2b(header[:40], check_key) != header[40:72]:
        return None
    try:
        text = nacl.bindings.crypto_aead_xchacha20poly1305_ietf_decrypt(book[HEADER:], header, header[72:96],
                                                                        cipher_key)
    except nacl.exceptions.CryptoError:
        raise Damaged("the tag does not match")
    section = b""
    if version >= 2:
        text, section = split_section(text)
    entries = parse_entries(section)
    if not text:
        return [], entries
    per_record = FIELDS + 1 if version >= 3 else FIELDS
    lines = text.split(b"\r\n")
    if lines[-1] != b"" or (len(lines) - 1) % per_record != 0:
        raise Damaged("not %d lines per record" % per_record)
    lines = lines[:-1]
    records = []
    for i in range(0, len(lines), per_record):
        record = read_identity(lines[i + FIELDS]) if version >= 3 else {}
        record["fields"] = [line[1:].decode("utf-8") for line in lines[i:i + FIELDS]]
        records.append(record)
    ids = [record["id"] for record in records if "id" in record]
    if len(set(ids)) != len(ids):
        raise Damaged("an identity twice")
    return records, entries


def write_book(path, password, records, entries, passes, memory, version=3):
    now = int(time.time() * 1000)
    encoded = []
    for record in records:
        if isinstance(record, list):
            record = {"fields": record}
        block = b"".join(b"x" + field.encode("utf-8") + b"\r\n" for field in record["fields"])
        if version >= 3:
            if "id" not in record:
                record = dict(record, id=nacl.utils.random(16).hex(), created=now, changed=[now] * PARTS)
            block += identity_line(record)
        encoded.append(block)
    # Sorted by the first line's bytes, equal ones keeping their order (Python's sort is stable).
    encoded.sort(key=lambda block: block.split(b"\r\n", 1)[0])
    text = b"".join(encoded)
    if entries and version >= 2:
        text += b"\0" + b"".join(name.encode("ascii") + b": " + value.encode("utf-8") + b"\n"
                                  for name, value in entries)
    start = bytearray(MAGIC)
    start += version.to_bytes(2, "little") + bytes([1, 1])
    start += passes.to_bytes(4, "little") + memory.to_bytes(8, "little")
    start += nacl.utils.random(16)
    cipher_key, check_key = derive(password, bytes(start[24:40]), passes, memory)
    start += blake2b(bytes(start), check_key)
    header = bytes(start) + nacl.utils.random(24)
    header += blake2b(header)
    sealed = nacl.bindings.crypto_aead_xchacha20poly1305_ietf_encrypt(text, header, header[72:96], cipher_key)
    copy = path + ".second-writer"
    with open(copy, "wb") as out:
        out.write(header + sealed)
        out.flush()
        os.fsync(out.fileno())
    os.replace(copy, path)
    directory = os.open(os.path.dirname(os.path.abspath(path)), os.O_RDONLY)
    os.fsync(directory)
    os.close(directory)


def main(argv):
    if len(argv) < 3 or argv[1] not in ("read", "full", "entries", "write"):
        print(__doc__, file=sys.stderr)
        return 1
    password = password_bytes()
    if argv[1] in ("read", "full", "entries"):
        try:
            opened = read_book(argv[2], password)
        except Damaged as damage:
            print("damaged: %s" % damage, file=sys.stderr)
            return 3
        if opened is None:
            print("wrong password", file=sys.stderr)
            return 2
        records, entries = opened
        shown = {"read": [record["fields"] for record in records], "full": records, "entries": entries}
        json.dump(shown[argv[1]], sys.stdout)
        return 0
    passes = int(argv[3]) if len(argv) > 3 else 3
    memory = int(argv[4]) if len(argv) > 4 else 256 << 20
    given = json.load(sys.stdin)
    records, entries = (given["records"], given.get("entries", [])) if isinstance(given, dict) else (given, [])
    version = int(argv[5]) if len(argv) > 5 else 3
    write_book(argv[2], password, records, entries, passes, memory, version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
