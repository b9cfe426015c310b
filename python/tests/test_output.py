# SPDX-License-Identifier: BSD-2-Clause
"""Outputs written as the core makes them: into a file that appears whole or not at all and
never replaces what is not a regular file, or into a binary stream, chunk by chunk, with memory
bounded whatever the output's size."""

import errno
import io
import os
import tracemalloc

import made_documents
import samna
from support import Scratch, example, read
from support import require_tool as setUpModule  # noqa: F401 - unittest calls it


class Chunks(io.RawIOBase):
    """A binary stream that keeps its chunks, or only counts them."""

    def __init__(self, keep=True):
        self.chunks, self.size, self.keep = [], 0, keep

    def writable(self):
        return True

    def write(self, data):
        self.size += len(data)
        if self.keep:
            self.chunks.append(bytes(data))
        return len(data)


class Files(Scratch):
    def test_an_output_file_holds_what_convert_returns(self):
        umask = os.umask(0o022)
        os.umask(umask)
        for to in ("text", "html", "odt", "docx"):
            with self.subTest(format=to):
                target = os.path.join(self.folder, "out", "sub", "report." + samna.extension(to))
                self.assertIsNone(samna.convert(example("report.sam"), to=to, output=target))
                expected = samna.convert(example("report.sam"), to=to)
                self.assertEqual(read(target), expected if isinstance(expected, bytes) else expected.encode())
                self.assertEqual(os.stat(target).st_mode & 0o777, 0o666 & ~umask)
        self.assertEqual(self.leftovers(), [])

    def test_a_conversion_into_a_file_says_where_it_went(self):
        target = os.path.join(self.folder, "letter.txt")
        for output in (target, os.fsencode(target)):
            conversion = samna.conversion(example("letter.sam"), output=output)
            self.assertIsNone(conversion.output)
            self.assertEqual(conversion.written_to, target)
            self.assertEqual(conversion.bytes_out, os.path.getsize(target))
            line = conversion.report_line()
            self.assertIn(f'"output":"{target}"', line)
            self.assertIn(f'"bytes_out":{conversion.bytes_out}', line)

    def test_an_existing_file_is_replaced_whole(self):
        target = self.write("letter.txt", b"an older conversion\n" * 1000)
        samna.convert(example("letter.sam"), output=target)
        self.assertEqual(read(target), samna.convert(example("letter.sam")).encode())

    def test_what_is_not_a_regular_file_is_never_replaced(self):
        letter = example("letter.sam")
        kept = self.write("kept.txt", b"kept\n")
        os.symlink(kept, os.path.join(self.folder, "link.txt"))
        os.mkdir(os.path.join(self.folder, "folder.txt"))
        os.mkfifo(os.path.join(self.folder, "fifo.txt"))
        copy = self.write("copy.sam", read(letter))
        cases = [("link.txt", "is not a regular file"), ("folder.txt", "is not a regular file"),
                 ("fifo.txt", "is not a regular file"), ("copy.sam", "is the input itself")]
        for name, words in cases:
            with self.subTest(output=name):
                target = os.path.join(self.folder, name)
                before = os.lstat(target)
                with self.assertRaises(samna.OutputError) as caught:
                    samna.convert(copy, output=target, accept_any=True)
                self.assertIn(words, str(caught.exception))
                self.assertTrue(str(caught.exception).startswith(copy + ": output " + target))
                after = os.lstat(target)
                self.assertEqual((after.st_ino, after.st_mode, after.st_mtime_ns),
                                 (before.st_ino, before.st_mode, before.st_mtime_ns))
        self.assertEqual(read(kept), b"kept\n")
        self.assertEqual(read(copy), read(letter))
        self.assertEqual(self.leftovers(), [])

    def test_a_refused_or_failed_conversion_writes_nothing(self):
        old = b"what was there\n"
        cases = [
            ("a missing input", os.path.join(self.folder, "missing.sam"), {}, samna.InputError),
            ("a damaged document under strict", example("damaged.sam"), {"strict": True}, samna.DamagedError),
            ("a file that is no document", self.write("x.sam", b"not a document\n"), {}, samna.NotSamnaError),
        ]
        for what, source, keywords, error in cases:
            for exists in (False, True):
                with self.subTest(case=what, exists=exists):
                    target = os.path.join(self.folder, "out.txt")
                    if exists:
                        self.write("out.txt", old)
                    elif os.path.exists(target):
                        os.remove(target)
                    with self.assertRaises(error):
                        samna.convert(source, output=target, **keywords)
                    self.assertEqual(read(target) if exists else os.path.exists(target), old if exists else False)
                    self.assertEqual(self.leftovers(), [])

    def test_a_folder_that_cannot_be_made(self):
        blocker = self.write("blocker", b"a file where a folder would be\n")
        with self.assertRaises(samna.OutputError) as caught:
            samna.convert(example("letter.sam"), output=os.path.join(blocker, "letter.txt"))
        self.assertIn("cannot create", str(caught.exception))


class Streams(Scratch):
    def test_a_binary_stream_gets_the_output_chunk_by_chunk(self):
        for to in ("text", "odt"):
            with self.subTest(format=to):
                stream = Chunks()
                self.assertIsNone(samna.convert(example("long.sam"), to=to, output=stream))
                expected = samna.convert(example("long.sam"), to=to)
                expected = expected if isinstance(expected, bytes) else expected.encode()
                self.assertEqual(b"".join(stream.chunks), expected)
                buffer = io.BytesIO()
                samna.convert(example("long.sam"), to=to, output=buffer)
                self.assertEqual(buffer.getvalue(), b"".join(stream.chunks))

    def test_memory_stays_bounded_whatever_the_output(self):
        path = self.write("large.sam", made_documents.long_paragraphs(12, 1_000_000))
        stream = Chunks(keep=False)
        tracemalloc.start()
        try:
            samna.convert(path, output=stream)
            _, peak = tracemalloc.get_traced_memory()
        finally:
            tracemalloc.stop()
        self.assertGreater(stream.size, 12_000_000)
        self.assertLess(peak, stream.size // 8, "the output was held in memory")

    def test_strict_holds_the_output_back_until_it_is_judged(self):
        stream = Chunks()
        with self.assertRaises(samna.DamagedError):
            samna.convert(example("damaged.sam"), output=stream, strict=True)
        self.assertEqual(stream.size, 0)
        samna.convert(example("letter.sam"), output=stream, strict=True)
        self.assertEqual(b"".join(stream.chunks), samna.convert(example("letter.sam")).encode())

    def test_a_stream_that_fails(self):
        class Full(io.RawIOBase):
            def writable(self):
                return True

            def write(self, data):
                raise OSError(errno.ENOSPC, os.strerror(errno.ENOSPC))

        with self.assertRaises(samna.OutputError) as caught:
            samna.convert(example("letter.sam"), output=Full())
        self.assertIn(os.strerror(errno.ENOSPC), str(caught.exception))
        conversion = None
        with self.assertRaises(samna.OutputError):
            conversion = samna.conversion(example("letter.sam"), output=Full())
        self.assertIsNone(conversion)

    def test_what_is_no_binary_output_is_refused(self):
        for output in (io.StringIO(), 42, [b""]):
            with self.subTest(output=type(output).__name__):
                with self.assertRaises(samna.ArgumentError):
                    samna.convert(example("letter.sam"), output=output)
