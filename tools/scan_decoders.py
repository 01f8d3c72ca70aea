#!/usr/bin/env python3
"""Compares the program's legacy decoders with a second, independent transcription of the
WHATWG Encoding Standard's decoders (below, written as the standard states them: an I/O
queue, handlers that return "continue", "finished", an error or code points, and "prepend").

    python3 tools/scan_decoders.py BUILD_DIR/tools/decode_records [INDEX_DIR]

Decodes every single byte in every legacy encoding, and every two-byte sequence in the
multi-byte ones, with both, and prints how many sequences differ per encoding.
"""

import collections
import pathlib
import subprocess
import sys

CONTINUE, FINISHED, ERROR = "continue", "finished", "error"
END = None  # end-of-queue

SINGLE_BYTE = ["ibm866", "iso-8859-2", "iso-8859-3", "iso-8859-4", "iso-8859-5", "iso-8859-6", "iso-8859-7",
               "iso-8859-8", "iso-8859-10", "iso-8859-13", "iso-8859-14", "iso-8859-15", "iso-8859-16",
               "koi8-r", "koi8-u", "macintosh", "windows-874", "windows-1250", "windows-1251", "windows-1252",
               "windows-1253", "windows-1254", "windows-1255", "windows-1256", "windows-1257", "windows-1258",
               "x-mac-cyrillic"]
MULTI_BYTE = ["gbk", "gb18030", "big5", "euc-jp", "iso-2022-jp", "shift_jis", "euc-kr"]


def load(directory, name):
    index = {}
    for line in (directory / f"index-{name}.txt").read_text(encoding="utf-8").split("\n"):
        if line.strip() and not line.startswith("#"):
            pointer, code_point = line.split("\t")[:2]
            index[int(pointer)] = int(code_point, 16)
    return index


def is_ascii(byte):
    return byte is not END and byte < 0x80


def end_after_lead(state):
    """The end of the queue in a decoder whose only state is a lead byte."""
    if state["lead"]:
        state["lead"] = 0
        return ERROR
    return FINISHED


def pair_result(queue, code_point, byte):
    """A two-byte sequence's code point, or an error that prepends an ASCII second byte."""
    if code_point is not None:
        return [code_point]
    if is_ascii(byte):
        queue.appendleft(byte)
    return ERROR


class Indexes:
    def __init__(self, directory):
        self.directory = directory
        self.cache = {}

    def __getitem__(self, name):
        if name not in self.cache:
            self.cache[name] = load(self.directory, name)
        return self.cache[name]

    def ranges_code_point(self, pointer):
        if (39419 < pointer < 189000) or pointer > 1237575:
            return None
        if pointer == 7457:
            return 0xE7C7
        if pointer >= 189000:
            return 0x10000 + pointer - 189000
        ranges = self["gb18030-ranges"]
        offset = max(p for p in ranges if p <= pointer)
        return ranges[offset] + pointer - offset


def single_byte_decoder(index):
    def handler(queue, byte):
        if byte is END:
            return FINISHED
        if is_ascii(byte):
            return [byte]
        code_point = index.get(byte - 0x80)
        return ERROR if code_point is None else [code_point]
    return handler


def gb18030_decoder(indexes):
    state = {"first": 0, "second": 0, "third": 0}

    def handler(queue, byte):
        if byte is END and state["first"] == state["second"] == state["third"] == 0:
            return FINISHED
        if byte is END:
            state.update(first=0, second=0, third=0)
            return ERROR
        if state["third"]:
            if not 0x30 <= byte <= 0x39:
                queue.extendleft(reversed([state["second"], state["third"], byte]))
                state.update(first=0, second=0, third=0)
                return ERROR
            first, second, third = state["first"], state["second"], state["third"]
            code_point = indexes.ranges_code_point((((first - 0x81) * 10 + second - 0x30) * 126 + third - 0x81) * 10
                                                   + byte - 0x30)
            state.update(first=0, second=0, third=0)
            return ERROR if code_point is None else [code_point]
        if state["second"]:
            if 0x81 <= byte <= 0xFE:
                state["third"] = byte
                return CONTINUE
            queue.extendleft(reversed([state["second"], byte]))
            state.update(first=0, second=0)
            return ERROR
        if state["first"]:
            if 0x30 <= byte <= 0x39:
                state["second"] = byte
                return CONTINUE
            lead, pointer = state["first"], None
            state["first"] = 0
            offset = 0x40 if byte < 0x7F else 0x41
            if 0x40 <= byte <= 0x7E or 0x80 <= byte <= 0xFE:
                pointer = (lead - 0x81) * 190 + (byte - offset)
            code_point = None if pointer is None else indexes["gb18030"].get(pointer)
            return pair_result(queue, code_point, byte)
        if is_ascii(byte):
            return [byte]
        if byte == 0x80:
            return [0x20AC]
        if 0x81 <= byte <= 0xFE:
            state["first"] = byte
            return CONTINUE
        return ERROR
    return handler


def big5_decoder(indexes):
    state = {"lead": 0}

    def handler(queue, byte):
        if byte is END:
            return end_after_lead(state)
        if state["lead"]:
            lead, pointer = state["lead"], None
            state["lead"] = 0
            offset = 0x40 if byte < 0x7F else 0x62
            if 0x40 <= byte <= 0x7E or 0xA1 <= byte <= 0xFE:
                pointer = (lead - 0x81) * 157 + (byte - offset)
            special = {1133: [0xCA, 0x304], 1135: [0xCA, 0x30C], 1164: [0xEA, 0x304], 1166: [0xEA, 0x30C]}
            if pointer in special:
                return special[pointer]
            code_point = None if pointer is None else indexes["big5"].get(pointer)
            return pair_result(queue, code_point, byte)
        if is_ascii(byte):
            return [byte]
        if 0x81 <= byte <= 0xFE:
            state["lead"] = byte
            return CONTINUE
        return ERROR
    return handler


def euc_jp_decoder(indexes):
    state = {"lead": 0, "jis0212": False}

    def handler(queue, byte):
        if byte is END:
            return end_after_lead(state)
        if state["lead"] == 0x8E and 0xA1 <= byte <= 0xDF:
            state["lead"] = 0
            return [0xFF61 - 0xA1 + byte]
        if state["lead"] == 0x8F and 0xA1 <= byte <= 0xFE:
            state["jis0212"] = True
            state["lead"] = byte
            return CONTINUE
        if state["lead"]:
            lead = state["lead"]
            state["lead"] = 0
            code_point = None
            if 0xA1 <= lead <= 0xFE and 0xA1 <= byte <= 0xFE:
                index = indexes["jis0212" if state["jis0212"] else "jis0208"]
                code_point = index.get((lead - 0xA1) * 94 + byte - 0xA1)
            state["jis0212"] = False
            return pair_result(queue, code_point, byte)
        if is_ascii(byte):
            return [byte]
        if byte in (0x8E, 0x8F) or 0xA1 <= byte <= 0xFE:
            state["lead"] = byte
            return CONTINUE
        return ERROR
    return handler


def iso_2022_jp_decoder(indexes):
    state = {"state": "ascii", "output state": "ascii", "lead": 0, "output": False}

    def handler(queue, byte):
        current = state["state"]
        if current in ("ascii", "roman", "katakana", "lead byte"):
            if byte == 0x1B:
                state["state"] = "escape start"
                return CONTINUE
            if byte is END:
                return FINISHED
            state["output"] = False
            if current == "lead byte":
                if 0x21 <= byte <= 0x7E:
                    state["lead"] = byte
                    state["state"] = "trail byte"
                    return CONTINUE
                return ERROR
            if current == "katakana":
                return [0xFF61 - 0x21 + byte] if 0x21 <= byte <= 0x5F else ERROR
            if current == "roman" and byte == 0x5C:
                return [0xA5]
            if current == "roman" and byte == 0x7E:
                return [0x203E]
            if byte <= 0x7F and byte not in (0x0E, 0x0F):
                return [byte]
            return ERROR
        if current == "trail byte":
            if byte == 0x1B:
                state["state"] = "escape start"
                return ERROR
            state["state"] = "lead byte"
            if byte is END:
                queue.appendleft(END)
                return ERROR
            if 0x21 <= byte <= 0x7E:
                code_point = indexes["jis0208"].get((state["lead"] - 0x21) * 94 + byte - 0x21)
                return ERROR if code_point is None else [code_point]
            return ERROR
        if current == "escape start":
            if byte in (0x24, 0x28):
                state["lead"] = byte
                state["state"] = "escape"
                return CONTINUE
            if byte is not END:
                queue.appendleft(byte)
            state["output"] = False
            state["state"] = state["output state"]
            return ERROR
        lead = state["lead"]
        state["lead"] = 0
        new_state = {(0x28, 0x42): "ascii", (0x28, 0x4A): "roman", (0x28, 0x49): "katakana",
                     (0x24, 0x40): "lead byte", (0x24, 0x42): "lead byte"}.get((lead, byte))
        if new_state is not None:
            state["state"] = state["output state"] = new_state
            output = state["output"]
            state["output"] = True
            return CONTINUE if not output else ERROR
        queue.extendleft(reversed([lead] if byte is END else [lead, byte]))
        state["output"] = False
        state["state"] = state["output state"]
        return ERROR
    return handler


def shift_jis_decoder(indexes):
    state = {"lead": 0}

    def handler(queue, byte):
        if byte is END:
            return end_after_lead(state)
        if state["lead"]:
            lead, pointer = state["lead"], None
            state["lead"] = 0
            offset = 0x40 if byte < 0x7F else 0x41
            lead_offset = 0x81 if lead < 0xA0 else 0xC1
            if 0x40 <= byte <= 0x7E or 0x80 <= byte <= 0xFC:
                pointer = (lead - lead_offset) * 188 + byte - offset
            if pointer is not None and 8836 <= pointer <= 10715:
                return [0xE000 - 8836 + pointer]
            code_point = None if pointer is None else indexes["jis0208"].get(pointer)
            return pair_result(queue, code_point, byte)
        if is_ascii(byte) or byte == 0x80:
            return [byte]
        if 0xA1 <= byte <= 0xDF:
            return [0xFF61 - 0xA1 + byte]
        if 0x81 <= byte <= 0x9F or 0xE0 <= byte <= 0xFC:
            state["lead"] = byte
            return CONTINUE
        return ERROR
    return handler


def euc_kr_decoder(indexes):
    state = {"lead": 0}

    def handler(queue, byte):
        if byte is END:
            return end_after_lead(state)
        if state["lead"]:
            lead, pointer = state["lead"], None
            state["lead"] = 0
            if 0x41 <= byte <= 0xFE:
                pointer = (lead - 0x81) * 190 + (byte - 0x41)
            code_point = None if pointer is None else indexes["euc-kr"].get(pointer)
            return pair_result(queue, code_point, byte)
        if is_ascii(byte):
            return [byte]
        if 0x81 <= byte <= 0xFE:
            state["lead"] = byte
            return CONTINUE
        return ERROR
    return handler


def new_decoder(encoding, indexes):
    if encoding in SINGLE_BYTE:
        return single_byte_decoder(indexes[encoding])
    return {"gbk": gb18030_decoder, "gb18030": gb18030_decoder, "big5": big5_decoder, "euc-jp": euc_jp_decoder,
            "iso-2022-jp": iso_2022_jp_decoder, "shift_jis": shift_jis_decoder,
            "euc-kr": euc_kr_decoder}[encoding](indexes)


def decode(encoding, indexes, data):
    handler = new_decoder(encoding, indexes)
    queue = collections.deque(data)
    queue.append(END)
    out = []
    while True:
        byte = queue.popleft() if queue else END
        result = handler(queue, byte)
        if result == FINISHED:
            return out
        if result == ERROR:
            out.append(0xFFFD)
        elif result != CONTINUE:
            out.extend(result)


def sequences(encoding):
    singles = [bytes([b]) for b in range(256)]
    if encoding in SINGLE_BYTE:
        return singles
    return singles + [bytes([a, b]) for a in range(256) for b in range(256)]


def program_decode(program, encoding, items):
    records = b"".join(bytes([len(item)]) + item for item in items)
    result = subprocess.run([program, encoding], input=records, capture_output=True, check=True)
    return [[int(cp, 16) for cp in line.split()] for line in result.stdout.decode("ascii").split("\n")[:-1]]


def main():
    program = sys.argv[1]
    default = pathlib.Path(__file__).resolve().parent.parent.parent / "shared" / "conformance" / "whatwg-encoding"
    indexes = Indexes(pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else default)
    total = differing = 0
    for encoding in SINGLE_BYTE + MULTI_BYTE:
        items = sequences(encoding)
        actual = program_decode(program, encoding, items)
        wrong = [item for item, got in zip(items, actual) if got != decode(encoding, indexes, item)]
        total += len(items)
        differing += len(wrong)
        if wrong:
            print(f"{encoding}: {len(wrong)} of {len(items)} differ, e.g. {' '.join(w.hex(' ') for w in wrong[:4])}")
    print(f"{differing} of {total} sequences differ from the standard's decoders")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
