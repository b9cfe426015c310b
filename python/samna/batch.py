"""Converting many files: one call per file that writes the output and gives the file's report
line, for a serial loop, a process pool or a distributed engine alike.

    from samna.batch import convert_file, write_report
    lines = [convert_file(p, out) for p, out in pairs]              # serially
    lines = client.gather(client.map(convert_file, paths, outputs))  # on a Dask cluster
    # or, for many small files, several a task: convert_files(paths[i:i+50], outputs[i:i+50])
    write_report("migration.jsonl", lines, to="text")

convert_file takes only paths and plain values and returns a str, so it pickles and runs
unchanged wherever the package and the libraries are installed and the paths mean the same.
"""

import os
import tempfile

import samna


def convert_file(source, output, to="text", *, charset=None, filter=None, width=0,  # noqa: A002
                 offsets=False, title=None, strict=False, skip_foreign=False, report_path=None):
    """Converts source into the file output (its folder is made; the file appears whole or not
    at all) and returns the report line as the tool's --report writes it, with its newline. A
    file that fails, or that strict refuses, writes no output and gives a "failed" line.
    skip_foreign: as the tool does with the files it finds in a folder (-r), a file that info
    rates as no Samna document is skipped ("skipped", no output), or under strict fails.
    report_path: the path to write into the line (default: source as given)."""
    line_path = report_path if report_path is not None else source
    if skip_foreign:
        converter = samna._converter(charset, filter)
        confidence, result = converter.screen(source)
        if confidence is None:
            return samna._report_line(line_path, "failed", None, result)
        if confidence == "no":
            return samna._report_line(line_path, "failed", None, result) if strict \
                else samna.report_line(line_path, "skipped")
    conversion = samna.conversion(source, to, charset=charset, filter=filter, width=width,
                                  offsets=offsets, title=title)
    status = conversion.status_word(strict)
    if status != "failed":
        data = conversion.output if isinstance(conversion.output, bytes) else conversion.output.encode("utf-8")
        folder = os.path.dirname(os.path.abspath(output))
        os.makedirs(folder, exist_ok=True)
        fd, temporary = tempfile.mkstemp(dir=folder, prefix=".samna-")
        try:
            with os.fdopen(fd, "wb") as f:
                f.write(data)
            os.replace(temporary, output)
        except BaseException:
            if os.path.exists(temporary):
                os.unlink(temporary)
            raise
    return conversion.report_line(path=line_path, output_path=output, strict=strict)


def convert_files(sources, outputs, to="text", **options):
    """convert_file for each pair of sources and outputs, in order: one task for several small
    files, where an engine's cost per task would outweigh the conversion."""
    return [convert_file(source, output, to, **options) for source, output in zip(sources, outputs)]


def write_report(path, lines, *, tool_version=None, options=None, charset=None, filter=None):  # noqa: A002
    """Writes a migration report: the header line of this process's converter, then the lines
    in the order given."""
    with open(path, "w", encoding="utf-8") as f:
        f.write(samna.report_header(tool_version, options, charset=charset, filter=filter))
        for line in lines:
            f.write(line)
