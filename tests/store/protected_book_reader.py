#!/usr/bin/python3
"""A second reader and writer of the protected book, made from docs/protected-book.md alone (PyNaCl).

    protected_book_reader.py read BOOK          prints the records as JSON: a list of lists of eleven fields
    protected_book_reader.py entries BOOK       prints the entries after the records (version 2) as JSON: a list
                                                of [name, value]
    protected_book_reader.py write BOOK [PASSES MEMORY [VERSION]]
                                                writes (in version 2, or the VERSION given: 1 has no entries) the
                                                records given as such JSON on standard input, or
                                                {"records": [...], "entries": [[name, value], ...]}

Books of version 1 and 2 are read.

The master password comes from the environment variable VARNOLET_MASTER_PASSWORD, or is asked for.
Exit status: 0 done, 1 bad use, 2 wrong password, 3 damaged book.
"""

import getpass
import json
import os
import sys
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


def read_book(path, password):
    """The records and the entries, or None for a wrong password."""
    book = open(path, "rb").read()
    if len(book) < HEADER + TAG or book[:8] != MAGIC:
        raise Damaged("not a protected book, or cut short")
    header = book[:HEADER]
    version = int.from_bytes(header[8:10], "little")
    if version not in (1, 2) or header[10] != 1 or header[11] != 1:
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
    if version == 2:
        text, section = split_section(text)
    entries = parse_entries(section)
    if not text:
        return [], entries
    lines = text.decode("utf-8").split("\r\n")
    if lines[-1] != "" or (len(lines) - 1) % FIELDS != 0:
        raise Damaged("not eleven lines per record")
    lines = lines[:-1]
    return [[line[1:] for line in lines[i:i + FIELDS]] for i in range(0, len(lines), FIELDS)], entries


def write_book(path, password, records, entries, passes, memory, version=2):
    # Sorted by the first line's bytes, equal ones keeping their order (Python's sort is stable).
    encoded = [b"".join(b"x" + field.encode("utf-8") + b"\r\n" for field in record) for record in records]
    encoded.sort(key=lambda block: block.split(b"\r\n", 1)[0])
    text = b"".join(encoded)
    if entries and version == 2:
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
    if len(argv) < 3 or argv[1] not in ("read", "entries", "write"):
        print(__doc__, file=sys.stderr)
        return 1
    password = password_bytes()
    if argv[1] in ("read", "entries"):
        try:
            opened = read_book(argv[2], password)
        except Damaged as damage:
            print("damaged: %s" % damage, file=sys.stderr)
            return 3
        if opened is None:
            print("wrong password", file=sys.stderr)
            return 2
        json.dump(opened[0] if argv[1] == "read" else opened[1], sys.stdout)
        return 0
    passes = int(argv[3]) if len(argv) > 3 else 3
    memory = int(argv[4]) if len(argv) > 4 else 256 << 20
    given = json.load(sys.stdin)
    records, entries = (given["records"], given.get("entries", [])) if isinstance(given, dict) else (given, [])
    version = int(argv[5]) if len(argv) > 5 else 2
    write_book(argv[2], password, records, entries, passes, memory, version)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
