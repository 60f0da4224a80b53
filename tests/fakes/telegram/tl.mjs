// Hand-written TL for the fake data centres: just the constructors the fake speaks.
export class Writer {
  constructor() { this.parts = []; }
  u32(v) { const b = Buffer.alloc(4); b.writeUInt32LE(v >>> 0); this.parts.push(b); return this; }
  i32(v) { const b = Buffer.alloc(4); b.writeInt32LE(v); this.parts.push(b); return this; }
  i64(v) { const b = Buffer.alloc(8); b.writeBigInt64LE(BigInt(v)); this.parts.push(b); return this; }
  f64(v) { const b = Buffer.alloc(8); b.writeDoubleLE(v); this.parts.push(b); return this; }
  // Buffers are kept by reference until done(): a writer is finished before its parts change.
  raw(buf) { this.parts.push(Buffer.isBuffer(buf) ? buf : Buffer.from(buf)); return this; }
  bytes(buf) {
    if (!Buffer.isBuffer(buf)) buf = Buffer.from(buf);
    const head = buf.length < 254 ? Buffer.from([buf.length])
      : Buffer.from([254, buf.length & 0xff, (buf.length >> 8) & 0xff, (buf.length >> 16) & 0xff]);
    const pad = (4 - ((head.length + buf.length) % 4)) % 4;
    this.parts.push(head, buf, Buffer.alloc(pad));
    return this;
  }
  string(text) { return this.bytes(Buffer.from(text, 'utf8')); }
  bool(v) { return this.u32(v ? 0x997275b5 : 0xbc799737); }
  vector(items, write) { this.u32(0x1cb5c415).i32(items.length); for (const item of items) write(this, item); return this; }
  done() { return Buffer.concat(this.parts); }
}

export class Reader {
  constructor(buf) { this.buf = buf; this.at = 0; }
  need(n) { if (this.at + n > this.buf.length) throw new Error('cut short'); }
  u32() { this.need(4); const v = this.buf.readUInt32LE(this.at); this.at += 4; return v; }
  i32() { this.need(4); const v = this.buf.readInt32LE(this.at); this.at += 4; return v; }
  i64() { this.need(8); const v = this.buf.readBigInt64LE(this.at); this.at += 8; return v; }
  raw(n) { this.need(n); const v = this.buf.subarray(this.at, this.at + n); this.at += n; return v; }
  bytes() {
    this.need(1);
    let len = this.buf[this.at], head = 1;
    if (len === 254) { this.need(4); len = this.buf.readUIntLE(this.at + 1, 3); head = 4; }
    const pad = (4 - ((head + len) % 4)) % 4;
    this.need(head + len + pad);
    const v = this.buf.subarray(this.at + head, this.at + head + len);
    this.at += head + len + pad;
    return v;
  }
  string() { return this.bytes().toString('utf8'); }
  rest() { const v = this.buf.subarray(this.at); this.at = this.buf.length; return v; }
}
