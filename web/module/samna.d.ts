// SPDX-License-Identifier: BSD-2-Clause
// Types of samna, the Samna document converter in WebAssembly.

/** A format this build makes ("pdf" is not among them: it needs LibreOffice). */
export interface Format {
  /** "text", "markdown", "html", "rtf", "events", "odt", "docx" or "fodt". */
  name: string;
  /** The output's file name extension, without the dot ("txt", "md", ...). */
  extension: string;
  /** True for a zip package (ODT, DOCX), false for text. */
  binary: boolean;
}

export type FormatName = 'text' | 'markdown' | 'html' | 'rtf' | 'events' | 'odt' | 'docx' | 'fodt';

/** Salvage reads a damaged file through a repaired view of its blocks. true: "chain". */
export type Salvage = boolean | 'off' | 'chain' | 'all';

/** Text laid out as the page was, on the column grid. true: "plain". */
export type Layout = boolean | 'off' | 'plain' | 'terminal';

export interface ReadOptions {
  /** The file name, which titles the outputs and names the file in messages and the report,
   *  as the tool's path does. Default "document.sam". */
  name?: string;
  /** A single-byte charset as glibc's iconv names it. Default "CP437". */
  charset?: string;
  salvage?: Salvage;
}

export interface ConvertOptions extends ReadOptions {
  /** The format by name, or by its extension ("txt", "md", "htm"). Default "text". */
  to?: FormatName | string;
  /** Text: wrap lines at this many columns; 0 (the default) for a line per paragraph. */
  width?: number;
  layout?: Layout;
  /** The time office packages record: seconds since 1970 (UTC) or a Date. Default now, or
   *  $SOURCE_DATE_EPOCH in Node. */
  time?: number | Date;
}

export interface Warning {
  /** "damage", "note", "charset", "limit" or "salvage". */
  kind: string;
  message: string;
  /** The logical-stream offset it concerns, or -1. */
  streamOffset: number;
  /** The file offset it concerns, or -1. */
  fileOffset: number;
}

export interface Status {
  /** The core's status code: 0 when the call succeeded. */
  code: number;
  /** Why a call failed, as one word ("charset", "memory", ...); null when it did not. */
  reason: string | null;
  /** The status's message with the file and the detail; empty when it succeeded. */
  message: string;
}

export interface Conversion extends Status {
  /** As the tool judges a file: "converted", "warnings" (or no Samna document) or "failed". */
  status: 'converted' | 'warnings' | 'failed';
  /** The output's bytes; empty when the conversion failed. */
  output: Uint8Array;
  /** The output's file name: the name with the format's extension. */
  name: string;
  warnings: Warning[];
  /** The document's line of a migration report (JSON, without its newline), as the tool writes
   *  it for an output of this name; null when the charset was refused. Its hashes of the input
   *  and the output are taken when it is first read. */
  report: string | null;
}

export interface Screening extends Status {
  /** "probably", or "no" for what cannot be a Samna document; null when the charset was refused. */
  confidence: 'probably' | 'no' | null;
}

/** What `samna info --json` prints: the file, its confidence, checks, structure and warnings. */
export interface Info {
  schema: number;
  file: string;
  confidence: 'yes' | 'probably' | 'no';
  [field: string]: unknown;
}

export type Bytes = Uint8Array | ArrayBuffer | ArrayBufferView;

export interface LoadOptions {
  /** The bytes of samna.wasm, when the caller has them. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /** Where to fetch samna.wasm from; default beside samna.mjs. */
  wasmUrl?: string | URL;
}

export interface ReportCounts {
  converted?: number;
  warnings?: number;
  skipped?: number;
  failed?: number;
}

export declare class Samna {
  /** Loads the module: in Node it reads samna.wasm beside samna.mjs; elsewhere it fetches it. */
  static load(options?: LoadOptions): Promise<Samna>;
  /** The converter core's version. */
  readonly version: string;
  /** The formats this build makes, in the core's order. */
  readonly formats: Format[];
  /** Converts a document; bad options throw a TypeError, a bad document gives status "failed"
   *  or warnings. */
  convert(bytes: Bytes, options?: ConvertOptions): Conversion;
  /** What `samna info --json` prints for the document. */
  info(bytes: Bytes, options?: ReadOptions): Info;
  /** Whether the document can be a Samna one at all, from its first block. */
  screen(bytes: Bytes, options?: ReadOptions): Screening;
  /** A report line for a document that was not converted. */
  reportLine(name: string, status: 'skipped' | 'failed', reason: string, message?: string | null): string;
  /** The report's first line. */
  reportHeader(options?: { charset?: string; [option: string]: unknown }): string;
  /** The report's last line. */
  reportSummary(counts: ReportCounts, elapsedSeconds: number): string;
  /** Frees the converters the module keeps (one per charset used). */
  close(): void;
}

export default Samna;
