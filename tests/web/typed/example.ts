// SPDX-License-Identifier: BSD-2-Clause
// A typed use of the module, compiled with `tsc --noEmit` against samna.d.ts as installed.
import Samna, { type Conversion, type Format, type Info, type Warning } from 'samna';

const samna: Samna = await Samna.load();
const formats: Format[] = samna.formats;
const document = new Uint8Array(1536);
const result: Conversion = samna.convert(document, { to: 'html', name: 'letter.sam', charset: 'CP850', width: 0,
                                                    layout: false, salvage: 'chain', time: new Date(0) });
const bytes: Uint8Array = result.output;
const words: 'converted' | 'warnings' | 'failed' = result.status;
const warnings: Warning[] = result.warnings;
const firstOffset: number = warnings.length > 0 ? warnings[0].fileOffset : -1;
const info: Info = samna.info(document, { name: 'letter.sam' });
const confidence: 'yes' | 'probably' | 'no' = info.confidence;
const line: string | null = result.report;
samna.close();
export { bytes, confidence, firstOffset, formats, line, words };
