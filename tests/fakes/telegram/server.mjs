// A fake of Telegram's data centres on loopback for the native tests: the key exchange,
// MTProto 2.0 messages and the API methods the client uses. It prints one JSON line,
// {"dcs":[{"id","ipv4"}],"rsaPublicKeys":[PEM]}, then reads commands from standard input,
// one JSON object a line, each answered with a line: {"inject": NAME} makes the next
// matching answer misbehave, {"log": true} answers with what the fake saw; messages.mjs
// adds set-ups of Saved Messages.
import crypto from 'node:crypto';
import net from 'node:net';
import readline from 'node:readline';
import zlib from 'node:zlib';
import { Reader, Writer } from './tl.mjs';
import * as c from './crypto.mjs';
import { createMessages, fileBytes } from './messages.mjs';

const ID = {
  reqPqMulti: 0xbe7e8ef1, resPQ: 0x05162463, reqDHParams: 0xd712e4be, pqInnerDataDc: 0xa9f55f95,
  serverDHParamsOk: 0xd0e8075c, serverDHInnerData: 0xb5890dba, setClientDHParams: 0xf5045f1f,
  clientDHInnerData: 0x6643b654, dhGenOk: 0x3bcbf734, rpcResult: 0xf35c6d01, rpcError: 0x2144ca19,
  msgContainer: 0x73f1f8dc, msgsAck: 0x62d6b459, badServerSalt: 0xedab447b, newSessionCreated: 0x9ec20908,
  gzipPacked: 0x3072cfa1, ping: 0x7abe77ec, pong: 0x347773c5, invokeWithLayer: 0xda9b0d0d,
  initConnection: 0xc1cd5ea9, usersGetUsers: 0x0d91a548, authLogOut: 0x3e72ba19, authLoggedOut: 0xc3a2835f,
  authSendCode: 0xa677244f, authSentCode: 0x5e002502, sentCodeTypeApp: 0x3dbb5986, authSignIn: 0x8d52a951,
  authAuthorization: 0x2ea2c0d4, authSignUpRequired: 0x44747e9a, user: 0x8f97c628, vector: 0x1cb5c415,
  accountGetPassword: 0x548a30f6, accountPassword: 0x957b50fb, kdfAlgo: 0x3a912d4a, kdfUnknown: 0xd45ab096,
  secureKdfUnknown: 0x004a8537, authCheckPassword: 0xd18b4d16, inputCheckPasswordSRP: 0xd27ff082,
};

// Accounts by phone number; the code is always 12345. One account lives on data centre 2,
// so asking for its code elsewhere moves the client there.
const CODE = '12345';
const accounts = new Map([
  ['+391110000', { id: 1001n, hash: 0x7fffffffffff0001n, first: 'Ada', last: 'Lovelace', username: 'ada' }],
  ['+392220000', { id: 1002n, hash: 0x7fffffffffff0002n, first: 'Bea', password: 'segreto ', hint: 'gatto' }],
  ['+394440000', { id: 1004n, hash: 0x7fffffffffff0004n, first: 'Dora', dc: 2 }],
]);
for (const [phone, account] of accounts) {
  account.phone = phone.slice(1);
  if (account.password) {
    account.salt1 = c.random(32);
    account.salt2 = c.random(16);
    const SH = (data, salt) => c.sha256(salt, data, salt);
    const ph1 = SH(SH(Buffer.from(account.password, 'utf8'), account.salt1), account.salt2);
    const x = c.toBig(SH(crypto.pbkdf2Sync(ph1, account.salt1, 100000, 64, 'sha512'), account.salt2));
    account.verifier = c.modPow(3n, x, c.DH_PRIME);
  }
}

function writeUser(w, account) {
  let flags = (1 << 10) | 1 | 2 | (1 << 4);
  if (account.last) flags |= 1 << 2;
  if (account.username) flags |= 1 << 3;
  w.u32(ID.user).i32(flags).i32(0).i64(account.id).i64(account.hash).string(account.first);
  if (account.last) w.string(account.last);
  if (account.username) w.string(account.username);
  return w.string(account.phone);
}

const srpK = c.toBig(c.sha256(c.fromBig(c.DH_PRIME), c.fromBig(3n)));

const P = 1229739323n, Q = 1402015859n;
const dcCount = Number(process.argv[process.argv.indexOf('--dcs') + 1] || 2);
const { publicKey, privateKey } = crypto.generateKeyPairSync('rsa', { modulusLength: 2048 });
const jwk = publicKey.export({ format: 'jwk' });
const rsaN = Buffer.from(jwk.n, 'base64url'), rsaE = Buffer.from(jwk.e, 'base64url');
const fingerprint = c.sha1(new Writer().bytes(rsaN).bytes(rsaE).done()).subarray(12, 20);

const state = { injections: [], authKeys: new Map(), log: [] };
const messages = createMessages(state);

function takeInjection(name) {
  const at = state.injections.indexOf(name);
  if (at < 0) return false;
  state.injections.splice(at, 1);
  return true;
}

function frame(...payload) {
  const head = Buffer.alloc(4);
  head.writeUInt32LE(payload.reduce((length, part) => length + part.length, 0));
  return Buffer.concat([head, ...payload]);
}

let serverMsgCounter = 0;
function serverMsgId(response) {
  const now = BigInt(Math.floor(Date.now() / 1000));
  serverMsgCounter += 1;
  return (now << 32n) | BigInt(serverMsgCounter * 4 + (response ? 1 : 3));
}

function plainAnswer(body) {
  return frame(new Writer().i64(0).i64(serverMsgId(true)).i32(body.length).raw(body).done());
}

class Connection {
  constructor(socket, dc) {
    this.socket = socket;
    this.dc = dc;
    this.chunks = [];  // what arrived past the last whole packet
    this.buffered = 0;
    this.greeted = false;
    this.exchange = {};
    this.seqno = 0;
    socket.on('data', (data) => this.onData(data));
    socket.on('error', () => {});
  }

  // The first `n` bytes buffered, as one buffer (the rest stays buffered).
  peek(n) {
    if (this.chunks[0].length < n) this.chunks = [Buffer.concat(this.chunks)];
    return this.chunks[0].subarray(0, n);
  }

  consume(n) {
    this.buffered -= n;
    while (n > 0 && n >= this.chunks[0].length) n -= this.chunks.shift().length;
    if (n > 0) this.chunks[0] = this.chunks[0].subarray(n);
  }

  // Chunks wait until a whole packet is in, so a large packet is joined once.
  onData(data) {
    this.chunks.push(data);
    this.buffered += data.length;
    if (!this.greeted) {
      if (this.buffered < 4) return;
      this.consume(4);
      this.greeted = true;
    }
    while (this.buffered >= 4) {
      const length = this.peek(4).readUInt32LE(0);
      if (this.buffered < 4 + length) return;
      const packet = this.peek(4 + length).subarray(4);
      this.consume(4 + length);
      try {
        this.onPacket(packet);
      } catch (error) {
        process.stderr.write(`fake telegram: ${error.stack}\n`);
        this.socket.destroy();
      }
    }
  }

  onPacket(packet) {
    const keyId = packet.readBigInt64LE(0);
    if (keyId === 0n) return this.onPlain(new Reader(packet.subarray(20)));
    const entry = state.authKeys.get(keyId);
    if (!entry) {
      const error = Buffer.alloc(4);
      error.writeInt32LE(-404);
      return this.socket.write(frame(error));
    }
    this.onEncrypted(entry, packet);
  }

  // The key exchange, each step checked as a server must.
  onPlain(r) {
    const id = r.u32();
    const x = this.exchange;
    if (id === ID.reqPqMulti) {
      x.nonce = r.raw(16);
      x.serverNonce = c.random(16);
      if (takeInjection('wrong_nonce')) x.nonce = c.random(16);
      const w = new Writer().u32(ID.resPQ).raw(x.nonce).raw(x.serverNonce).bytes(c.fromBig(P * Q, 8));
      w.u32(0x1cb5c415).i32(1).raw(takeInjection('unknown_key') ? c.random(8) : fingerprint);
      return this.socket.write(plainAnswer(w.done()));
    }
    if (id === ID.reqDHParams) {
      if (!r.raw(16).equals(x.nonce) || !r.raw(16).equals(x.serverNonce)) throw new Error('nonce');
      if (c.toBig(r.bytes()) !== P || c.toBig(r.bytes()) !== Q) throw new Error('p and q');
      if (!r.raw(8).equals(fingerprint)) throw new Error('fingerprint');
      const sealed = crypto.privateDecrypt({ key: privateKey, padding: crypto.constants.RSA_NO_PADDING }, r.bytes());
      const aesEncrypted = sealed.subarray(32);
      const tempKey = Buffer.from(sealed.subarray(0, 32).map((b, i) => b ^ c.sha256(aesEncrypted)[i]));
      const withHash = c.igeDecrypt(aesEncrypted, tempKey, Buffer.alloc(32));
      const withPadding = Buffer.from(withHash.subarray(0, 192)).reverse();
      if (!c.sha256(tempKey, withPadding).equals(withHash.subarray(192))) throw new Error('RSA_PAD hash');
      const inner = new Reader(withPadding);
      if (inner.u32() !== ID.pqInnerDataDc) throw new Error('inner data');
      inner.bytes(); inner.bytes(); inner.bytes();
      if (!inner.raw(16).equals(x.nonce) || !inner.raw(16).equals(x.serverNonce)) throw new Error('inner nonce');
      x.newNonce = inner.raw(32);
      if (inner.i32() !== this.dc.id) throw new Error('dc');
      x.b = c.toBig(c.random(256));
      let g = takeInjection('bad_generator') ? 2 : 3;
      let prime = c.DH_PRIME;
      if (takeInjection('unsafe_prime')) [g, prime] = [4, c.DH_PRIME - 2n];  // g = 4 fits any prime
      const gA = takeInjection('g_a_out_of_range') ? 1n : c.modPow(3n, x.b, c.DH_PRIME);
      const answer = new Writer().u32(ID.serverDHInnerData).raw(x.nonce).raw(x.serverNonce).i32(g)
        .bytes(c.fromBig(prime)).bytes(c.fromBig(gA)).i32(Math.floor(Date.now() / 1000)).done();
      let withHashOut = Buffer.concat([c.sha1(answer), answer]);
      withHashOut = Buffer.concat([withHashOut, c.random((16 - (withHashOut.length % 16)) % 16)]);
      x.aes = c.exchangeAes(x.newNonce, x.serverNonce);
      const encrypted = c.igeEncrypt(withHashOut, x.aes.key, x.aes.iv);
      if (takeInjection('tampered_answer')) encrypted[40] ^= 1;
      const w = new Writer().u32(ID.serverDHParamsOk).raw(x.nonce).raw(x.serverNonce).bytes(encrypted);
      if (takeInjection('cut_answer')) {
        this.socket.end(frame(w.done()).subarray(0, 100));
        return;
      }
      return this.socket.write(plainAnswer(w.done()));
    }
    if (id === ID.setClientDHParams) {
      if (!r.raw(16).equals(x.nonce) || !r.raw(16).equals(x.serverNonce)) throw new Error('nonce');
      const plain = c.igeDecrypt(r.bytes(), x.aes.key, x.aes.iv);
      const inner = new Reader(plain.subarray(20));
      if (inner.u32() !== ID.clientDHInnerData) throw new Error('client inner data');
      inner.raw(32); inner.i64();
      const gB = c.toBig(inner.bytes());
      if (!c.sha1(plain.subarray(20, 20 + inner.at)).equals(plain.subarray(0, 20))) throw new Error('client hash');
      const margin = 1n << 1984n;
      if (gB <= margin || gB >= c.DH_PRIME - margin) throw new Error('g_b range');
      const authKey = c.fromBig(c.modPow(gB, x.b, c.DH_PRIME));
      const authKeyId = c.sha1(authKey).readBigInt64LE(12);
      const salt = Buffer.from(x.newNonce.subarray(0, 8).map((b, i) => b ^ x.serverNonce[i]));
      state.authKeys.set(authKeyId, { authKey, dc: this.dc.id, salt: salt.readBigInt64LE(0), sessions: new Set(), user: null });
      state.log.push({ event: 'auth_key', dc: this.dc.id });
      const hash = c.sha1(x.newNonce, Buffer.from([1]), c.sha1(authKey).subarray(0, 8)).subarray(4, 20);
      return this.socket.write(plainAnswer(new Writer().u32(ID.dhGenOk).raw(x.nonce).raw(x.serverNonce).raw(hash).done()));
    }
    throw new Error(`unknown plain message ${id.toString(16)}`);
  }

  onEncrypted(entry, packet) {
    const msgKey = packet.subarray(8, 24);
    const aes = c.messageAes(entry.authKey, msgKey, 0);
    const plain = c.igeDecrypt(packet.subarray(24), aes.key, aes.iv);
    if (!c.messageKey(entry.authKey, plain, 0).equals(msgKey)) throw new Error('msg_key');
    const r = new Reader(plain);
    const salt = r.i64(), sessionId = r.i64(), msgId = r.i64(), seqno = r.i32(), length = r.i32();
    const body = r.raw(length);
    this.entry = entry;
    this.sessionId = sessionId;
    if (!entry.sessions.has(sessionId)) {
      entry.sessions.add(sessionId);
      this.send(new Writer().u32(ID.newSessionCreated).i64(msgId).i64(c.toBig(c.random(8)) & 0x7fffffffn).i64(entry.salt).done(), false);
    }
    if (takeInjection('bad_salt')) entry.salt = c.toBig(c.random(7));
    if (salt !== entry.salt) {
      return this.send(new Writer().u32(ID.badServerSalt).i64(msgId).i32(seqno).i32(48).i64(entry.salt).done(), false);
    }
    this.onRequest(msgId, new Reader(body));
  }

  onRequest(msgId, r) {
    const id = r.u32();
    if (id === ID.msgsAck) return;
    if (id === ID.invokeWithLayer) { state.log.push({ event: 'layer', layer: r.i32() }); return this.onRequest(msgId, r); }
    if (id === ID.initConnection) {
      const flags = r.i32();
      const init = { apiId: r.i32(), deviceModel: r.string(), systemVersion: r.string(), appVersion: r.string(),
        systemLangCode: r.string(), langPack: r.string(), langCode: r.string() };
      if (flags & 3) throw new Error('proxy and params are not sent by this client');
      state.log.push({ event: 'init', ...init });
      return this.onRequest(msgId, r);
    }
    if (id === ID.ping) {
      if (takeInjection('stall')) return;
      return this.send(new Writer().u32(ID.pong).i64(msgId).i64(r.i64()).done(), false);
    }
    state.log.push({ event: 'call', method: id, dc: this.dc.id });
    if (takeInjection('stall_call')) return;
    for (const seconds of [3, 75]) if (takeInjection(`flood_${seconds}`)) return this.rpcError(msgId, 420, `FLOOD_WAIT_${seconds}`);
    const entry = this.entry;
    if (id === ID.usersGetUsers) {
      if (!entry.user) return this.rpcError(msgId, 401, 'AUTH_KEY_UNREGISTERED');
      return this.rpcResult(msgId, writeUser(new Writer().u32(ID.vector).i32(1), entry.user).done());
    }
    if (id === ID.authLogOut) {
      entry.user = null;
      return this.rpcResult(msgId, new Writer().u32(ID.authLoggedOut).i32(0).done());
    }
    if (id === ID.authSendCode) {
      const phone = r.string(), apiId = r.i32();
      if (apiId === 0) return this.rpcError(msgId, 400, 'API_ID_INVALID');
      const account = accounts.get(phone);
      if (account && (account.dc || 1) !== this.dc.id) return this.rpcError(msgId, 303, `PHONE_MIGRATE_${account.dc || 1}`);
      return this.rpcResult(msgId, new Writer().u32(ID.authSentCode).i32(0).u32(ID.sentCodeTypeApp).i32(5).string(`hash-${phone}`).done());
    }
    if (id === ID.authSignIn) {
      const flags = r.i32(), phone = r.string(), hash = r.string(), code = flags & 1 ? r.string() : '';
      if (hash !== `hash-${phone}`) return this.rpcError(msgId, 400, 'PHONE_CODE_EXPIRED');
      if (code !== CODE) return this.rpcError(msgId, 400, 'PHONE_CODE_INVALID');
      const account = accounts.get(phone);
      if (!account) return this.rpcResult(msgId, new Writer().u32(ID.authSignUpRequired).i32(0).done());
      if (account.password) {
        entry.pendingUser = account;
        return this.rpcError(msgId, 401, 'SESSION_PASSWORD_NEEDED');
      }
      return this.authorize(msgId, account);
    }
    if (id === ID.accountGetPassword) {
      const account = entry.pendingUser;
      if (!account) return this.rpcError(msgId, 400, 'PASSWORD_NOT_SET_IN_FAKE');
      entry.srp = { b: c.toBig(c.random(256)), id: c.toBig(c.random(7)) };
      entry.srp.B = (srpK * account.verifier + c.modPow(3n, entry.srp.b, c.DH_PRIME)) % c.DH_PRIME;
      const w = new Writer().u32(ID.accountPassword).i32((1 << 2) | (1 << 3))
        .u32(ID.kdfAlgo).bytes(account.salt1).bytes(account.salt2).i32(3).bytes(c.fromBig(c.DH_PRIME))
        .bytes(c.fromBig(entry.srp.B)).i64(entry.srp.id).string(account.hint)
        .u32(ID.kdfUnknown).u32(ID.secureKdfUnknown).bytes(c.random(8));
      return this.rpcResult(msgId, w.done());
    }
    if (id === ID.authCheckPassword) {
      const account = entry.pendingUser, srp = entry.srp;
      entry.srp = null;
      if (r.u32() !== ID.inputCheckPasswordSRP || !account || !srp || r.i64() !== srp.id)
        return this.rpcError(msgId, 400, 'SRP_ID_INVALID');
      const A = r.bytes(), M1 = r.bytes();
      const pad = (n) => c.fromBig(n);
      const u = c.toBig(c.sha256(pad(c.toBig(A)), pad(srp.B)));
      const S = c.modPow((c.toBig(A) * c.modPow(account.verifier, u, c.DH_PRIME)) % c.DH_PRIME, srp.b, c.DH_PRIME);
      const hp = c.sha256(pad(c.DH_PRIME)), hg = c.sha256(pad(3n));
      const expected = c.sha256(Buffer.from(hp.map((b, i) => b ^ hg[i])), c.sha256(account.salt1), c.sha256(account.salt2),
        pad(c.toBig(A)), pad(srp.B), c.sha256(pad(S)));
      if (!expected.equals(M1)) return this.rpcError(msgId, 400, 'PASSWORD_HASH_INVALID');
      return this.authorize(msgId, account);
    }
    if (messages.handle(this, msgId, id, r)) return;
    return this.rpcError(msgId, 400, 'METHOD_UNKNOWN_TO_FAKE');
  }

  authorize(msgId, account) {
    this.entry.user = account;
    this.entry.pendingUser = null;
    this.rpcResult(msgId, writeUser(new Writer().u32(ID.authAuthorization).i32(0), account).done());
  }

  rpcError(msgId, code, message) {
    this.rpcResult(msgId, new Writer().u32(ID.rpcError).i32(code).string(message).done());
  }

  rpcResult(msgId, result) {
    if (takeInjection('gzip')) result = new Writer().u32(ID.gzipPacked).bytes(zlib.gzipSync(result)).done();
    const answer = new Writer().u32(ID.rpcResult).i64(msgId).raw(result).done();
    if (takeInjection('container')) {
      const ack = new Writer().u32(ID.msgsAck).vector([msgId], (w, v) => w.i64(v)).done();
      const items = [[ack, false], [answer, true]];
      const w = new Writer().u32(ID.msgContainer).i32(items.length);
      for (const [body, content] of items) w.i64(serverMsgId(content)).i32(this.nextSeqno(content)).i32(body.length).raw(body);
      return this.send(w.done(), false, true);
    }
    this.send(answer, true);
  }

  nextSeqno(content) {
    const seqno = this.seqno * 2 + (content ? 1 : 0);
    if (content) this.seqno += 1;
    return seqno;
  }

  send(body, content, container = false) {
    const entry = this.entry;
    const seqno = container ? this.nextSeqno(false) : this.nextSeqno(content);
    const w = new Writer().i64(entry.salt).i64(takeInjection('wrong_session') ? this.sessionId + 1n : this.sessionId)
      .i64(serverMsgId(true)).i32(seqno).i32(body.length).raw(body);
    const padding = 12 + ((16 - ((32 + body.length + 12) % 16)) % 16);
    const plain = w.raw(c.random(padding)).done();
    const msgKey = c.messageKey(entry.authKey, plain, 8);
    const aes = c.messageAes(entry.authKey, msgKey, 8);
    const encrypted = c.igeEncrypt(plain, aes.key, aes.iv);
    if (takeInjection('tampered_message')) encrypted[0] ^= 1;
    const authKeyId = c.sha1(entry.authKey).subarray(12, 20);
    this.socket.write(frame(authKeyId, msgKey, encrypted));
  }
}

const dcs = [];
for (let id = 1; id <= dcCount; id++) {
  const dc = { id };
  const server = net.createServer((socket) => new Connection(socket, dc));
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  dcs.push({ id, ipv4: `127.0.0.1:${server.address().port}` });
}
process.stdout.write(JSON.stringify({ dcs, rsaPublicKeys: [publicKey.export({ type: 'pkcs1', format: 'pem' })] }) + '\n');

// The benchmark's baseline: {"raw": {"size": N, "id": FILE}} listens once on loopback and
// streams file FILE's N bytes to whoever connects ("download"), or reads N bytes and
// answers one ("upload"); answered with the port.
async function rawStream({ size, id, direction }) {
  const server = net.createServer((socket) => {
    server.close();
    if (direction === 'download') return socket.end(fileBytes(id, size));
    let got = 0;
    socket.on('data', (data) => { got += data.length; if (got >= size) socket.end(Buffer.from([1])); });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { port: server.address().port };
}

readline.createInterface({ input: process.stdin }).on('line', async (line) => {
  if (!line.trim()) return;
  const command = JSON.parse(line);
  if (command.inject) state.injections.push(command.inject);
  const answer = command.log ? state.log : command.raw ? await rawStream(command.raw)
    : command.saved || command.document || command.people || command.content || command.received ? messages.command(command) : {};
  // Every command is answered, so the test knows it took effect before its next request.
  process.stdout.write(JSON.stringify(answer) + '\n');
}).on('close', () => process.exit(0));
