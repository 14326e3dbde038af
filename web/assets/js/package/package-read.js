// Reading a .nxquiz file into its entry map (the import pipeline's first step; the install
// tests the rest). Archives made by other tools are accepted: folder members, everything inside
// one top-level folder, macOS metadata members, stored (uncompressed) members.
//
// Nothing is inflated until the declared sizes are known to fit the install's limits, so a
// package can never make the page hold more than about twice its limit in memory.

var PackageReader = (function () {
  const { MANIFEST, QUIZ, MAX_BYTES, MESSAGES } = PackageFormat;
  // The largest file that could still pass the limits: 50 MiB of entry data plus room for the
  // headers of 500 entries and macOS metadata members.
  const MAX_FILE_BYTES = 64 * 1024 * 1024;
  const DROPPED_MARKERS = ['__MACOSX', '.DS_Store'];
  const UNREADABLE = 'The package is damaged and cannot be read.';

  function fail(message) {
    throw new Error(message);
  }

  /** Members in archive order by path; a later member of the same path replaces the earlier one in place. */
  function membersByPath(members) {
    const byPath = new Map();
    for (const member of members) {
      if (DROPPED_MARKERS.some((marker) => member.name.includes(marker))) continue;
      const folder = member.name.endsWith('/');
      byPath.set(member.name, { member, folder, size: folder ? 0 : member.size });
    }
    return byPath;
  }

  /** The one folder that holds everything, or null when there is none to flatten. */
  function singleTopFolder(byPath) {
    const tops = new Set();
    for (const [path, item] of byPath) {
      const slash = path.indexOf('/');
      if (slash === -1) {
        if (item.size > 0) return null;
        continue;
      }
      tops.add(path.slice(0, slash));
    }
    return tops.size === 1 ? [...tops][0] : null;
  }

  function flattened(byPath) {
    const top = singleTopFolder(byPath);
    if (top === null) return byPath;
    const prefix = `${top}/`;
    const out = new Map();
    for (const [path, item] of byPath) {
      if (path === prefix) continue;
      out.set(path.startsWith(prefix) ? path.slice(prefix.length) : path, item);
    }
    return out;
  }

  /** The install's size limits, tested on the declared sizes before anything is inflated. */
  function checkDeclaredSizes(byPath) {
    let total = 0;
    for (const [path, item] of byPath) {
      if (item.folder) continue;
      if (item.size > MAX_BYTES) fail(MESSAGES.entryTooLarge(path));
      total += item.size;
      if (total > MAX_BYTES) fail(MESSAGES.tooManyBytes);
    }
  }

  function manifestName(files) {
    const manifest = PackageFormat.parseJsonEntry(files, MANIFEST);
    if (manifest === undefined) fail(MESSAGES.manifestMalformed);
    if (!PackageFormat.isPlainObject(manifest) || typeof manifest.name !== 'string') fail(MESSAGES.manifestName);
    return { name: manifest.name, id: manifest.id };
  }

  /**
   * The entry map of a package's bytes, with the manifest's `name` and `id`:
   * {files: Map(path -> Uint8Array), name, id}. Every refusal carries one of the reader's own
   * texts: a fault the checks above did not foresee is still a damaged package, never an
   * engine error.
   */
  function readBytes(bytes) {
    try {
      return readUnguarded(bytes);
    } catch (err) {
      return refused(err);
    }
  }

  function refused(err) {
    if (err instanceof Error && Object.getPrototypeOf(err) === Error.prototype) throw err;
    console.error('Unforeseen fault while reading a package:', err);
    throw new Error(UNREADABLE);
  }

  /** The members to take, by path, once the package's declared sizes passed every check. */
  function checkedMembers(bytes) {
    if (bytes.length > MAX_FILE_BYTES) fail(MESSAGES.tooManyBytes);
    const byPath = flattened(membersByPath(PackageZip.listMembers(bytes)));
    if (!byPath.has(MANIFEST) || !byPath.has(QUIZ)) fail(MESSAGES.missingJsonEntries);
    checkDeclaredSizes(byPath);
    return byPath;
  }

  function readUnguarded(bytes) {
    const byPath = checkedMembers(bytes);
    const files = new Map();
    for (const [path, item] of byPath) {
      files.set(path, item.folder ? new Uint8Array(0) : PackageZip.memberBytes(bytes, item.member));
    }
    return { files, ...manifestName(files) };
  }

  /**
   * The same for bytes that the caller hands over (they are changed in the reading): the
   * entries are views into them wherever the archive allows it, so 45 MiB of pictures are not
   * copied into 45 MiB of fresh memory, and DEFLATE members are inflated by the page engine.
   */
  async function readOwnedUnguarded(bytes) {
    const byPath = checkedMembers(bytes);
    const members = [...byPath.values()].filter((item) => !item.folder).map((item) => item.member);
    const take = PackageZip.memberTaker(bytes, members);
    const files = new Map();
    for (const [path, item] of byPath) {
      files.set(path, item.folder ? new Uint8Array(0) : await take(item.member));
    }
    return { files, ...manifestName(files) };
  }

  /** Reads the package at an absolute path through the host file service. */
  async function readFile(filePath) {
    // Refused before a byte is read, so an oversized file never fills the memory.
    const info = await window.nxHost.fs.stat(filePath);
    if (info.size > MAX_FILE_BYTES) fail(MESSAGES.tooManyBytes);
    const bytes = await window.nxHost.fs.readFile(filePath);
    try {
      return await readOwnedUnguarded(bytes);
    } catch (err) {
      return refused(err);
    }
  }

  return Object.freeze({ MAX_FILE_BYTES, UNREADABLE, readBytes, readFile });
})();
