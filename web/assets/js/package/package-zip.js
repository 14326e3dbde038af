// The ZIP container of pack packages. DEFLATE is the page engine's own (`CompressionStream` and
// `DecompressionStream` of raw DEFLATE, native code) where the engine has it, else the page's
// DEFLATE library (global `fflate`).
//
// Reading works from the central directory, so the caller sees every member's name and
// declared size before a single byte is inflated, and inflating stops as soon as a member
// gives more bytes than it declared: an archive cannot make the page hold more than the sizes
// the caller accepted. Names flagged as UTF-8 are decoded as UTF-8, all others as Latin-1.
//
// Writing builds the whole archive in memory: every member DEFLATE-compressed (method 8), no
// data descriptors, the UTF-8 flag only on names beyond ASCII. Members are compressed as they
// are added; a large member that DEFLATE cannot shrink goes in as stored DEFLATE blocks around
// views of the caller's bytes, and the archive can be answered in parts, for a write that takes
// them one after another. Fresh memory is what these large byte runs cost most, so neither
// road copies a member's bytes where it can hand on a view instead.

var PackageZip = (function () {
  const SIG_LOCAL = 0x04034b50;
  const SIG_CENTRAL = 0x02014b50;
  const SIG_END = 0x06054b50;
  const SIG_END64 = 0x06064b50;
  const SIG_END64_LOCATOR = 0x07064b50;
  const END_SIZE = 22;
  const MAX_COMMENT = 65535;
  const FLAG_ENCRYPTED = 0x1;
  const FLAG_UTF8 = 0x800;
  const METHOD_STORED = 0;
  const METHOD_DEFLATE = 8;
  const ZIP64_EXTRA = 0x0001;
  const INFLATE_CHUNK = 16384; // compressed bytes per step: one step yields at most ~17 MB
  const DEFLATE_LEVEL = 6;
  // Pictures and clips are already compressed: DEFLATE cannot shrink them, and trying costs the
  // export most of its time. A member this large is judged first, at a few places across it,
  // without compressing anything (see bestDeflatedSize).
  const PROBED_FROM = 256 * 1024;
  const PROBES = 8;
  const PROBE_BYTES = 16 * 1024;
  const INCOMPRESSIBLE = 0.97; // best size/original of every probe at or above this: store
  const MATCH_BYTES = 4;
  const STORED_BLOCK = 65535;
  const VERSION = 20;

  const NOT_A_ZIP = 'The file is not a valid .nxquiz package (it is not a ZIP archive).';
  const damaged = (name) => `The package is damaged: ${name} cannot be read.`;

  function fail(message) {
    throw new Error(message);
  }

  function view(bytes) {
    return new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  // ---- reading ---------------------------------------------------------------------------------

  function findEnd(bytes, dv) {
    const last = bytes.length - END_SIZE;
    const first = Math.max(0, last - MAX_COMMENT);
    for (let at = last; at >= first; at--) {
      if (dv.getUint32(at, true) === SIG_END) return at;
    }
    return fail(NOT_A_ZIP);
  }

  /** Where the central directory starts and how many members it lists (ZIP64 aware). */
  function directoryOf(bytes) {
    if (bytes.length < END_SIZE) fail(NOT_A_ZIP);
    const dv = view(bytes);
    const end = findEnd(bytes, dv);
    let count = dv.getUint16(end + 10, true);
    let offset = dv.getUint32(end + 16, true);
    const locator = end - 20;
    if ((count === 0xffff || offset === 0xffffffff) && locator >= 0 && dv.getUint32(locator, true) === SIG_END64_LOCATOR) {
      const end64 = Number(dv.getBigUint64(locator + 8, true));
      if (end64 + 56 > bytes.length || dv.getUint32(end64, true) !== SIG_END64) fail(NOT_A_ZIP);
      count = Number(dv.getBigUint64(end64 + 32, true));
      offset = Number(dv.getBigUint64(end64 + 48, true));
    }
    return { dv, count, offset };
  }

  function latin1(bytes) {
    let out = '';
    for (let i = 0; i < bytes.length; i += 4096) out += String.fromCharCode.apply(null, bytes.subarray(i, i + 4096));
    return out;
  }

  /** Sizes and offset that the 32-bit fields mark as "in the ZIP64 extra field". */
  function applyZip64(dv, member, extraStart, extraEnd) {
    for (let at = extraStart; at + 4 <= extraEnd;) {
      const id = dv.getUint16(at, true);
      const len = dv.getUint16(at + 2, true);
      // A field may claim more bytes than the extra data holds; it never reads past that.
      const fieldEnd = Math.min(at + 4 + len, extraEnd);
      let field = at + 4;
      if (id === ZIP64_EXTRA) {
        const next = () => {
          if (field + 8 > fieldEnd) fail(damaged(member.name));
          const value = Number(dv.getBigUint64(field, true));
          field += 8;
          return value;
        };
        if (member.size === 0xffffffff) member.size = next();
        if (member.compressedSize === 0xffffffff) member.compressedSize = next();
        if (member.localOffset === 0xffffffff) member.localOffset = next();
        return;
      }
      at += 4 + len;
    }
  }

  /**
   * The archive's members in directory order, without inflating anything:
   * {name, size (declared), compressedSize, method, encrypted, localOffset}.
   */
  function listMembers(bytes) {
    const { dv, count, offset } = directoryOf(bytes);
    const members = [];
    let at = offset;
    for (let i = 0; i < count; i++) {
      if (at + 46 > bytes.length || dv.getUint32(at, true) !== SIG_CENTRAL) fail(NOT_A_ZIP);
      const flags = dv.getUint16(at + 8, true);
      const nameLength = dv.getUint16(at + 28, true);
      const extraLength = dv.getUint16(at + 30, true);
      const commentLength = dv.getUint16(at + 32, true);
      const nameStart = at + 46;
      const extraStart = nameStart + nameLength;
      if (extraStart + extraLength + commentLength > bytes.length) fail(NOT_A_ZIP);
      const rawName = bytes.subarray(nameStart, extraStart);
      const member = {
        name: flags & FLAG_UTF8 ? new TextDecoder('utf-8').decode(rawName) : latin1(rawName),
        method: dv.getUint16(at + 10, true),
        encrypted: Boolean(flags & FLAG_ENCRYPTED),
        compressedSize: dv.getUint32(at + 20, true),
        size: dv.getUint32(at + 24, true),
        localOffset: dv.getUint32(at + 42, true),
      };
      applyZip64(dv, member, extraStart, extraStart + extraLength);
      members.push(member);
      at = extraStart + extraLength + commentLength;
    }
    return members;
  }

  /** Where a member's stored data lies, from its local header. */
  function dataRange(bytes, dv, member) {
    const at = member.localOffset;
    if (at + 30 > bytes.length || dv.getUint32(at, true) !== SIG_LOCAL) fail(damaged(member.name));
    const start = at + 30 + dv.getUint16(at + 26, true) + dv.getUint16(at + 28, true);
    const end = start + member.compressedSize;
    if (end > bytes.length) fail(damaged(member.name));
    return [start, end];
  }

  /**
   * Where the payloads of a DEFLATE stream made only of stored blocks (what compressed pictures
   * and clips deflate to) lie: [start, length, start, length, ...]; null when a block is
   * compressed or the sizes disagree.
   */
  function storedBlocks(data, size) {
    const blocks = [];
    let filled = 0;
    for (let at = 0; at < data.length;) {
      const header = data[at];
      if (((header >> 1) & 3) !== 0 || at + 5 > data.length) return null;
      const length = data[at + 1] | (data[at + 2] << 8);
      if ((data[at + 3] | (data[at + 4] << 8)) !== (~length & 0xffff)) return null;
      if (filled + length > size || at + 5 + length > data.length) return null;
      blocks.push(at + 5, length);
      filled += length;
      at += 5 + length;
      if (header & 1) return filled === size && at === data.length ? blocks : null;
    }
    return null;
  }

  /**
   * The payloads of stored blocks joined: moved to the front of `data` itself when `inPlace`
   * (no fresh memory; the block headers are overwritten), else copied into a new array.
   */
  function joinBlocks(data, blocks, size, inPlace) {
    const out = inPlace ? data.subarray(0, size) : new Uint8Array(size);
    let filled = 0;
    for (let i = 0; i < blocks.length; i += 2) {
      const from = blocks[i];
      const length = blocks[i + 1];
      if (inPlace) data.copyWithin(filled, from, from + length);
      else out.set(data.subarray(from, from + length), filled);
      filled += length;
    }
    return out;
  }

  /** Inflates into exactly `size` bytes; more output than that, or less, is a damaged member. */
  function inflateBounded(data, size, name) {
    const blocks = storedBlocks(data, size);
    if (blocks) return joinBlocks(data, blocks, size, false);
    const out = new Uint8Array(size);
    let filled = 0;
    let overflow = false;
    const inflater = new fflate.Inflate((chunk) => {
      if (overflow) return;
      if (filled + chunk.length > size) {
        overflow = true;
        return;
      }
      out.set(chunk, filled);
      filled += chunk.length;
    });
    try {
      for (let at = 0; at < data.length && !overflow; at += INFLATE_CHUNK) {
        const end = Math.min(data.length, at + INFLATE_CHUNK);
        inflater.push(data.subarray(at, end), end === data.length);
      }
      if (data.length === 0) inflater.push(data, true);
    } catch (_) {
      fail(damaged(name));
    }
    if (overflow || filled !== size) fail(damaged(name));
    return out;
  }

  /**
   * The same by the page engine's own decompressor (native code, several times faster than
   * fflate's), fed a step at a time: a member that lies about its size is caught after one
   * step's output.
   */
  async function inflateByEngine(data, size, name) {
    const stream = new DecompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    const reader = stream.readable.getReader();
    const feeding = (async () => {
      for (let at = 0; at < data.length; at += INFLATE_CHUNK) {
        await writer.write(data.subarray(at, Math.min(data.length, at + INFLATE_CHUNK)));
      }
      await writer.close();
    })();
    feeding.catch(() => {}); // its failure fails the reading below as well
    const out = new Uint8Array(size);
    let filled = 0;
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (filled + value.length > size) {
          reader.cancel().catch(() => {});
          writer.abort().catch(() => {});
          fail(damaged(name));
        }
        out.set(value, filled);
        filled += value.length;
      }
      await feeding;
    } catch (_) {
      fail(damaged(name));
    }
    if (filled !== size) fail(damaged(name));
    return out;
  }

  let engineRawDeflate = null;

  /** Whether the page engine has raw DEFLATE streams (asked once). */
  function engineHasRawDeflate() {
    if (engineRawDeflate === null) {
      try {
        new DecompressionStream('deflate-raw');
        new CompressionStream('deflate-raw');
        engineRawDeflate = true;
      } catch (_) {
        engineRawDeflate = false;
      }
    }
    return engineRawDeflate;
  }

  /** The member's data, checked as far as its kind allows before anything is inflated. */
  function memberData(bytes, member) {
    if (member.encrypted) fail(`Encrypted packages are not supported: ${member.name}`);
    const [start, end] = dataRange(bytes, view(bytes), member);
    const data = bytes.subarray(start, end);
    if (member.method === METHOD_STORED) {
      if (data.length !== member.size) fail(damaged(member.name));
    } else if (member.method !== METHOD_DEFLATE) {
      fail(`Unsupported compression method ${member.method} in the package: ${member.name}`);
    }
    return data;
  }

  /**
   * A member's bytes: a view into `bytes` for a stored member, a new array for a DEFLATE one.
   * Never yields more than the declared size.
   */
  function memberBytes(bytes, member) {
    const data = memberData(bytes, member);
    if (member.method === METHOD_STORED) return data;
    return inflateBounded(data, member.size, member.name);
  }

  /**
   * The members whose span (local header to end of data) no other of `members` shares: a
   * crafted archive can point two members at the same bytes. A member whose header cannot be
   * read is left out here and refused when it is taken.
   */
  function unsharedMembers(bytes, members) {
    const dv = view(bytes);
    const spans = [];
    for (const member of members) {
      try {
        spans.push({ member, from: member.localOffset, to: dataRange(bytes, dv, member)[1] });
      } catch (_) {
        // refused in its turn
      }
    }
    spans.sort((a, b) => a.from - b.from);
    const unshared = new Set();
    let reach = -1;
    spans.forEach((span, i) => {
      const next = spans[i + 1];
      if (span.from >= reach && (!next || next.from >= span.to)) unshared.add(span.member);
      reach = Math.max(reach, span.to);
    });
    return unshared;
  }

  /**
   * A taker of the given members' bytes (promises), one call per member, that spends no fresh
   * memory where it can: a stored member is a view into `bytes`, and so is a member of stored
   * DEFLATE blocks whose span no other member shares (its payloads are joined in place). Other
   * DEFLATE members are inflated by the page engine where it has a decompressor. Takes `bytes`
   * over: after the first call the archive no longer reads as before.
   */
  function memberTaker(bytes, members) {
    const unshared = unsharedMembers(bytes, members);
    return async (member) => {
      const data = memberData(bytes, member);
      if (member.method === METHOD_STORED) return data;
      const blocks = storedBlocks(data, member.size);
      if (blocks) return joinBlocks(data, blocks, member.size, unshared.has(member));
      if (engineHasRawDeflate() && data.length > 0) return inflateByEngine(data, member.size, member.name);
      return inflateBounded(data, member.size, member.name);
    };
  }

  // ---- writing ---------------------------------------------------------------------------------

  const CRC_TABLE = (() => {
    const table = new Int32Array(256 * 4);
    for (let n = 0; n < 256; n++) {
      let c = n;
      for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      table[n] = c;
    }
    for (let n = 0; n < 256; n++) {
      for (let s = 1; s < 4; s++) table[s * 256 + n] = (table[(s - 1) * 256 + n] >>> 8) ^ table[table[(s - 1) * 256 + n] & 0xff];
    }
    return table;
  })();

  /** CRC-32 of the ZIP format, four bytes per step. */
  function crc32(bytes) {
    const t = CRC_TABLE;
    let c = -1;
    let i = 0;
    for (const end4 = bytes.length - 3; i < end4; i += 4) {
      c ^= bytes[i] | (bytes[i + 1] << 8) | (bytes[i + 2] << 16) | (bytes[i + 3] << 24);
      c = t[768 + (c & 0xff)] ^ t[512 + ((c >>> 8) & 0xff)] ^ t[256 + ((c >>> 16) & 0xff)] ^ t[c >>> 24];
    }
    for (; i < bytes.length; i++) c = t[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
    return ~c >>> 0;
  }

  function dosDateTime(date) {
    const year = Math.min(Math.max(date.getFullYear(), 1980), 2107);
    return {
      time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
      date: ((year - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
  }

  function isAscii(text) {
    return /^[\x00-\x7f]*$/.test(text);
  }

  /** The probes spread across a member large enough to be judged before it is compressed. */
  function probesOf(bytes) {
    if (bytes.length < PROBED_FROM) return [];
    const step = Math.floor((bytes.length - PROBE_BYTES) / (PROBES - 1));
    return Array.from({ length: PROBES }, (_, i) => bytes.subarray(i * step, i * step + PROBE_BYTES));
  }

  const byteCounts = new Int32Array(256);
  const lastAt = new Int32Array(1 << 13);

  /**
   * The least that DEFLATE could make of a probe, in bytes, judged without compressing it: its
   * Huffman stage cannot code a byte in fewer bits than the probe's byte entropy, and only
   * strings that occur earlier in the probe can become matches (counted here as free).
   */
  function bestDeflatedSize(probe) {
    byteCounts.fill(0);
    for (let i = 0; i < probe.length; i++) byteCounts[probe[i]]++;
    let bits = 0;
    for (let b = 0; b < 256; b++) {
      const n = byteCounts[b];
      if (n > 0) bits -= n * Math.log2(n / probe.length);
    }
    lastAt.fill(-1);
    let repeated = 0;
    for (let i = 0; i + MATCH_BYTES <= probe.length;) {
      const key = probe[i] | (probe[i + 1] << 8) | (probe[i + 2] << 16) | (probe[i + 3] << 24);
      const slot = Math.imul(key, 0x9e3779b1) >>> 19;
      const seen = lastAt[slot];
      lastAt[slot] = i;
      let length = 0;
      if (seen >= 0) while (i + length < probe.length && probe[seen + length] === probe[i + length]) length++;
      if (length >= MATCH_BYTES) {
        repeated += length;
        i += length;
      } else {
        i++;
      }
    }
    return (bits / 8) * (1 - repeated / probe.length);
  }

  /**
   * True when DEFLATE could not shrink any of the probes spread across `bytes`. Judged from the
   * probes' bytes rather than by compressing them: trial compression of every probe cost the
   * export more than compressing the members it then kept.
   */
  function looksIncompressible(bytes) {
    const probes = probesOf(bytes);
    return probes.length > 0 && probes.every((probe) => bestDeflatedSize(probe) >= probe.length * INCOMPRESSIBLE);
  }

  /** Raw DEFLATE of `bytes` by the page engine's own compressor (native code, at zlib's default level). */
  async function deflateByEngine(bytes) {
    const stream = new CompressionStream('deflate-raw');
    const writer = stream.writable.getWriter();
    writer.write(bytes).catch(() => {}); // a failure fails the reading below as well
    writer.close().catch(() => {});
    const reader = stream.readable.getReader();
    const chunks = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      length += value.length;
    }
    return chunks.length === 1 ? chunks[0] : joined(chunks, length);
  }

  function joined(parts, length = parts.reduce((sum, part) => sum + part.length, 0)) {
    const out = new Uint8Array(length);
    let at = 0;
    for (const part of parts) {
      out.set(part, at);
      at += part.length;
    }
    return out;
  }

  function storedDeflateSize(length) {
    return length + 5 * Math.max(1, Math.ceil(length / STORED_BLOCK));
  }

  /**
   * Adds `bytes` to `parts` as a DEFLATE stream of stored blocks only: block after block, a
   * 5-byte header, then a view of up to 65,535 of the bytes as they are.
   */
  function pushStoredDeflate(parts, bytes) {
    const blocks = Math.max(1, Math.ceil(bytes.length / STORED_BLOCK));
    const headers = new Uint8Array(5 * blocks);
    for (let block = 0; block < blocks; block++) {
      const from = block * STORED_BLOCK;
      const length = Math.min(STORED_BLOCK, bytes.length - from);
      const at = 5 * block;
      headers[at] = block === blocks - 1 ? 1 : 0;
      headers[at + 1] = length & 0xff;
      headers[at + 2] = length >> 8;
      headers[at + 3] = ~length & 0xff;
      headers[at + 4] = (~length >> 8) & 0xff;
      parts.push(headers.subarray(at, at + 5), bytes.subarray(from, from + length));
    }
  }

  /**
   * Collects DEFLATE members and answers the archive's bytes. Bytes that go in as stored blocks
   * are kept as they are and framed into the archive only when it is finished: the caller must
   * not change them meanwhile.
   */
  class ZipWriter {
    constructor({ date = new Date(), level = DEFLATE_LEVEL } = {}) {
      this.stamp = dosDateTime(date);
      this.level = level;
      this.members = [];
      this.length = 0;
    }

    /** Compresses `bytes` at once. */
    add(name, bytes) {
      const nameBytes = this.nameOf(name);
      const stored = looksIncompressible(bytes);
      this.push(name, nameBytes, bytes, stored, stored ? bytes : fflate.deflateSync(bytes, { level: this.level }));
    }

    /**
     * The same, answering once the member is in: the page engine's own compressor compresses it
     * where the engine has one (one member at a time).
     */
    async addAsync(name, bytes) {
      if (this.level !== DEFLATE_LEVEL || !engineHasRawDeflate()) {
        this.add(name, bytes);
        return;
      }
      const nameBytes = this.nameOf(name);
      const stored = looksIncompressible(bytes);
      this.push(name, nameBytes, bytes, stored, stored ? bytes : await deflateByEngine(bytes));
    }

    nameOf(name) {
      const nameBytes = new TextEncoder().encode(name);
      if (nameBytes.length > 0xffff) fail(`The file name is too long for a package: ${name}`);
      return nameBytes;
    }

    push(name, nameBytes, bytes, stored, data) {
      const member = {
        nameBytes,
        utf8: !isAscii(name),
        crc: crc32(bytes),
        size: bytes.length,
        data,
        stored,
        compressedSize: stored ? storedDeflateSize(bytes.length) : data.length,
        offset: this.length,
      };
      this.length += 30 + nameBytes.length + member.compressedSize;
      if (this.length > 0xffffffff) fail('The package would be too large to write.');
      this.members.push(member);
    }

    header(dv, at, m, central) {
      dv.setUint32(at, central ? SIG_CENTRAL : SIG_LOCAL, true);
      let p = at + 4;
      if (central) {
        dv.setUint16(p, VERSION, true);
        p += 2;
      }
      dv.setUint16(p, VERSION, true);
      dv.setUint16(p + 2, m.utf8 ? FLAG_UTF8 : 0, true);
      dv.setUint16(p + 4, METHOD_DEFLATE, true);
      dv.setUint16(p + 6, this.stamp.time, true);
      dv.setUint16(p + 8, this.stamp.date, true);
      dv.setUint32(p + 10, m.crc, true);
      dv.setUint32(p + 14, m.compressedSize, true);
      dv.setUint32(p + 18, m.size, true);
      dv.setUint16(p + 22, m.nameBytes.length, true);
      dv.setUint16(p + 24, 0, true);
      p += 26;
      if (central) {
        // comment length, disk, internal and external attributes stay 0
        dv.setUint32(p + 10, m.offset, true);
        p += 14;
      }
      return p;
    }

    /** The whole archive in one array; the writer lets go of its members. */
    finish() {
      return joined(this.finishParts());
    }

    /**
     * The whole archive as a list of byte arrays to be written one after another: headers, and
     * each member's data as it is (stored blocks framed around views of the caller's bytes), so
     * that nothing is copied into one large array. The writer lets go of its members.
     */
    finishParts() {
      if (this.members.length > 0xffff) fail('The package would hold too many files to write.');
      const parts = [];
      for (const m of this.members) {
        const local = new Uint8Array(30 + m.nameBytes.length);
        local.set(m.nameBytes, this.header(view(local), 0, m, false));
        parts.push(local);
        if (m.stored) pushStoredDeflate(parts, m.data);
        else parts.push(m.data);
        m.data = null;
      }
      const centralSize = this.members.reduce((sum, m) => sum + 46 + m.nameBytes.length, 0);
      const central = new Uint8Array(centralSize + END_SIZE);
      const dv = view(central);
      let at = 0;
      for (const m of this.members) {
        const p = this.header(dv, at, m, true);
        central.set(m.nameBytes, p);
        at = p + m.nameBytes.length;
      }
      dv.setUint32(at, SIG_END, true);
      dv.setUint16(at + 8, this.members.length, true);
      dv.setUint16(at + 10, this.members.length, true);
      dv.setUint32(at + 12, centralSize, true);
      dv.setUint32(at + 16, this.length, true);
      parts.push(central);
      this.members = [];
      return parts;
    }
  }

  return Object.freeze({ listMembers, memberBytes, memberTaker, crc32, ZipWriter });
})();
