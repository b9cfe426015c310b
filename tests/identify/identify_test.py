# SPDX-License-Identifier: BSD-2-Clause
"""Identification of Samna documents by the programs that sort files: file(1) with our magic
beside the system's, the shared-mime-info database through gio, and `samna info`, on the sample
documents and on files that are not Samna documents.

usage: identify_test.py GROUP, with GROUP one of Magic, Mime, Agreement. Uses the magic file and
the MIME package as installed into the staged prefix (SAMNA_PREFIX)."""

import collections
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import unittest
import zipfile

sys.path.insert(0, os.environ.get("SAMNA_STAGED_SUPPORT", os.path.join(os.path.dirname(__file__), "../install")))
import staged  # noqa: E402

PREFIX = staged.prefix()
MIME = "application/x-samna"
# What file(1) says of a file no entry names.
UNKNOWN = "application/octet-stream"
MAGIC_SOURCE = os.path.join(PREFIX, "share/samna/samna.magic")
MIME_PACKAGE = os.path.join(PREFIX, "share/mime/packages/samna.xml")


# ---- The samples -------------------------------------------------------------------------------

def with_entries(document, entries):
    """The document with the first index entries replaced (the stream is unchanged when the
    used entries keep their order)."""
    data = bytearray(document)
    struct.pack_into(f"<{len(entries)}h", data, 6, *entries)
    return bytes(data)


def index_block(entries=(), continuation=0):
    block = bytearray(512)
    block[0:2] = b"\x1a\x53"
    struct.pack_into("<hh", block, 2, continuation, 0)
    struct.pack_into(f"<{len(entries)}h", block, 6, *entries)
    return bytes(block)


def zip_bytes(folder):
    path = os.path.join(folder, "made.zip")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("a.txt", "a file in an archive\n")
    with open(path, "rb") as f:
        data = f.read()
    os.remove(path)
    return data


# The IndexBlock's entries: 253 of them from offset 6; an entry of 0 or below is empty.
ENTRY_COUNT = 253
EMPTY_VALUES = (0, -1, -32768)
BLOCK = 512

# A sample: its file name, whether it is a Samna document, and whether the MIME database is asked
# about it (it can judge a file only by what lies in the first 4 KiB).
Sample = collections.namedtuple("Sample", "name ours mime")


def placed(document, first_entry, first_block, empty=0):
    """The document's data blocks, in reading order, laid out from block first_block on (with
    blocks of zeros between the IndexBlock and them) and listed from entry first_entry (0-based)
    on behind entries of the empty value `empty`. A block no entry is left for is read on into,
    as the stream reads on from the last used entry's block into the blocks behind it."""
    blocks = [document[i:i + BLOCK] for i in range(BLOCK, len(document), BLOCK)]
    index = bytearray(document[:BLOCK])
    used = list(range(first_block, first_block + len(blocks)))[:ENTRY_COUNT - first_entry]
    entries = [empty] * first_entry + used
    entries += [0] * (ENTRY_COUNT - len(entries))
    struct.pack_into(f"<{ENTRY_COUNT}h", index, 6, *entries)
    return bytes(index) + bytes(BLOCK * (first_block - 1)) + b"".join(blocks)


def first_used_entry_samples(letter):
    """The letter with its first used entry the Nth, behind empty entries of every kind: from the
    1st to the 253rd (the last) entry, in the blocks right behind the IndexBlock (the MIME
    database sees them) and from block 9 on (beyond its 4 KiB)."""
    made = {}
    for i, n in enumerate((1, 2, 3, 4, 5, 8, 11, 12, 16, 17, 22, 23, 24, 34, 100, 200, 252, 253)):
        empty = EMPTY_VALUES[i % len(EMPTY_VALUES)]
        made[f"first-used-entry-{n}.bin"] = (placed(letter, n - 1, 1, empty), True, True)
        made[f"first-used-entry-{n}-block-9.sam"] = (placed(letter, n - 1, 9, empty), True, False)
    return made


def unused_index_samples(letter):
    """Files whose IndexBlock leads to no record, though records lie right behind it: no used
    entry at all, and no used entry but words in block 1 that would be used entries if the index
    went on past its 253rd entry. The MIME database, which cannot follow an entry, is not asked."""
    no_entry = placed(letter, ENTRY_COUNT, 1, -1)
    past_the_index = bytearray(placed(letter, ENTRY_COUNT, 4, -1))
    struct.pack_into("<hh", past_the_index, BLOCK, 0, 4)
    return {
        "no-used-entry.bin": (no_entry, False, False),
        "past-the-index.bin": (bytes(past_the_index), False, False),
        # The 17th entry is the first used one and names a block of text; past the end.
        "seventeenth-entry-text.bin": (index_block([0] * 16 + [1]) + b"abcdefgh" + bytes(504), False, True),
        "twentieth-entry-past-the-end.sam": (index_block([-1] * 19 + [40]) + bytes(1024), False, True),
    }


def make_samples(folder):
    """Every sample, written into folder."""
    samples = []
    examples = staged.make_examples(os.path.join(folder, "made"))
    for path in examples:
        name = os.path.basename(path)
        shutil.copy(path, os.path.join(folder, name))
        samples.append(Sample(name, True, True))
    with open(os.path.join(folder, "made", "letter.sam"), "rb") as f:
        letter = f.read()
    with open(os.path.join(folder, "made", "long.sam"), "rb") as f:
        long_document = f.read()
    rng = random.Random(20261223)
    made = {
        # Samna documents the examples do not cover: found by their bytes alone, and with the
        # first index entry, or the first two, empty.
        "letter": (letter, True, True),
        "long": (long_document, True, True),
        "first-entry-empty.sam": (with_entries(letter, [0, 1, 2]), True, True),
        "two-entries-empty.sam": (with_entries(letter, [-1, 0, 1, 2]), True, True),
        # Files that are not.
        "x.sam": (b"A note that happens to be called x.sam.\n", False, True),
        "notes.txt": (b"Plain text, several lines of it.\nThe second line.\n", False, True),
        "archive.zip": (zip_bytes(folder), False, True),
        "random.bin": (rng.randbytes(4096), False, True),
        "signature.bin": (b"\x1a\x53", False, True),
        "signature.sam": (b"\x1a\x53", False, True),
        # The signature right and the structure wrong: the first entry names block 1, which
        # holds text and no record; an index without any used entry; an entry past the end.
        "wrong-structure.sam": (index_block([1]) + b"abcdefgh" + bytes(504) + bytes(512), False, True),
        "wrong-structure.bin": (index_block([1]) + b"abcdefgh" + bytes(504) + bytes(512), False, True),
        "empty-index.sam": (index_block([]) + bytes(1024), False, True),
        "past-the-end.sam": (index_block([40]) + bytes(1024), False, True),
    }
    made.update(first_used_entry_samples(letter))
    made.update(unused_index_samples(letter))
    for name, (data, ours, mime) in made.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        samples.append(Sample(name, ours, mime))
    return samples


class Samples(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = staged.Scratch()
        cls.folder = cls.scratch.__enter__()
        cls.samples = make_samples(os.path.join(cls.folder, "samples"))
        cls.environment = staged.clean_environment()

    @classmethod
    def tearDownClass(cls):
        cls.scratch.__exit__(None, None, None)

    def path(self, name):
        return os.path.join(self.folder, "samples", name)

    def run_program(self, command, env=None):
        done = subprocess.run(command, capture_output=True, text=True, env=env or self.environment)
        self.assertEqual(done.returncode, 0, f"{command}: {done.stderr}")
        return done.stdout.strip()


# ---- file(1) --------------------------------------------------------------------------------

def system_magic():
    """The magic path the system's file uses by default, as it says itself."""
    out = subprocess.run(["file", "--version"], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if line.startswith("magic file from "):
            return line[len("magic file from "):].strip()
    return "/usr/share/misc/magic"


class MagicSetup:
    @classmethod
    def compile_magic(cls, folder):
        # file -C writes NAME.mgc into the current folder.
        work = os.path.join(folder, "magic")
        os.makedirs(work)
        shutil.copy(MAGIC_SOURCE, os.path.join(work, "samna.magic"))
        done = subprocess.run(["file", "-C", "-m", "samna.magic"], cwd=work, capture_output=True, text=True)
        return done, os.path.join(work, "samna.magic.mgc")

    def file_says(self, path, magic, *options):
        return self.run_program(["file", "-b", *options, "-m", magic, path])


class Magic(MagicSetup, Samples):
    """Our magic, compiled, beside the system's: ours before it (as /etc/magic comes first) and
    after it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.compiled, cls.mgc = cls.compile_magic(cls.folder)
        cls.system = system_magic()

    def test_magic_compiles_cleanly(self):
        self.assertEqual(self.compiled.returncode, 0, self.compiled.stderr)
        self.assertEqual(self.compiled.stderr, "")
        self.assertTrue(os.path.getsize(self.mgc) > 0)

    def test_every_sample_in_either_order(self):
        # file(1) asks its databases in the order given and keeps the first one's answer. Behind
        # the system's, a document that an entry of the system's claims keeps that entry's name
        # (dBase III memo files take an IndexBlock whose first entries are 0 for theirs); every
        # other document is ours, and a file that is not one is never ours in either order.
        for name, ours, _ in self.samples:
            path = self.path(name)
            system_mime = self.file_says(path, self.system, "--mime-type")
            for magic in (f"{self.mgc}:{self.system}", f"{self.system}:{self.mgc}"):
                ours_first = magic.startswith(self.mgc)
                with self.subTest(sample=name, magic="ours first" if ours_first else "ours last"):
                    mime = self.file_says(path, magic, "--mime-type")
                    description = self.file_says(path, magic)
                    if ours and (ours_first or system_mime == UNKNOWN):
                        self.assertEqual(mime, MIME)
                        self.assertTrue(description.startswith("Samna word-processor document"), description)
                        self.assertEqual(self.file_says(path, magic, "--extension"), "sam")
                    elif ours:
                        self.assertEqual(mime, system_mime)
                    else:
                        self.assertNotEqual(mime, MIME)
                        self.assertNotIn("Samna", description)

    def test_the_first_used_entry_is_followed_to_the_end_of_the_index(self):
        # Ours alone, with nothing of the system's to claim a file first: the document whose first
        # used entry is the 253rd is found, and neither an index without a used entry nor words
        # past the 253rd entry lead anywhere.
        for name, ours, _ in self.samples:
            if not name.startswith(("first-used-entry-", "no-used-entry", "past-the-index")):
                continue
            with self.subTest(sample=name):
                self.assertEqual(self.file_says(self.path(name), self.mgc, "--mime-type") == MIME, ours)

    def test_foreign_files_keep_the_systems_type(self):
        # Our magic adds a type and takes none away: what the system says of other files stays.
        for name, ours, _ in self.samples:
            if ours:
                continue
            with self.subTest(sample=name):
                path = self.path(name)
                self.assertEqual(self.file_says(path, f"{self.mgc}:{self.system}", "--mime-type"),
                                 self.file_says(path, self.system, "--mime-type"))
                self.assertEqual(self.file_says(path, f"{self.mgc}:{self.system}"),
                                 self.file_says(path, self.system))

    def test_the_uncompiled_file_reads_the_same(self):
        for name, _, _ in self.samples:
            with self.subTest(sample=name):
                self.assertEqual(self.file_says(self.path(name), f"{MAGIC_SOURCE}:{self.system}", "--mime-type"),
                                 self.file_says(self.path(name), f"{self.mgc}:{self.system}", "--mime-type"))


# ---- shared-mime-info through gio ---------------------------------------------------------

class MimeSetup:
    @classmethod
    def build_database(cls, folder):
        """A prefix with our package and its database, searched before the system's."""
        share = os.path.join(folder, "share")
        os.makedirs(os.path.join(share, "mime", "packages"))
        shutil.copy(MIME_PACKAGE, os.path.join(share, "mime", "packages", "samna.xml"))
        done = subprocess.run(["update-mime-database", os.path.join(share, "mime")], capture_output=True, text=True)
        home = os.path.join(folder, "data-home")
        os.makedirs(home)
        ours = staged.clean_environment(XDG_DATA_DIRS=f"{share}:/usr/local/share:/usr/share", XDG_DATA_HOME=home)
        system = staged.clean_environment(XDG_DATA_DIRS="/usr/local/share:/usr/share", XDG_DATA_HOME=home)
        return done, ours, system

    def gio(self, path, attribute, env):
        out = self.run_program(["gio", "info", "-a", attribute, path], env=env)
        for line in out.splitlines():
            line = line.strip()
            if line.startswith(attribute + ":"):
                return line[len(attribute) + 1:].strip()
        self.fail(f"gio gave no {attribute} for {path}: {out}")


class Mime(MimeSetup, Samples):
    """The MIME package as gio sees it, with the system's database behind it."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.updated, cls.ours, cls.system = cls.build_database(cls.folder)

    def test_database_builds(self):
        self.assertEqual(self.updated.returncode, 0, self.updated.stderr)

    def test_every_sample(self):
        # Where the MIME database cannot tell (see Sample), what it says is not asked.
        for name, ours, mime in self.samples:
            if not mime:
                continue
            with self.subTest(sample=name):
                path = self.path(name)
                content_type = self.gio(path, "standard::content-type", self.ours)
                if ours:
                    self.assertEqual(content_type, MIME)
                    self.assertIn("x-office-document", self.gio(path, "standard::icon", self.ours))
                else:
                    self.assertNotEqual(content_type, MIME)
                    # What the system's database says of a foreign file stays as it was.
                    self.assertEqual(content_type, self.gio(path, "standard::content-type", self.system))


# ---- All three agree ------------------------------------------------------------------------

class Agreement(MagicSetup, MimeSetup, Samples):
    """file and samna info say the same of every sample, a Samna document or not, and so does gio
    of every sample the MIME database can judge."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        _, cls.mgc = cls.compile_magic(cls.folder)
        _, cls.ours, _ = cls.build_database(cls.folder)
        cls.magic = f"{cls.mgc}:{system_magic()}"

    def test_table(self):
        tool = os.path.join(PREFIX, "bin/samna")
        rows = []
        for name, ours, mime in self.samples:
            path = self.path(name)
            info = json.loads(self.run_program([tool, "info", "--json", path]))
            said = {
                "file": self.file_says(path, self.magic, "--mime-type"),
                "samna info": info.get("mime") or "-",
            }
            if mime:
                said["gio"] = self.gio(path, "standard::content-type", self.ours)
            rows.append(f"{name:34} {'yes' if ours else 'no':4} " + "  ".join(f"{k}={v}" for k, v in said.items()))
            with self.subTest(sample=name):
                for program, mime in said.items():
                    self.assertEqual(mime == MIME, ours, f"{program} says {mime}")
                self.assertEqual(info["confidence"] != "no", ours)
        print("\n" + "\n".join(rows))


GROUPS = {"Magic": (Magic, ["file"]), "Mime": (Mime, ["gio", "update-mime-database"]),
          "Agreement": (Agreement, ["file", "gio", "update-mime-database"])}

if __name__ == "__main__":
    if len(sys.argv) != 2 or sys.argv[1] not in GROUPS:
        sys.exit("usage: identify_test.py " + "|".join(GROUPS))
    group, programs = GROUPS[sys.argv[1]]
    staged.require(*programs)
    suite = unittest.defaultTestLoader.loadTestsFromTestCase(group)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)
