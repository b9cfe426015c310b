// SPDX-License-Identifier: BSD-2-Clause
// What the module's tests share: where the builds are, the native tool run on the same inputs,
// and the entries of a zip file.
import { execFileSync, spawnSync } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { inflateRawSync } from 'node:zlib';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
export const examples = join(root, 'examples');
export const tool = process.env.SAMNA_TOOL ?? join(root, 'build', 'default', 'convert', 'cli', 'samna');
export const webBuild = process.env.SAMNA_WEB_BUILD ?? join(root, 'build', 'web', 'web');
// One time for both sides, so that office packages record the same date.
export const time = 1700000000;

export const exampleNames = readdirSync(examples).filter((n) => n.endsWith('.sam')).sort();
export const textFormats = ['text', 'markdown', 'html', 'rtf', 'events', 'fodt'];
export const packageFormats = ['odt', 'docx'];

export async function loadModule() {
  const { Samna } = await import(pathToFileURL(join(webBuild, 'package', 'samna.mjs')).href);
  return Samna.load();
}

export function exampleBytes(name) {
  return readFileSync(join(examples, name));
}

// The tool run in the examples' folder on `name`, as a person would run it.
export function runTool(args) {
  return spawnSync(tool, args, { cwd: examples, env: { ...process.env, SOURCE_DATE_EPOCH: String(time) },
                                 maxBuffer: 1 << 30 });
}

export function toolConvert(name, to, extra = []) {
  return execFileSync(tool, ['convert', name, '--to', to, ...extra], {
    cwd: examples, env: { ...process.env, SOURCE_DATE_EPOCH: String(time) }, maxBuffer: 1 << 30,
    stdio: ['ignore', 'pipe', 'ignore'] });
}

export function toolInfo(name) {
  return JSON.parse(execFileSync(tool, ['info', '--json', name], { cwd: examples, stdio: ['ignore', 'pipe', 'ignore'] }));
}

// The entries of a zip archive in their order: [{name, bytes}], each inflated when deflated.
export function zipEntries(archive) {
  const bytes = Buffer.from(archive.buffer, archive.byteOffset, archive.byteLength);
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  if (end < 0) throw new Error('no end of central directory');
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const entries = [];
  for (let i = 0; i < count; ++i) {
    if (bytes.readUInt32LE(at) !== 0x02014b50) throw new Error(`no central header at ${at}`);
    const method = bytes.readUInt16LE(at + 10);
    const compressed = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const extra = bytes.readUInt16LE(at + 30);
    const comment = bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString('utf8', at + 46, at + 46 + nameLength);
    const dataAt = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(dataAt, dataAt + compressed);
    entries.push({ name, method, bytes: method === 8 ? inflateRawSync(data) : Buffer.from(data) });
    at += 46 + nameLength + extra + comment;
  }
  return entries;
}
