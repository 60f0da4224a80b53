// The fake's chats, Saved Messages, file transfer and sends. Saved Messages belong to
// every signed-in account alike; their files live on data centre 1, except the photo of
// message 417, which lives on data centre 2 so fetching it elsewhere answers FILE_MIGRATE_2.
import crypto from 'node:crypto';
import { Writer } from './tl.mjs';

export const ID = {
  getDialogs: 0xa0f4cb4f, getHistory: 0x4423e6c5, getMessages: 0x63c66506, sendMessage: 0x1cc20387,
  sendMedia: 0x7547c966, saveFilePart: 0xb304a621, saveBigFilePart: 0xde7b673d, getFile: 0xbe5335be,
  exportAuthorization: 0xe5bfffcd, importAuthorization: 0xa57a7dad,
};
const C = {
  vector: 0x1cb5c415, boolTrue: 0x997275b5, message: 0x38116ee0, messageService: 0x2b085862, messageEmpty: 0x90a6ca84,
  peerUser: 0x59511722, peerChat: 0x36c6019a, peerChannel: 0xa2a5371e, fwdHeader: 0x5f777dce, actionPin: 0x94bd38ed,
  mediaPhoto: 0x695150d7, mediaDocument: 0x9cb070d7, mediaWebPage: 0xa32dd600, mediaContact: 0x70322949,
  poll: 0x86e18161, pollAnswer: 0x6ca9c2e9, pollResults: 0xdcb82ea3, mediaPoll: 0x4bd6e798, attrSticker: 0x6319d612,
  inputStickerSetID: 0x9de7a269, replyInlineMarkup: 0x48a30254, keyboardButtonRow: 0x77608b83, keyboardButtonUrl: 0x258aff05,
  photo: 0xfb197a65, photoSize: 0x75c78e60, document: 0x8fd4c4d8, webPage: 0xe89c45b2, attrFilename: 0x15590068,
  attrAudio: 0x9852f9c6, attrVideo: 0xd38ff1c2, messagesSlice: 0x3a54685e, messages: 0x8c718e87, dialogs: 0x15ba6c40,
  dialog: 0xd58a08c6, dialogsSlice: 0x71e094f3, notifySettings: 0xa83b0426, chat: 0x41cbf256, channel: 0x83259464, chatPhotoEmpty: 0x37c1011c,
  user: 0x8f97c628, uploadFile: 0x096a18d5, filePartial: 0x40bc6f52, exported: 0xb434e2b8, updatesTooLong: 0xe317af7e,
  inputPeerEmpty: 0x7f3b18ea, inputPeerSelf: 0x7da07ec9, inputPeerChat: 0x35a95cb9, inputPeerUser: 0xdde8a54c,
  inputPeerChannel: 0x27bcbbfc, inputDocumentFileLocation: 0xbad07584, inputPhotoFileLocation: 0x40181ffe,
  inputFile: 0xf52ff27f, inputFileBig: 0xfa4f0bb5, uploadedDocument: 0x5b38c6c1,
};

// Deterministic contents, so a test can tell a byte out of place.
export function fileBytes(id, size) {
  const out = Buffer.alloc(size);
  let x = Number(BigInt.asUintN(32, BigInt(id))) || 1;
  for (let i = 0; i < size; i++) { x ^= x << 13; x ^= x >>> 17; x ^= x << 5; out[i] = x & 0xff; }
  return out;
}

// The other party of each chat; hashes above 2^53 so a JavaScript number cannot hold them.
const contacts = [
  { id: 2001n, hash: 0x7ffffffffffff001n, first: 'Bruno' },
  { id: 2002n, hash: 0x7ffffffffffff002n, first: 'Aiuto', bot: true },
];
const groups = [
  { kind: 'chat', id: 3001n, title: 'Seminario' },
  { kind: 'megagroup', id: 4001n, hash: 0x7ffffffffffff401n, title: 'Laureandi' },
  { kind: 'broadcast', id: 4002n, hash: 0x7ffffffffffff402n, title: 'Notizie' },
];

function document(id, mime, size, attributes = []) {
  return { kind: 'document', id: BigInt(id), hash: BigInt(id) * 7n, mime, size, dc: 1, attributes };
}
const photo = (id, dc = 1, size = 40000) => ({ kind: 'photo', id: BigInt(id), hash: BigInt(id) * 7n, size, dc });
function defaultSaved() {
  const album = 0x7000000000000001n;
  return [
    { id: 405, text: 'un appunto' },
    { id: 406, service: true },
    { id: 407, text: 'guarda', media: { kind: 'web', url: 'https://example.org/articolo', title: 'Un articolo' } },
    { id: 408, text: 'la tesi', media: document(9408, 'application/pdf', 3000, [{ name: '../../x.pdf' }]) },
    { id: 409, media: document(9409, 'image/png', 2000) },
    { id: 410, media: document(9410, 'video/mp4', 5000, [{ video: 3.5 }]) },
    { id: 411, media: document(9411, '', 100) },
    { id: 412, media: { kind: 'contact' } },
    { id: 413, media: document(9413, 'application/zip', 100, [{ name: ' .nascosto ' }]) },
    { id: 414, media: { kind: 'poll' } },
    { id: 415, media: document(9415, 'image/webp', 500, [{ sticker: '🙂' }]) },
    { id: 416, text: 'dal canale', forwarded: true, keyboard: [['Apri', 'https://example.org/post']] },
    { id: 417, media: photo(9417, 2, 1200000) },
    { id: 418, media: document(9418, 'audio/ogg', 6000, [{ audio: 4, voice: true }]) },
    { id: 419, media: document(9419, 'AUDIO/OGG', 6000, [{ audio: 2 }]) },
    { id: 420, album, media: photo(9420) },
    { id: 421, album, media: photo(9421) },
    { id: 422, album, text: 'tre foto', media: photo(9422) },
    { id: 423, text: 'inoltrato', forwarded: true },
  ];
}

// Saved Messages of `notes` texts, then `links` link previews, then `photos` photos, ids from 1
// at the oldest; newest first, as the store keeps them.
function savedSet({ notes, links = 0, photos = 0 }) {
  const kinds = [...Array(notes).fill('note'), ...Array(links).fill('link'), ...Array(photos).fill('photo')];
  return kinds.map((kind, i) => {
    const id = i + 1;
    if (kind === 'note') return { id, text: `nota ${id}` };
    if (kind === 'link') return { id, media: { kind: 'web', url: `https://example.org/articolo-${id}`, title: `Articolo ${id}` } };
    return { id, media: photo(90000 + id) };
  }).reverse();
}

export function createMessages(state) {
  // Saved Messages newest first; `people` are more chats, for paging dialogs.
  const store = { saved: defaultSaved().reverse(), uploads: new Map(), exports: new Map(), people: [], received: [] };
  const files = () => new Map(store.saved.filter((m) => m.media?.id).map((m) => [m.media.id, m.media]));

  function writePeer(w, self) { return w.u32(C.peerUser).i64(self.id); }

  function writeMedia(w, media) {
    if (media.kind === 'photo') {
      return w.u32(C.mediaPhoto).i32(1).u32(C.photo).i32(0).i64(media.id).i64(media.hash).bytes(Buffer.from('ref'))
        .i32(1700000000).vector([['m', 320, 240, 1000], ['y', 1280, 960, media.size]],
          (v, [type, width, height, size]) => v.u32(C.photoSize).string(type).i32(width).i32(height).i32(size))
        .i32(media.dc);
    }
    if (media.kind === 'document') {
      w.u32(C.mediaDocument).i32(1).u32(C.document).i32(0).i64(media.id).i64(media.hash).bytes(Buffer.from('ref'))
        .i32(1700000000).string(media.mime).i64(media.size).i32(media.dc);
      return w.vector(media.attributes, (v, a) => {
        if (a.name !== undefined) v.u32(C.attrFilename).string(a.name);
        else if (a.sticker !== undefined) v.u32(C.attrSticker).i32(0).string(a.sticker).u32(C.inputStickerSetID).i64(5n).i64(6n);
        else if (a.video !== undefined) v.u32(C.attrVideo).i32(0).f64(a.video).i32(640).i32(480);
        else v.u32(C.attrAudio).i32(a.voice ? 1 << 10 : 0).i32(a.audio);
      });
    }
    if (media.kind === 'web') {
      return w.u32(C.mediaWebPage).u32(C.webPage).i32(1 << 2).i64(77n).string(media.url).string('example.org').i32(0)
        .string(media.title);
    }
    if (media.kind === 'poll') {
      return w.u32(C.mediaPoll).u32(C.poll).i64(88n).i32(0).string('Quale capitolo?')
        .vector(['Primo', 'Secondo'], (v, text) => v.u32(C.pollAnswer).string(text).bytes(Buffer.from(text.slice(0, 1))))
        .u32(C.pollResults).i32(0);
    }
    return w.u32(C.mediaContact).string('390000').string('Carla').string('').string('').i64(0n);
  }

  function writeMessage(w, m, self) {
    if (m.service) return writePeer(w.u32(C.messageService).i32(0).i32(m.id), self).i32(1700000000 + m.id).u32(C.actionPin);
    let flags = 1 << 1;
    if (m.forwarded) flags |= 1 << 2;
    if (m.media) flags |= 1 << 9;
    if (m.keyboard) flags |= 1 << 6;
    if (m.album) flags |= 1 << 17;
    writePeer(w.u32(C.message).i32(flags).i32(m.id), self);
    if (m.forwarded) w.u32(C.fwdHeader).i32(0).i32(1600000000);
    w.i32(1700000000 + m.id).string(m.text || '');
    if (m.media) writeMedia(w, m.media);
    if (m.keyboard) {
      w.u32(C.replyInlineMarkup).vector(m.keyboard, (rows, row) => rows.u32(C.keyboardButtonRow)
        .vector([row], (buttons, [text, url]) => buttons.u32(C.keyboardButtonUrl).string(text).string(url)));
    }
    if (m.album) w.i64(m.album);
    return w;
  }

  function writeUser(w, user, self) {
    let flags = 1 | 2;
    if (self) flags |= 1 << 10;
    if (user.bot) flags |= 1 << 14;
    w.u32(C.user).i32(flags).i32(0).i64(user.id).i64(user.hash).string(user.first);
    if (user.bot) w.i32(1);
    return w;
  }

  function readInputPeer(r) {
    const id = r.u32();
    if (id === C.inputPeerEmpty) return { empty: true };
    if (id === C.inputPeerSelf) return { self: true };
    if (id === C.inputPeerChat) return { chat: r.i64() };
    if (id === C.inputPeerUser) return { user: r.i64(), hash: r.i64() };
    if (id === C.inputPeerChannel) return { channel: r.i64(), hash: r.i64() };
    throw new Error(`input peer ${id.toString(16)}`);
  }

  // Whether Telegram would accept this recipient: a known chat with its own access hash.
  function peerValid(peer, account) {
    if (peer.self) return true;
    if (peer.chat !== undefined) return groups.some((g) => g.kind === 'chat' && g.id === peer.chat);
    if (peer.user !== undefined) {
      if (peer.user === account.id) return peer.hash === account.hash;
      return contacts.some((c) => c.id === peer.user && c.hash === peer.hash);
    }
    return groups.some((g) => g.kind !== 'chat' && g.id === peer.channel && g.hash === peer.hash);
  }
  const describePeer = (peer) => Object.fromEntries(Object.entries(peer).map(([k, v]) => [k, typeof v === 'bigint' ? v.toString() : v]));

  function messagesAnswer(list, self, total) {
    const w = total === undefined ? new Writer().u32(C.messages) : new Writer().u32(C.messagesSlice).i32(0).i32(total);
    return w.vector(list, (v, m) => (m.empty ? v.u32(C.messageEmpty).i32(0).i32(m.id) : writeMessage(v, m, self)))
      .vector([], () => {}).vector([self], (v, u) => writeUser(v, u, true)).done();
  }

  // {content: {message, base64}} gives that message's attachment these bytes (a real picture
  // or PDF for a test that opens it); {received: true} answers the files sent so far, each
  // {name, base64}, for a test to open them.
  function contentCommand(line) {
    if (line.received) return { files: store.received.map(({ name, bytes }) => ({ name, base64: bytes.toString('base64') })) };
    const media = store.saved.find((m) => m.id === line.content.message)?.media;
    media.bytes = Buffer.from(line.content.base64, 'base64');
    media.size = media.bytes.length;
    return {};
  }

  // Test and bench set-ups: {saved: {count}} replaces Saved Messages with that many texts,
  // {saved: {notes, links, photos}} with that many of each (photo bytes then through {content});
  // {document: {size}} adds a newest message with a document of that many bytes;
  // {people: {count}} adds that many chats with people after the others.
  function command(line) {
    if (line.content || line.received) return contentCommand(line);
    if (line.people) {
      store.people = [...Array(line.people.count).keys()].map((i) => ({ id: 10000n + BigInt(i), hash: 0x7ffffffffff00000n + BigInt(i), first: `Persona ${i}` }));
      return {};
    }
    if (line.saved) {
      store.saved = savedSet({ notes: line.saved.count, ...line.saved });
      return { newest: store.saved.length };
    }
    const newest = (store.saved[0]?.id || 0) + 1;
    const media = document(90000 + newest, 'application/octet-stream', line.document.size, [{ name: `grande-${newest}.bin` }]);
    store.saved.unshift({ id: newest, media });
    return { id: newest, fileId: Number(media.id), sha256: crypto.createHash('sha256').update(fileBytes(media.id, media.size)).digest('hex') };
  }

  // Answers one API call, or returns false for methods this part does not speak.
  function handle(conn, msgId, id, r) {
    const entry = conn.entry;
    if (id === ID.exportAuthorization) {
      if (!entry.user) return conn.rpcError(msgId, 401, 'AUTH_KEY_UNREGISTERED'), true;
      const dc = r.i32();
      const token = crypto.randomBytes(16);
      const exportId = BigInt.asIntN(64, BigInt('0x' + crypto.randomBytes(8).toString('hex')));
      store.exports.set(exportId, { token, user: entry.user, dc });
      conn.rpcResult(msgId, new Writer().u32(C.exported).i64(exportId).bytes(token).done());
      return true;
    }
    if (id === ID.importAuthorization) {
      const exportId = r.i64(), token = r.bytes();
      const grant = store.exports.get(exportId);
      if (!grant || !grant.token.equals(token) || grant.dc !== conn.dc.id) return conn.rpcError(msgId, 400, 'AUTH_BYTES_INVALID'), true;
      state.log.push({ event: 'import', dc: conn.dc.id });
      conn.authorize(msgId, grant.user);
      return true;
    }
    if (!Object.values(ID).includes(id)) return false;
    const self = entry.user;
    if (!self) return conn.rpcError(msgId, 401, 'AUTH_KEY_UNREGISTERED'), true;
    if (id === ID.getHistory) {
      const peer = readInputPeer(r);
      const offsetId = r.i32(); r.i32(); r.i32();
      const limit = r.i32(), maxId = r.i32(), minId = r.i32();
      if (!peer.self) return conn.rpcError(msgId, 400, 'PEER_NOT_SAVED_MESSAGES_IN_FAKE'), true;
      if (limit > 100) return conn.rpcError(msgId, 400, 'LIMIT_INVALID'), true;
      const page = store.saved.filter((m) => (offsetId <= 0 || m.id < offsetId) && (maxId <= 0 || m.id < maxId) && m.id > minId)
        .slice(0, limit);
      state.log.push({ event: 'history', offsetId, limit });
      conn.rpcResult(msgId, messagesAnswer(page, self, store.saved.length));
      return true;
    }
    if (id === ID.getMessages) {
      if (r.u32() !== C.vector) throw new Error('vector');
      const wanted = [];
      for (let n = r.i32(); n > 0; n--) { r.u32(); wanted.push(r.i32()); }
      const found = wanted.map((want) => store.saved.find((m) => m.id === want) || { empty: true, id: want });
      conn.rpcResult(msgId, messagesAnswer(found, self));
      return true;
    }
    if (id === ID.getDialogs) {
      const flags = r.i32();
      if (flags & 2) r.i32();
      r.i32();
      const offsetId = r.i32(), offsetPeer = readInputPeer(r), limit = r.i32();
      const people = [self, ...contacts, ...store.people];
      const all = [...people.map((u) => ({ peer: [C.peerUser, u.id], user: u })),
        ...groups.map((g) => ({ peer: g.kind === 'chat' ? [C.peerChat, g.id] : [C.peerChannel, g.id], group: g }))]
        .map((d, i) => ({ ...d, top: 100000 - i }));
      // A page starts after the dialog of offset_peer, whose top message is offset_id.
      const offsetKey = offsetPeer.user ?? offsetPeer.chat ?? offsetPeer.channel;
      let start = 0;
      if (!offsetPeer.empty) {
        const at = all.findIndex((d) => d.peer[1] === offsetKey && d.top === offsetId);
        if (at < 0 || (offsetPeer.hash !== undefined && offsetPeer.hash !== (d => d.user?.hash ?? d.group?.hash)(all[at])))
          return conn.rpcError(msgId, 400, 'OFFSET_PEER_ID_INVALID'), true;
        start = at + 1;
      }
      const page = all.slice(start, start + limit);
      state.log.push({ event: 'dialogs', start, limit });
      const w = new Writer();
      if (start + limit < all.length) w.u32(C.dialogsSlice).i32(all.length); else w.u32(C.dialogs);
      w.vector(page, (v, d) => v.u32(C.dialog).i32(0).u32(d.peer[0]).i64(d.peer[1])
        .i32(d.top).i32(0).i32(0).i32(0).i32(0).i32(0).u32(C.notifySettings).i32(0));
      w.vector(page, (v, d) => v.u32(C.message).i32(0).i32(d.top).u32(C.peerUser).i64(self.id).i32(1600000000 + d.top).string(''));
      const pageGroups = page.filter((d) => d.group).map((d) => d.group);
      w.vector(pageGroups, (v, g) => {
        if (g.kind === 'chat') return v.u32(C.chat).i32(0).i64(g.id).string(g.title).u32(C.chatPhotoEmpty).i32(3).i32(0).i32(1);
        const flags = (1 << 13) | (g.kind === 'broadcast' ? 1 << 5 : 1 << 8);
        return v.u32(C.channel).i32(flags).i32(0).i64(g.id).i64(g.hash).string(g.title).u32(C.chatPhotoEmpty).i32(0);
      });
      w.vector(page.filter((d) => d.user).map((d) => d.user), (v, u) => writeUser(v, u, u === self));
      conn.rpcResult(msgId, w.done());
      return true;
    }
    if (id === ID.getFile) {
      r.i32();
      const location = r.u32();
      if (location !== C.inputDocumentFileLocation && location !== C.inputPhotoFileLocation) throw new Error('location');
      const fileId = r.i64(), hash = r.i64(); r.bytes(); const thumb = r.string();
      const offset = Number(r.i64()), limit = r.i32();
      const media = files().get(fileId);
      if (!media || media.hash !== hash) return conn.rpcError(msgId, 400, 'FILE_REFERENCE_INVALID'), true;
      if (media.kind === 'photo' && thumb !== 'y') return conn.rpcError(msgId, 400, 'LOCATION_INVALID'), true;
      if (media.dc !== conn.dc.id) return conn.rpcError(msgId, 303, `FILE_MIGRATE_${media.dc}`), true;
      if (limit % 1024 !== 0 || (1024 * 1024) % limit !== 0 || offset % limit !== 0) return conn.rpcError(msgId, 400, 'LIMIT_INVALID'), true;
      media.bytes ??= fileBytes(media.id, media.size);
      state.log.push({ event: 'getFile', dc: conn.dc.id, offset });
      conn.rpcResult(msgId, new Writer().u32(C.uploadFile).u32(C.filePartial).i32(0).bytes(media.bytes.subarray(offset, offset + limit)).done());
      return true;
    }
    if (id === ID.saveFilePart || id === ID.saveBigFilePart) {
      const fileId = r.i64(), part = r.i32();
      const total = id === ID.saveBigFilePart ? r.i32() : undefined;
      const bytes = r.bytes();
      if (bytes.length > 512 * 1024) return conn.rpcError(msgId, 400, 'FILE_PART_TOO_BIG'), true;
      const upload = store.uploads.get(fileId) || { parts: new Map(), big: id === ID.saveBigFilePart, total };
      upload.parts.set(part, bytes);
      store.uploads.set(fileId, upload);
      conn.rpcResult(msgId, new Writer().u32(C.boolTrue).done());
      return true;
    }
    // sendMessage and sendMedia: what arrived is logged for the test to compare.
    const flags = r.i32();
    const peer = readInputPeer(r);
    if (flags & 1) r.i32();
    if (flags & (1 << 9)) r.i32();
    if (!peerValid(peer, self)) return conn.rpcError(msgId, 400, 'PEER_ID_INVALID'), true;
    const sent = { event: 'sent', peer: describePeer(peer) };
    if (id === ID.sendMedia) {
      if (r.u32() !== C.uploadedDocument) throw new Error('media');
      const mediaFlags = r.i32();
      const kind = r.u32();
      const fileId = r.i64(), parts = r.i32(), name = r.string();
      if (kind === C.inputFile) r.string();
      const mime = r.string();
      const attributes = [];
      if (r.u32() !== C.vector) throw new Error('vector');
      for (let n = r.i32(); n > 0; n--) {
        if (r.u32() !== C.attrFilename) throw new Error('attribute');
        attributes.push(r.string());
      }
      const upload = store.uploads.get(fileId);
      if (!upload || upload.parts.size !== parts || upload.big !== (kind === C.inputFileBig)) return conn.rpcError(msgId, 400, 'FILE_PARTS_INVALID'), true;
      const bytes = Buffer.concat([...Array(parts).keys()].map((i) => upload.parts.get(i) || Buffer.alloc(0)));
      sent.file = { name, mime, attributes, big: upload.big, forceFile: Boolean(mediaFlags & (1 << 4)), size: bytes.length,
        sha256: crypto.createHash('sha256').update(bytes).digest('hex') };
      store.uploads.delete(fileId);
      store.received.push({ name, bytes });
    }
    sent.text = r.string();
    state.log.push(sent);
    conn.rpcResult(msgId, new Writer().u32(C.updatesTooLong).done());
    return true;
  }
  return { handle, command };
}
