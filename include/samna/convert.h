// SPDX-License-Identifier: BSD-2-Clause
/*
 * samna-convert: the converter core over the samna filter.
 *
 * A converter loads the filter library as any host does, reads Samna documents through it and
 * hands on their paragraphs, renders them into a format through a caller's write callback,
 * describes files (info) and writes the lines of a migration report. The command-line tool and
 * the language bindings use only this interface, so every renderer and every message exists
 * once. This header compiles as C11 and as C++.
 */
#ifndef SAMNA_CONVERT_H
#define SAMNA_CONVERT_H

#include <stddef.h>
#include <stdint.h>

#if defined(__GNUC__)
#define SAMNA_CONVERT_API __attribute__((visibility("default")))
#else
#define SAMNA_CONVERT_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Status codes ----------------------------------------------------------------------- */

typedef enum samna_status {
  SAMNA_OK = 0,
  SAMNA_ERROR_ARGUMENT = 1,       /* a null or out-of-range argument, an unknown format */
  SAMNA_ERROR_CHARSET = 2,        /* the charset is unknown or not single-byte */
  SAMNA_ERROR_FILTER_MISSING = 3, /* no filter library could be loaded */
  SAMNA_ERROR_FILTER_MISFIT = 4,  /* a filter library was loaded but does not fit */
  SAMNA_ERROR_INPUT = 5,          /* the input file is missing, unreadable or not a regular file */
  SAMNA_ERROR_NOT_SAMNA = 6,      /* the input is not a Samna document (only when refused) */
  SAMNA_ERROR_DAMAGED = 7,        /* the document is damaged (only when refused) */
  SAMNA_ERROR_OUTPUT = 8,         /* the caller's write callback reported an error */
  SAMNA_ERROR_MEMORY = 9,         /* memory is exhausted */
  SAMNA_ERROR_STOPPED = 10,       /* the caller's paragraph callback asked to stop */
  SAMNA_ERROR_EXTERNAL = 11,      /* a program the format needs is missing, failed or timed out */
  SAMNA_ERROR_CANCELLED = 12,     /* samna_converter_cancel stopped the call */
  SAMNA_STATUS_COUNT = 13
} samna_status;

/* A one-line message for a status, in English; never null. */
SAMNA_CONVERT_API const char *samna_status_message(int status);

/* The version of this library, e.g. "0.2.0". */
SAMNA_CONVERT_API const char *samna_convert_version(void);

/* ---- Callbacks -------------------------------------------------------------------------- */

/* Receives output bytes; returns 0 when they were written, anything else on failure. */
typedef int (*samna_write_fn)(void *user, const void *data, size_t size);

/* ---- The converter: a loaded filter and a charset ----------------------------------------- */

typedef struct samna_converter samna_converter;

/* What one call did: a status, counts, hashes and warnings (see Results below). */
typedef struct samna_result samna_result;

/* Loads the filter and builds the charset table. filter_path: a path to the filter library, or
 * null to search $SAMNA_FILTER and then the library folder beside this library. charset: a
 * single-byte charset name as iconv knows it, or null for the default "CP437". Returns null only
 * when memory is exhausted; otherwise check samna_converter_status. */
SAMNA_CONVERT_API samna_converter *samna_converter_new(const char *filter_path, const char *charset);
SAMNA_CONVERT_API void samna_converter_free(samna_converter *converter);

/* SAMNA_OK when the converter is usable; else why not, with a message naming the library. */
SAMNA_CONVERT_API int samna_converter_status(const samna_converter *converter);
SAMNA_CONVERT_API const char *samna_converter_error(const samna_converter *converter);

/* What was loaded: the filter's path and SHA-256 (hex), its ids 7 to 9, the charset. */
typedef struct samna_filter_identity {
  const char *path;
  const char *sha256;
  uint32_t filter_id;     /* information id 7 */
  const char *build_date; /* information id 8 */
  const char *build_time; /* information id 9 */
  const char *charset;
} samna_filter_identity;

SAMNA_CONVERT_API const samna_filter_identity *samna_converter_identity(const samna_converter *converter);

/* A converter does one thing at a time: a call made while another call on the same converter is
 * running (from another thread, or from inside one of its own callbacks) returns
 * SAMNA_ERROR_ARGUMENT at once. samna_converter_free under a running call cancels it and waits
 * for it to return; called from inside one of the converter's own callbacks, it cancels the call
 * and the converter is freed when that call returns. */

/* With cancelled 1, stops the call running on the converter as soon as it next reads the file
 * (within milliseconds): the filter's reads fail, the output is not finished and the call
 * returns SAMNA_ERROR_CANCELLED; calls made afterwards return it at once, until the converter is
 * given cancelled 0 again. Safe from any thread and from a signal handler (it sets a flag). */
SAMNA_CONVERT_API void samna_converter_cancel(samna_converter *converter, int cancelled);

/* Whether the converter can make `format` now: SAMNA_OK, or SAMNA_ERROR_EXTERNAL with a message
 * naming the program (and the package) the format needs. Never null. */
SAMNA_CONVERT_API samna_result *samna_converter_check_format(samna_converter *converter, int format);

/* ---- Formats ---------------------------------------------------------------------------- */

typedef enum samna_format {
  SAMNA_FORMAT_TEXT = 0,
  SAMNA_FORMAT_MARKDOWN = 1,
  SAMNA_FORMAT_HTML = 2,
  SAMNA_FORMAT_RTF = 3,
  SAMNA_FORMAT_EVENTS = 4,
  SAMNA_FORMAT_ODT = 5,  /* OpenDocument text, packed by the core */
  SAMNA_FORMAT_DOCX = 6, /* WordprocessingML, packed by the core */
  SAMNA_FORMAT_PDF = 7,  /* PDF/A-2b, made from the OpenDocument text by LibreOffice (soffice) */
  SAMNA_FORMAT_FODT = 8, /* flat OpenDocument text: the same document as one XML file */
  SAMNA_FORMAT_COUNT = 9
} samna_format;

/* The format of a name ("text", "markdown", "html", "rtf", "events", "odt", "docx", "pdf"), of
 * its output's extension ("txt", "md", ...) or of "htm"; -1 for none. */
SAMNA_CONVERT_API int samna_format_from_name(const char *name);
SAMNA_CONVERT_API const char *samna_format_name(int format);
/* The file name extension of a format's output, without the dot ("txt", "md", ...). */
SAMNA_CONVERT_API const char *samna_format_extension(int format);
/* 1 for a format whose output is not text (a zip package, a PDF), else 0. */
SAMNA_CONVERT_API int samna_format_binary(int format);

/* The options of samna_convert. Its layout is fixed; newer options are in samna_options. */
typedef struct samna_convert_options {
  uint32_t width;    /* text: wrap lines at this many characters; 0 for a line per paragraph */
  int offsets;       /* events: prefix each line with the file offset the filter had reached */
  const char *title; /* html: the document title; null for the input's base name */
} samna_convert_options;

/* ---- Options that grow ------------------------------------------------------------------ */

/* How much of the logical byte stream one document may be read for. Relisted blocks can make
 * the stream many times the bytes the file holds; by default reading stops, with a warning of
 * kind "limit", after SAMNA_STREAM_LIMIT_DEFAULT bytes or after SAMNA_STREAM_RATIO_DEFAULT times
 * the bytes of the blocks the chain names (its distinct data blocks and its IndexBlocks, 512
 * bytes each), whichever comes first. */
#define SAMNA_STREAM_LIMIT_DEFAULT 67108864u /* 64 MiB */
#define SAMNA_STREAM_RATIO_DEFAULT 4u
#define SAMNA_STREAM_DEFAULT 0u           /* max_stream: the default limit above */
#define SAMNA_STREAM_UNLIMITED UINT64_MAX /* max_stream: read the whole chain */

/* Salvage: read a damaged file through a repaired view of its blocks (see the README). */
typedef enum samna_salvage {
  SAMNA_SALVAGE_OFF = 0,
  SAMNA_SALVAGE_CHAIN = 1, /* repair the chain; carve only blocks the chain needs */
  SAMNA_SALVAGE_ALL = 2    /* also carve unused blocks, which may hold deleted text */
} samna_salvage;

/* Options of samna_convert_with, samna_read_with and samna_info_with. `size` says how much of the
 * structure the caller knows: fields past it take their defaults, so a program built against an
 * older header keeps working. Fill it with samna_options_init(&options, sizeof options). */
typedef struct samna_options {
  size_t size;         /* sizeof(samna_options) as the caller was compiled */
  uint32_t width;      /* text: wrap lines at this many columns; 0 for a line per paragraph */
  int offsets;         /* events: prefix each line with the file offset the filter had reached */
  const char *title;   /* the document title of the formats that have one; null: the base name */
  uint64_t max_stream; /* logical bytes read at most: SAMNA_STREAM_DEFAULT, a count, or
                          SAMNA_STREAM_UNLIMITED; a count replaces both default bounds */
  int salvage;         /* samna_salvage */
  int layout;          /* text: samna_layout */
} samna_options;

/* Text laid out as the page was: indents, tab stops and line wraps on the column grid. */
typedef enum samna_layout {
  SAMNA_LAYOUT_OFF = 0,     /* a line per paragraph (or wrapped at width) */
  SAMNA_LAYOUT_PLAIN = 1,   /* the page on the column grid, plain text */
  SAMNA_LAYOUT_TERMINAL = 2 /* the same with bold, italic, underline and super/subscript as
                               terminal attributes (SGR escape sequences) */
} samna_layout;

/* Sets every option to its default and `size` to `size`, writing no more than `size` bytes:
 * samna_options_init(&options, sizeof options). */
SAMNA_CONVERT_API void samna_options_init(samna_options *options, size_t size);

/* ---- Results ---------------------------------------------------------------------------- */

SAMNA_CONVERT_API void samna_result_free(samna_result *result);
SAMNA_CONVERT_API int samna_result_status(const samna_result *result);
/* The status's message with the file and the detail, e.g. "letter.sam: cannot open: ..." */
SAMNA_CONVERT_API const char *samna_result_message(const samna_result *result);
SAMNA_CONVERT_API uint64_t samna_result_paragraphs(const samna_result *result);
SAMNA_CONVERT_API uint64_t samna_result_characters(const samna_result *result);
SAMNA_CONVERT_API uint64_t samna_result_bytes_in(const samna_result *result);
SAMNA_CONVERT_API uint64_t samna_result_bytes_out(const samna_result *result);
SAMNA_CONVERT_API const char *samna_result_sha256_in(const samna_result *result);
SAMNA_CONVERT_API const char *samna_result_sha256_out(const samna_result *result);
/* "yes", "probably" or "no": whether the input looks like a Samna document. */
SAMNA_CONVERT_API const char *samna_result_confidence(const samna_result *result);

/* Why a call failed, as one word for machines ("unreadable", "not-regular", "memory", "output",
 * "external", "cancelled", ...; the README lists them); null when the status is SAMNA_OK. */
SAMNA_CONVERT_API const char *samna_result_reason(const samna_result *result);
/* 1 when the document was read through the repaired view of salvage, else 0. */
SAMNA_CONVERT_API int samna_result_salvaged(const samna_result *result);

/* Warnings, each with its kind ("damage", "note", "charset", "limit" or "salvage"), the
 * logical-stream offset and the file offset it concerns (-1 when unknown) and a message. At most
 * 1000 are kept; the rest are counted. */
SAMNA_CONVERT_API size_t samna_result_warning_count(const samna_result *result);
SAMNA_CONVERT_API const char *samna_result_warning_kind(const samna_result *result, size_t i);
SAMNA_CONVERT_API const char *samna_result_warning_message(const samna_result *result, size_t i);
SAMNA_CONVERT_API int64_t samna_result_warning_stream_offset(const samna_result *result, size_t i);
SAMNA_CONVERT_API int64_t samna_result_warning_file_offset(const samna_result *result, size_t i);
SAMNA_CONVERT_API uint64_t samna_result_warnings_dropped(const samna_result *result);

/* ---- Input ------------------------------------------------------------------------------ */

/* An input is a path, or an open file descriptor (read with pread, not closed) with a name for
 * messages and titles. */
typedef struct samna_input {
  const char *path; /* used when fd is -1 */
  int fd;
  const char *name; /* null: the path */
} samna_input;

/* ---- Conversion ------------------------------------------------------------------------- */

/* Renders the document in `format` through `write`. Never null; check samna_result_status. */
SAMNA_CONVERT_API samna_result *samna_convert(samna_converter *converter, const samna_input *input, int format,
                                              const samna_convert_options *options, samna_write_fn write, void *user);

/* The same with the options that grow; options null: every default. */
SAMNA_CONVERT_API samna_result *samna_convert_with(samna_converter *converter, const samna_input *input, int format,
                                                   const samna_options *options, samna_write_fn write, void *user);

/* ---- Paragraphs ------------------------------------------------------------------------- */

/* Attribute bits of a run, as the converter reads the filter's attribute codes. */
#define SAMNA_ATTR_BOLD 0x01u
#define SAMNA_ATTR_ITALIC 0x02u
#define SAMNA_ATTR_UNDERLINE 0x04u
#define SAMNA_ATTR_SUPERSCRIPT 0x08u
#define SAMNA_ATTR_SUBSCRIPT 0x10u

/* What a run is: text, or one special character. */
typedef enum samna_run_kind {
  SAMNA_RUN_TEXT = 0,
  SAMNA_RUN_TAB = 1,
  SAMNA_RUN_NO_BREAK_SPACE = 2,
  SAMNA_RUN_SOFT_HYPHEN = 3,
  SAMNA_RUN_PAGE_NUMBER = 4,
  SAMNA_RUN_GAP = 5 /* salvage joined the text across missing data here; no text */
} samna_run_kind;

typedef struct samna_run {
  int kind;         /* samna_run_kind */
  uint32_t attrs;   /* SAMNA_ATTR_* */
  const char *text; /* UTF-8, not NUL-terminated; for a special, its plain-text rendering */
  size_t size;
} samna_run;

typedef enum samna_tab_kind { SAMNA_TAB_LEFT = 0, SAMNA_TAB_DECIMAL = 1 } samna_tab_kind;

typedef struct samna_tab {
  int kind;         /* samna_tab_kind */
  int32_t position; /* twips from the left edge */
} samna_tab;

/* How a paragraph ended. */
typedef enum samna_paragraph_end {
  SAMNA_END_BREAK = 1,    /* a paragraph break */
  SAMNA_END_DOCUMENT = 2, /* the document's end, without a break of its own */
  SAMNA_END_DAMAGED = 3,  /* the data ended inside a record */
  SAMNA_END_CAPPED = 4,   /* cut at the length cap; the paragraph goes on in the next one */
  SAMNA_END_STOPPED = 5   /* reading stopped here: the stream limit, or a cancel */
} samna_paragraph_end;

typedef struct samna_paragraph {
  const samna_run *runs;
  size_t run_count;
  const samna_tab *tabs;
  size_t tab_count;
  int32_t left_margin, right_margin; /* twips from the left edge */
  int32_t left_indent, first_indent; /* twips from the left edge (absolute) */
  int32_t right_indent;              /* twips from the line width's right end */
  int end;                           /* samna_paragraph_end */
  uint64_t index;                    /* 0 for the first paragraph */
} samna_paragraph;

/* Returns 0 to go on, anything else to stop the read (the result is then SAMNA_ERROR_STOPPED). */
typedef int (*samna_paragraph_fn)(void *user, const samna_paragraph *paragraph);

/* Reads the document and hands each finished paragraph to `paragraph`, inside one read. */
SAMNA_CONVERT_API samna_result *samna_read(samna_converter *converter, const samna_input *input,
                                           samna_paragraph_fn paragraph, void *user);
SAMNA_CONVERT_API samna_result *samna_read_with(samna_converter *converter, const samna_input *input,
                                                const samna_options *options, samna_paragraph_fn paragraph, void *user);

/* The line width against which the right margin becomes a right indent, in twips. */
#define SAMNA_LINE_WIDTH_TWIPS 10800

/* ---- Info ------------------------------------------------------------------------------- */

/* Writes what `samna info --json` prints for the input (one JSON object and a newline), or with
 * json 0 the human-readable description. The result's confidence and warnings describe it. */
SAMNA_CONVERT_API samna_result *samna_info(samna_converter *converter, const samna_input *input, int json,
                                           samna_write_fn write, void *user);
/* The same with options (the stream limit, salvage). An input that cannot be read still gets
 * its line in JSON: an object with "file" and "error". */
SAMNA_CONVERT_API samna_result *samna_info_with(samna_converter *converter, const samna_input *input, int json,
                                                const samna_options *options, samna_write_fn write, void *user);

/* ---- Screening ------------------------------------------------------------------------- */

/* Whether the input can be a Samna document at all, from its first block and the first byte of
 * its stream, without reading the rest: confidence "no" (as samna_info would rate it) or
 * "probably". The result has the input's size but no hash. Cheap enough to run on every file of
 * a folder before planning; with options->salvage, the repaired view is rated instead. */
SAMNA_CONVERT_API samna_result *samna_screen(samna_converter *converter, const samna_input *input,
                                             const samna_options *options);

/* ---- Migration report ------------------------------------------------------------------- */

/* The report's first line: tool version, filter path, SHA-256 and ids, charset, and the options
 * as a JSON object text (null for none). Written with its newline. */
SAMNA_CONVERT_API int samna_report_header(const samna_converter *converter, const char *tool_version,
                                          const char *options_json, samna_write_fn write, void *user);

/* One report line for a finished input: its path (bytes, any encoding), the status word
 * ("converted", "warnings", "skipped", "failed"), the output path (null for none) and the result
 * (null when no conversion was tried). Written with its newline. */
SAMNA_CONVERT_API int samna_report_line(const char *path, const char *status_word, const char *output_path,
                                        const samna_result *result, samna_write_fn write, void *user);

/* One report record with its reason: what samna_report_line writes, and the status's reason, a
 * message for a person, and the output's size and hash only for an output on disk. */
typedef struct samna_report_entry {
  size_t size;                /* sizeof(samna_report_entry) as the caller was compiled */
  const char *record;         /* "file" (null), or "temporary" for a stale temporary removed */
  const char *path;           /* bytes, any encoding */
  const char *status;         /* "converted", "warnings", "skipped", "failed", "planned",
                                 "removed" */
  const char *reason;         /* null: the result's reason when it failed, else none */
  const char *message;        /* null: the result's message, or the reason's own words */
  const char *output;         /* bytes, any encoding; null for none */
  int output_written;         /* 1: the output is on disk with the result's bytes and hash */
  const samna_result *result; /* null when nothing was read */
} samna_report_entry;

/* As samna_options_init: samna_report_entry_init(&entry, sizeof entry). */
SAMNA_CONVERT_API void samna_report_entry_init(samna_report_entry *entry, size_t size);
SAMNA_CONVERT_API int samna_report_entry_write(const samna_report_entry *entry, samna_write_fn write, void *user);

/* The reason words a report uses, in their order, null after the last; and each one's words. */
SAMNA_CONVERT_API const char *samna_report_reason(size_t i);
SAMNA_CONVERT_API const char *samna_report_reason_message(const char *reason);

/* The closing record of a run: counts by status, whether it was interrupted, its time. */
typedef struct samna_report_summary {
  size_t size; /* sizeof(samna_report_summary) as the caller was compiled */
  uint64_t converted, warnings, skipped, failed, planned, removed;
  int interrupted;
  double elapsed_seconds;
} samna_report_summary;

SAMNA_CONVERT_API void samna_report_summary_init(samna_report_summary *summary, size_t size);
SAMNA_CONVERT_API int samna_report_summary_write(const samna_report_summary *summary, samna_write_fn write, void *user);

#ifdef __cplusplus
}
#endif

#endif /* SAMNA_CONVERT_H */
