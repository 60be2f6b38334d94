// Browser storage that keeps working when the browser refuses it (private mode,
// quota, a blocked frame): values then live in memory for this session.

export function createStorage(getBacking = () => globalThis.localStorage) {
  const memory = new Map();
  let backing = null;
  try {
    const candidate = getBacking();
    const probe = '__lumora_probe__';
    candidate.setItem(probe, '1');
    candidate.removeItem(probe);
    backing = candidate;
  } catch {
    backing = null;
  }

  return {
    // False when values only last for this session.
    get persistent() {
      return backing !== null;
    },
    get(key) {
      // What this session wrote wins: a failed write must not bring back an older value.
      if (memory.has(key)) return memory.get(key);
      if (!backing) return null;
      try {
        return backing.getItem(key);
      } catch {
        return null;
      }
    },
    // True when the value was stored in the browser, false when it only lives in memory.
    set(key, value) {
      const text = String(value);
      memory.set(key, text);
      if (!backing) return false;
      try {
        backing.setItem(key, text);
        return true;
      } catch {
        return false;
      }
    },
    remove(key) {
      memory.set(key, null);
      if (!backing) return;
      try {
        backing.removeItem(key);
      } catch {
        // memory already says it is gone
      }
    },
    getJSON(key, fallback = null) {
      const text = this.get(key);
      if (text === null || text === undefined) return fallback;
      try {
        return JSON.parse(text);
      } catch {
        return fallback;
      }
    },
    setJSON(key, value) {
      return this.set(key, JSON.stringify(value));
    },
  };
}
