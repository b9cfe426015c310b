// SPDX-License-Identifier: BSD-2-Clause
// The module under Node on every example: each format's output is the native tool's byte for
// byte (ODT and DOCX part by part, since the web build stores what the tool deflates), info is
// `samna info --json`, the report line and warnings are the tool's, and bad input and bad
// options say what is wrong.
import assert from 'node:assert/strict';
import { createHash } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { exampleBytes, exampleNames, loadModule, packageFormats, runTool, textFormats, time, toolConvert,
  toolInfo, zipEntries } from './support.mjs';

const samna = await loadModule();

test('the formats are the native ones but PDF', () => {
  assert.deepEqual(samna.formats.map((f) => f.name), ['text', 'markdown', 'html', 'rtf', 'events', 'odt', 'docx', 'fodt']);
  assert.deepEqual(samna.formats.find((f) => f.name === 'odt'), { name: 'odt', extension: 'odt', binary: true });
  assert.match(samna.version, /^\d+\.\d+\.\d+$/);
});

for (const name of exampleNames) {
  for (const to of textFormats) {
    test(`${name} to ${to} is the tool's output`, () => {
      const result = samna.convert(exampleBytes(name), { to, name, time });
      assert.notEqual(result.status, 'failed', result.message);
      assert.equal(Buffer.compare(Buffer.from(result.output), toolConvert(name, to)), 0);
    });
  }
  for (const to of packageFormats) {
    test(`${name} to ${to} has the tool's parts`, () => {
      const result = samna.convert(exampleBytes(name), { to, name, time });
      const web = zipEntries(result.output);
      const native = zipEntries(toolConvert(name, to));
      assert.deepEqual(web.map((e) => e.name), native.map((e) => e.name));
      for (const [i, entry] of web.entries()) {
        assert.equal(entry.method, 0, `${entry.name} is stored`);
        assert.equal(Buffer.compare(entry.bytes, native[i].bytes), 0, `${entry.name} differs`);
      }
    });
  }
  test(`${name}: info is samna info --json`, () => {
    assert.deepEqual(samna.info(exampleBytes(name), { name }), toolInfo(name));
  });
}

test('the report line and warnings are the tool\'s', () => {
  const names = ['letter.sam', 'damaged.sam'];
  const folder = mkdtempSync(join(tmpdir(), 'samna-web-report-'));
  try {
    runTool(['convert', ...names, '--to', 'markdown', '-o', folder, '--report', join(folder, 'report.jsonl'), '-q']);
    const report = readFileSync(join(folder, 'report.jsonl'), 'utf8').trim().split('\n').map((l) => JSON.parse(l));
    for (const name of names) {
      const toolLine = report.find((l) => l.record === 'file' && l.path === name);
      const result = samna.convert(exampleBytes(name), { to: 'markdown', name });
      const webLine = JSON.parse(result.report);
      assert.equal(webLine.output, name.replace(/\.sam$/, '.md'));
      assert.equal(toolLine.output, join(folder, webLine.output));
      assert.deepEqual({ ...webLine, output: null }, { ...toolLine, output: null });
      assert.deepEqual(result.warnings.map((w) => ({ kind: w.kind, message: w.message, stream_offset: w.streamOffset,
                                                    file_offset: w.fileOffset })), toolLine.warnings);
      assert.equal(result.status, toolLine.status);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});

test('options reach the core as the tool\'s do', () => {
  const cases = [
    ['long.sam', { width: 40 }, ['--width', '40']],
    ['report.sam', { layout: 'plain' }, ['--layout']],
    ['report.sam', { layout: true }, ['--layout']],
    ['every-code.sam', { charset: 'ISO-8859-1' }, ['--charset', 'ISO-8859-1']],
    ['every-code.sam', { charset: 'cp850' }, ['--charset', 'cp850']],
    ['every-code.sam', { charset: 'koi8-r//TRANSLIT' }, ['--charset', 'koi8-r//TRANSLIT']],
  ];
  for (const [name, options, args] of cases) {
    const result = samna.convert(exampleBytes(name), { ...options, name });
    assert.equal(Buffer.compare(Buffer.from(result.output), toolConvert(name, 'text', args)), 0, JSON.stringify(options));
  }
});

test('a charset the tool refuses is refused with its words', () => {
  for (const charset of ['nope', 'UTF-8', 'cp-437']) {
    const result = samna.convert(exampleBytes('letter.sam'), { charset, name: 'letter.sam' });
    const run = runTool(['convert', 'letter.sam', '--charset', charset]);
    assert.equal(result.status, 'failed');
    assert.equal(result.reason, 'charset');
    assert.ok(String(run.stderr).includes(result.message), `${result.message} / ${run.stderr}`);
    assert.equal(result.output.length, 0);
  }
});

test('salvage repairs the damaged example as the tool\'s --salvage does', () => {
  const cases = [[false, []], ['off', []], [true, ['--salvage']], ['chain', ['--salvage']], ['all', ['--salvage=all']]];
  for (const [salvage, flags] of cases) {
    const result = samna.convert(exampleBytes('damaged.sam'), { name: 'damaged.sam', salvage });
    assert.notEqual(result.status, 'failed', result.message);
    assert.equal(Buffer.compare(Buffer.from(result.output), toolConvert('damaged.sam', 'text', flags)), 0,
      `salvage ${salvage}`);
    assert.equal(JSON.parse(result.report).salvaged, flags.length > 0, `salvage ${salvage}`);
  }
});

test('what is no Samna document is said to be none, and nothing breaks', () => {
  const foreign = new TextEncoder().encode('%PDF-1.7 not a word-processor document\n'.repeat(40));
  assert.equal(samna.screen(foreign).confidence, 'no');
  assert.equal(samna.screen(exampleBytes('letter.sam')).confidence, 'probably');
  const converted = samna.convert(foreign, { name: 'notes.pdf' });
  assert.equal(converted.status, 'warnings');
  assert.ok(converted.warnings.some((w) => w.kind === 'note' && w.message === 'not a Samna document'));
  assert.equal(samna.info(foreign, { name: 'notes.pdf' }).confidence, 'no');
  for (const bytes of [new Uint8Array(0), new Uint8Array(511), exampleBytes('letter.sam').subarray(0, 700)]) {
    const result = samna.convert(bytes, { name: 'cut.sam' });
    assert.ok(['warnings', 'failed', 'converted'].includes(result.status));
    assert.equal(JSON.parse(result.report).bytes_in, bytes.length);
  }
});

// The report's hashes are taken when the line is first read: of the input and of the output
// as they are, and the line is then the same each time it is read.
test('the report line carries the hashes of the input and the output', () => {
  const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
  const cases = [
    [exampleBytes('long.sam'), 'long.sam', 'html'],
    [exampleBytes('damaged.sam'), 'damaged.sam', 'odt'],
    [new Uint8Array(0), 'empty.sam', 'text'],
    [new TextEncoder().encode('%PDF-1.4 not a document'), 'notes.pdf', 'markdown'],
  ];
  for (const [bytes, name, to] of cases) {
    const result = samna.convert(bytes, { to, name, time });
    assert.ok(Object.keys(result).includes('report'), name);
    const line = JSON.parse(result.report);
    assert.equal(line.sha256_in, sha256(bytes), name);
    assert.equal(line.sha256_out, sha256(result.output), name);
    assert.equal(result.report, result.report, name);
    assert.doesNotMatch(result.report, /left-to-caller/, name);
  }
});

test('bad options are refused before anything is read', () => {
  const bytes = exampleBytes('letter.sam');
  assert.throws(() => samna.convert(bytes, { to: 'pdf' }), /unknown format 'pdf'/);
  assert.throws(() => samna.convert(bytes, { width: -1 }), TypeError);
  assert.throws(() => samna.convert(bytes, { salvage: 'some' }), /salvage is one of off, chain, all/);
  assert.throws(() => samna.convert(bytes, { layout: 'pretty' }), TypeError);
  assert.throws(() => samna.convert('text', {}), TypeError);
  assert.throws(() => samna.convert(bytes, { time: 1.5 }), TypeError);
});

test('the name titles the output and names its file', () => {
  const html = new TextDecoder().decode(samna.convert(exampleBytes('letter.sam'), { to: 'htm', name: 'Brev/Å.sam' }).output);
  assert.match(html, /<title>Å\.sam<\/title>/);
  assert.equal(samna.convert(exampleBytes('letter.sam'), { to: 'md', name: 'a.b/c' }).name, 'a.b/c.md');
  assert.equal(samna.convert(exampleBytes('letter.sam'), { to: 'txt', name: 'LETTER.SAM' }).name, 'LETTER.txt');
});

test('the report\'s header and closing lines', () => {
  const header = JSON.parse(samna.reportHeader({ charset: 'CP850', to: 'text' }));
  assert.equal(header.record, 'run');
  assert.equal(header.charset, 'CP850');
  assert.equal(header.filter.path, 'built-in');
  const end = JSON.parse(samna.reportSummary({ converted: 3, skipped: 1 }, 0.5));
  assert.deepEqual(end.counts, { converted: 3, warnings: 0, skipped: 1, failed: 0, planned: 0, removed: 0 });
  const skipped = JSON.parse(samna.reportLine('x.bin', 'skipped', 'not-samna'));
  assert.equal(skipped.reason, 'not-samna');
  assert.equal(skipped.message, 'not a Samna document');
});
