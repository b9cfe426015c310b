// SPDX-License-Identifier: BSD-2-Clause
// The page: documents dropped or picked, converted one after another by the worker (started from
// a Blob of SAMNA_WORKER_SOURCE, which holds the module with its wasm), listed with their status,
// previewed, described and downloaded, one by one or all in one zip with the migration report.
// The module's interface is window.samna; window.samna.ready resolves once it is loaded. Nothing
// is fetched, sent or stored: the documents stay in this page's memory.
'use strict';

(() => {
  // ---- The worker and window.samna --------------------------------------------------------
  const worker = new Worker(URL.createObjectURL(new Blob([SAMNA_WORKER_SOURCE], { type: 'text/javascript' })));
  const pending = new Map();
  let nextId = 0;
  worker.onmessage = (event) => {
    const { id, value, error } = event.data;
    const waiting = pending.get(id);
    pending.delete(id);
    if (error !== undefined) waiting.reject(new Error(error));
    else waiting.resolve(value);
  };
  worker.onerror = (event) => {
    for (const waiting of pending.values()) waiting.reject(new Error(event.message || 'samna: the worker failed'));
    pending.clear();
  };

  function call(name, args, transfer = []) {
    return new Promise((resolve, reject) => {
      const id = ++nextId;
      pending.set(id, { resolve, reject });
      worker.postMessage({ id, call: name, args }, transfer);
    });
  }

  // A copy the worker may take: the caller keeps its own bytes.
  function ownBytes(bytes) {
    if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes.slice(0));
    if (ArrayBuffer.isView(bytes)) return new Uint8Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
    throw new TypeError('samna: the document is a Uint8Array, an ArrayBuffer or a typed array');
  }

  function withBytes(name) {
    return (bytes, options = {}) => {
      const own = ownBytes(bytes);
      return call(name, [own, options], [own.buffer]);
    };
  }

  const samna = {
    convert: withBytes('convert'),
    info: withBytes('info'),
    screen: withBytes('screen'),
    reportLine: (name, status, reason, message = null) => call('reportLine', [name, status, reason, message]),
    reportHeader: (options = {}) => call('reportHeader', [options]),
    reportSummary: (counts, seconds) => call('reportSummary', [counts, seconds]),
    formats: [],
    version: null,
  };
  samna.ready = call('describe', []).then((described) => {
    samna.formats = described.formats;
    samna.version = described.version;
    return samna;
  });
  window.samna = samna;

  // ---- Looks ------------------------------------------------------------------------------
  const sheet = new CSSStyleSheet();
  sheet.replaceSync(SAMNA_PAGE_CSS);
  document.adoptedStyleSheets = [sheet];

  const $ = (id) => document.getElementById(id);
  const ui = {
    drop: $('drop'), pickFiles: $('pick-files'), pickFolder: $('pick-folder'), format: $('format'),
    charset: $('charset'), salvage: $('salvage'), width: $('width'), layout: $('layout'), again: $('again'),
    downloadAll: $('download-all'), progressArea: $('progress-area'), progress: $('progress'),
    progressText: $('progress-text'), rows: $('documents').tBodies[0], details: $('details'),
    detailsName: $('details-name'), preview: $('tab-preview'), info: $('tab-info'), warnings: $('tab-warnings'),
    downloadOne: $('download-one'), state: $('state'),
  };

  // ---- Documents --------------------------------------------------------------------------
  // Each: {name (its path within what was dropped), file, row, outcome (the worker's answer)}.
  let documents = [];
  let selected = null;
  let run = 0;  // a newer run makes an older one stop
  let report = [];

  function settings() {
    return { to: ui.format.value, charset: ui.charset.value.trim() || 'CP437', salvage: ui.salvage.value,
             width: Math.max(0, Number.parseInt(ui.width.value, 10) || 0), layout: ui.layout.value };
  }

  function cell(row, text, className) {
    const td = row.insertCell();
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  function listed(name, file) {
    const row = ui.rows.insertRow();
    row.tabIndex = 0;
    cell(row, name, 'name');
    cell(row, 'waiting', 'status');
    cell(row, '');
    cell(row, '');
    const doc = { name, file, row, outcome: null };
    row.addEventListener('click', () => show(doc));
    row.addEventListener('keydown', (e) => { if (e.key === 'Enter') show(doc); });
    return doc;
  }

  function shown(doc) {
    const o = doc.outcome;
    const [, status, warnings, output] = doc.row.cells;
    status.textContent = o.status;
    status.className = `status ${o.status}`;
    warnings.textContent = o.warnings.length > 0 ? String(o.warnings.length) : '';
    output.textContent = o.output.length > 0 ? `${o.name} (${o.output.length.toLocaleString()} bytes)` : (o.message || '');
  }

  async function convertAll() {
    const mine = ++run;
    const options = settings();
    const started = performance.now();
    const counts = { converted: 0, warnings: 0, skipped: 0, failed: 0 };
    report = [];
    ui.downloadAll.disabled = true;
    ui.progressArea.hidden = false;
    ui.progress.max = documents.length;
    ui.state.textContent = 'working';
    for (const [i, doc] of documents.entries()) {
      if (mine !== run) return;
      ui.progress.value = i;
      ui.progressText.textContent = `${i} of ${documents.length}: ${doc.name}`;
      doc.outcome = await outcomeOf(doc, options);
      if (mine !== run) return;
      counts[doc.outcome.status] = (counts[doc.outcome.status] ?? 0) + 1;
      report.push(doc.outcome.report);
      shown(doc);
      if (doc === selected || (selected === null && i === 0)) show(doc);
    }
    ui.progress.value = documents.length;
    const seconds = (performance.now() - started) / 1000;
    ui.progressText.textContent = `${documents.length} of ${documents.length}: ${counts.converted} converted, ` +
      `${counts.warnings} with warnings, ${counts.skipped} skipped, ${counts.failed} failed`;
    try {
      report.unshift(await samna.reportHeader({ to: options.to, charset: options.charset, width: options.width,
                                                layout: options.layout, salvage: options.salvage }));
    } catch (error) {
      // An unknown charset has no converter to describe; its files say why they failed.
    }
    report.push(await samna.reportSummary(counts, seconds));
    ui.downloadAll.disabled = documents.length === 0;
    ui.again.disabled = documents.length === 0;
    ui.state.textContent = 'done';
  }

  async function outcomeOf(doc, options) {
    let bytes;
    try {
      bytes = new Uint8Array(await doc.file.arrayBuffer());
    } catch (error) {
      const message = `${doc.name}: cannot be read: ${error.message}`;
      return { status: 'failed', reason: 'unreadable', message, name: doc.name, output: new Uint8Array(0), warnings: [], info: null,
               report: await samna.reportLine(doc.name, 'failed', 'unreadable', message) };
    }
    try {
      return await call('document', [bytes, { ...options, name: doc.name }], [bytes.buffer]);
    } catch (error) {
      const message = `${doc.name}: ${error.message}`;
      return { status: 'failed', reason: 'failed', message, name: doc.name, output: new Uint8Array(0), warnings: [], info: null,
               report: await samna.reportLine(doc.name, 'failed', 'failed', message) };
    }
  }

  // ---- One document's details -------------------------------------------------------------
  function show(doc) {
    selected = doc;
    for (const row of ui.rows.rows) row.classList.toggle('selected', row === doc.row);
    ui.details.hidden = false;
    ui.detailsName.textContent = doc.name;
    const o = doc.outcome;
    ui.preview.replaceChildren();
    ui.info.textContent = '';
    ui.warnings.replaceChildren();
    ui.downloadOne.disabled = !o || o.output.length === 0;
    if (!o) {
      ui.preview.textContent = 'Not converted yet.';
      return;
    }
    preview(o);
    ui.info.textContent = o.info ? JSON.stringify(o.info, null, 2) : o.message;
    for (const w of o.warnings) {
      const li = document.createElement('li');
      li.textContent = `${w.kind}: ${w.message}` + (w.fileOffset >= 0 ? ` (file offset ${w.fileOffset})` : '');
      ui.warnings.append(li);
    }
    if (o.warnings.length === 0) ui.warnings.append(Object.assign(document.createElement('li'), { textContent: 'No warnings.' }));
  }

  function preview(o) {
    const format = samna.formats.find((f) => String(o.name).endsWith(`.${f.extension}`));
    if (o.output.length === 0) {
      ui.preview.textContent = o.message || 'No output.';
    } else if (format && format.name === 'html') {
      // Sandboxed, with no scripts and no origin, under this page's policy: nothing is loaded.
      const frame = document.createElement('iframe');
      frame.sandbox = '';
      frame.title = 'HTML preview';
      frame.srcdoc = new TextDecoder().decode(o.output);
      ui.preview.append(frame);
    } else if (format && format.binary) {
      ui.preview.textContent = `${format.name.toUpperCase()} package of ${o.output.length.toLocaleString()} bytes: download it to open it.`;
    } else {
      const pre = document.createElement('pre');
      pre.textContent = new TextDecoder().decode(o.output);
      ui.preview.append(pre);
    }
  }

  for (const button of ui.details.querySelectorAll('[data-tab]')) {
    button.addEventListener('click', () => {
      for (const tab of ['preview', 'info', 'warnings']) $(`tab-${tab}`).hidden = tab !== button.dataset.tab;
    });
  }

  // ---- Downloads --------------------------------------------------------------------------
  function download(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const a = document.createElement('a');
    a.href = url;
    a.download = name.split('/').pop();
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  ui.downloadOne.addEventListener('click', () => {
    if (selected && selected.outcome) download(selected.outcome.name, selected.outcome.output, 'application/octet-stream');
  });

  ui.downloadAll.addEventListener('click', () => {
    const entries = [];
    for (const doc of documents) {
      if (doc.outcome && doc.outcome.output.length > 0) entries.push({ name: doc.outcome.name, bytes: doc.outcome.output });
    }
    entries.push({ name: 'samna-report.jsonl', bytes: new TextEncoder().encode(report.join('\n') + '\n') });
    download('samna-outputs.zip', storedZip(entries), 'application/zip');
  });

  // ---- A zip of stored entries ------------------------------------------------------------
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });

  function crc32(bytes) {
    let c = 0xFFFFFFFF;
    for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
    return (c ^ 0xFFFFFFFF) >>> 0;
  }

  function dosStamp(date) {
    return { time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
             date: ((Math.max(date.getFullYear(), 1980) - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate() };
  }

  // Entries {name, bytes}, stored: local headers with the bytes, the central directory, its end.
  function storedZip(entries) {
    const encoder = new TextEncoder();
    const stamp = dosStamp(new Date());
    const parts = [];
    const central = [];
    let offset = 0;
    const header = (size) => {
      const buffer = new Uint8Array(size);
      return { buffer, view: new DataView(buffer.buffer) };
    };
    const common = (v, at, name, crc, size) => {
      v.setUint16(at, 10, true);             // version needed: 1.0
      v.setUint16(at + 2, 0x0800, true);     // the name is UTF-8
      v.setUint16(at + 4, 0, true);          // stored
      v.setUint16(at + 6, stamp.time, true);
      v.setUint16(at + 8, stamp.date, true);
      v.setUint32(at + 10, crc, true);
      v.setUint32(at + 14, size, true);
      v.setUint32(at + 18, size, true);
      v.setUint16(at + 22, name.length, true);
      v.setUint16(at + 24, 0, true);         // no extra field
    };
    for (const entry of entries) {
      const name = encoder.encode(entry.name);
      const crc = crc32(entry.bytes);
      const local = header(30 + name.length);
      local.view.setUint32(0, 0x04034b50, true);
      common(local.view, 4, name, crc, entry.bytes.length);
      local.buffer.set(name, 30);
      const record = header(46 + name.length);
      record.view.setUint32(0, 0x02014b50, true);
      record.view.setUint16(4, 20, true);   // made by: 2.0
      common(record.view, 6, name, crc, entry.bytes.length);
      record.view.setUint32(42, offset, true);
      record.buffer.set(name, 46);
      parts.push(local.buffer, entry.bytes);
      central.push(record.buffer);
      offset += local.buffer.length + entry.bytes.length;
    }
    const centralSize = central.reduce((n, b) => n + b.length, 0);
    const end = header(22);
    end.view.setUint32(0, 0x06054b50, true);
    end.view.setUint16(8, entries.length, true);
    end.view.setUint16(10, entries.length, true);
    end.view.setUint32(12, centralSize, true);
    end.view.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end.buffer]);
  }

  // ---- Files in ---------------------------------------------------------------------------
  function take(files) {
    run += 1;
    ui.state.textContent = files.length > 0 ? 'working' : 'ready';
    documents = [];
    selected = null;
    ui.rows.replaceChildren();
    ui.details.hidden = true;
    files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    for (const { name, file } of files) documents.push(listed(name, file));
    if (documents.length > 0) samna.ready.then(convertAll);
  }

  function fromEntry(entry) {
    if (entry.isFile) {
      return new Promise((resolve) => entry.file((file) => resolve([{ name: entry.fullPath.replace(/^\//, ''), file }]),
                                                () => resolve([])));
    }
    if (!entry.isDirectory) return Promise.resolve([]);
    const reader = entry.createReader();
    return new Promise((resolve) => {
      const found = [];
      const more = () => reader.readEntries(async (batch) => {
        if (batch.length === 0) {
          const nested = await Promise.all(found.map(fromEntry));
          resolve(nested.flat());
          return;
        }
        found.push(...batch);
        more();
      }, () => resolve([]));
      more();
    });
  }

  ui.drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    ui.drop.classList.add('over');
  });
  ui.drop.addEventListener('dragleave', () => ui.drop.classList.remove('over'));
  ui.drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    ui.drop.classList.remove('over');
    const entries = [...e.dataTransfer.items].map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry()).filter(Boolean);
    if (entries.length > 0) take((await Promise.all(entries.map(fromEntry))).flat());
    else take([...e.dataTransfer.files].map((file) => ({ name: file.name, file })));
  });
  // A drop beside the zone must not open the file in place of the page.
  window.addEventListener('dragover', (e) => e.preventDefault());
  window.addEventListener('drop', (e) => e.preventDefault());

  // The pickers are emptied once read, so that the same files picked again are taken again.
  ui.pickFiles.addEventListener('change', () => {
    take([...ui.pickFiles.files].map((file) => ({ name: file.name, file })));
    ui.pickFiles.value = '';
  });
  ui.pickFolder.addEventListener('change', () => {
    take([...ui.pickFolder.files].map((file) => ({ name: file.webkitRelativePath || file.name, file })));
    ui.pickFolder.value = '';
  });
  ui.again.addEventListener('click', () => {
    if (documents.length > 0) convertAll();
  });

  samna.ready.then(() => {
    for (const f of samna.formats) ui.format.append(new Option(`${f.name} (.${f.extension})`, f.name));
    ui.state.textContent = 'ready';
  }, (error) => {
    ui.state.textContent = `samna could not be loaded: ${error.message}`;
  });
})();
