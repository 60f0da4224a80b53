// The message commands of TelegramService: chats, Saved Messages, downloads and sends.
// Their steps run on the client's I/O thread; only the session's save hops to the
// continuation thread, as it takes TgState.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "lib/storage/file_io.hpp"
#include "lib/storage/os_error.hpp"
#include "lib/storage/user_chosen_files.hpp"
#include "telegram/telegram_service.hpp"

namespace scriptor::telegram {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kPartSize = 512 * 1024;
constexpr std::int64_t kBigFile = 10 * 1024 * 1024;
// File parts in flight together on one connection, so neither end waits out the other's
// turn: parts may be saved in any order, and a download asks only for parts up to the
// end of the file.
constexpr std::int32_t kPartsInFlight = 4;
constexpr std::int32_t kHistoryPage = 100;
constexpr std::int32_t kDialogPage = 100;

std::int64_t random_id() {
  const auto bytes = crypto::random_bytes(8);
  std::int64_t id = 0;
  std::memcpy(&id, bytes.data(), sizeof id);
  return id;
}

std::string hex_name(std::size_t count) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char byte : crypto::random_bytes(count)) out += {kDigits[byte >> 4], kDigits[byte & 15]};
  return out;
}

struct MessagesPage {
  const std::vector<tl::Message>* messages = nullptr;
  bool complete = false;  // the answer holds every message there is
};

MessagesPage page_of(const tl::messages_Messages& answer) {
  if (const auto* all = std::get_if<tl::messages_messages>(&answer.value)) return {&all->messages, true};
  if (const auto* slice = std::get_if<tl::messages_messagesSlice>(&answer.value)) return {&slice->messages, false};
  static const std::vector<tl::Message> none;
  return {&none, true};
}

std::int32_t id_of(const tl::Message& message) {
  return std::visit([](const auto& m) { return m.id; }, message.value);
}

std::int32_t cap_of(std::uint64_t limit, std::uint64_t most) {
  return static_cast<std::int32_t>(limit == 0 ? 1 : std::min(limit, most));
}

// A file's canonical path, from the descriptor that is open on it.
Outcome<fs::path> canonical_path_of(int fd) {
  char link[64], target[PATH_MAX];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const auto length = readlink(link, target, sizeof target - 1);
  if (length < 0) return storage::last_os_failure();
  return fs::path(std::string(target, static_cast<std::size_t>(length)));
}

// One file sent as a document: read by parts from its open descriptor, uploaded, then
// sent with the text as its caption.
struct Upload {
  std::shared_ptr<MtprotoClient> client;
  std::shared_ptr<storage::UniqueFd> file;
  std::int64_t size = 0;
  std::string name;
  tl::InputPeer peer;
  std::string caption;
  std::int64_t file_id = random_id();
  std::int32_t parts = 0;
  std::int32_t next = 0;
  std::function<void(Status)> done;

  bool big() const { return size >= kBigFile; }
};

void send_uploaded(const std::shared_ptr<Upload>& upload) {
  tl::InputFile file = upload->big() ? tl::InputFile{tl::inputFileBig{upload->file_id, upload->parts, upload->name}}
                                     : tl::InputFile{tl::inputFile{upload->file_id, upload->parts, upload->name, ""}};
  tl::inputMediaUploadedDocument media;
  media.force_file = true;
  media.file = std::move(file);
  media.mime_type = tg_mime_for_name(upload->name);
  media.attributes = {tl::DocumentAttribute{tl::documentAttributeFilename{upload->name}}};
  tl::messages_sendMedia send;
  send.peer = upload->peer;
  send.media = {std::move(media)};
  send.message = upload->caption;
  send.random_id = random_id();
  // The answer is the updates it caused, which this client leaves unread.
  upload->client->invoke(tl::encode(send), [upload](Outcome<std::string> sent) {
    upload->done(sent ? Status(Unit{}) : Status(sent.failure()));
  });
}

Outcome<std::string> read_part(const Upload& upload, std::int32_t index) {
  const std::int64_t start = std::int64_t{index} * kPartSize;
  std::string bytes(static_cast<std::size_t>(std::min<std::int64_t>(kPartSize, upload.size - start)), '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const auto got = pread(upload.file->get(), bytes.data() + filled, bytes.size() - filled,
                           start + static_cast<std::int64_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return storage::last_os_failure();
    if (got == 0) return fail("the file became shorter while it was sent");
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

void upload_next_parts(const std::shared_ptr<Upload>& upload);

template <class SavePart>
void save_parts(const std::shared_ptr<Upload>& upload, const std::vector<SavePart>& parts) {
  const auto count = static_cast<std::int32_t>(parts.size());
  upload->client->call_all_on(0, parts, std::function<void(Outcome<std::vector<bool>>)>(
                                            [upload, count](Outcome<std::vector<bool>> stored) {
    if (!stored) return upload->done(stored.failure());
    for (const bool saved : stored.value())
      if (!saved) return upload->done(fail("Telegram did not store a part of the file"));
    upload->next += count;
    upload_next_parts(upload);
  }));
}

void upload_next_parts(const std::shared_ptr<Upload>& upload) {
  if (upload->next == upload->parts) return send_uploaded(upload);
  std::vector<tl::upload_saveBigFilePart> big;
  std::vector<tl::upload_saveFilePart> small;
  for (auto index = upload->next; index < std::min(upload->parts, upload->next + kPartsInFlight); ++index) {
    auto bytes = read_part(*upload, index);
    if (!bytes) return upload->done(bytes.failure());
    if (upload->big())
      big.push_back({upload->file_id, index, upload->parts, std::move(bytes.value())});
    else
      small.push_back({upload->file_id, index, std::move(bytes.value())});
  }
  if (upload->big()) return save_parts(upload, big);
  save_parts(upload, small);
}

// A download into a hidden ".part" sibling, renamed to its name once complete.
struct Download {
  std::shared_ptr<MtprotoClient> client;
  tl::InputFileLocation location;
  fs::path part, target;
  std::unique_ptr<storage::UniqueFd> file;
  std::int64_t size = 0;  // 0: unknown, one part at a time
  std::int64_t offset = 0;
  std::int32_t dc = 0;
  std::function<void(Status)> done;

  void finish(Status status) {
    file.reset();
    if (status && std::rename(part.c_str(), target.c_str()) != 0) status = storage::last_os_failure();
    if (!status) ::unlink(part.c_str());
    done(std::move(status));
  }
};

void download_next_parts(const std::shared_ptr<Download>& download) {
  const std::int64_t left = download->size - download->offset;
  const auto count = std::clamp<std::int64_t>((left + kPartSize - 1) / kPartSize, 1, kPartsInFlight);
  std::vector<tl::upload_getFile> asks(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < asks.size(); ++i) {
    asks[i].location = download->location;
    asks[i].offset = download->offset + static_cast<std::int64_t>(i) * kPartSize;
    asks[i].limit = kPartSize;
  }
  download->client->call_all_on(download->dc, asks, std::function<void(Outcome<std::vector<tl::upload_File>>)>(
                                                        [download](Outcome<std::vector<tl::upload_File>> got) {
    if (!got) {
      const auto moved = file_migrate_target(got.error());
      if (!moved || *moved == download->dc) return download->finish(got.failure());
      download->dc = *moved;
      return download_next_parts(download);
    }
    for (const auto& part : got.value()) {
      const auto& bytes = std::get<tl::upload_file>(part.value).bytes;
      if (auto written = storage::write_all(download->file->get(), bytes); !written) return download->finish(written);
      download->offset += static_cast<std::int64_t>(bytes.size());
      if (bytes.size() < static_cast<std::size_t>(kPartSize)) return download->finish(Unit{});
    }
    download_next_parts(download);
  }));
}

struct DialogWalk {
  std::shared_ptr<MtprotoClient> client;
  std::int32_t cap = 0;
  std::int32_t walked = 0;  // dialogs seen, against the count Telegram gives
  std::vector<TgPeer> peers;
  tl::messages_getDialogs next;
  std::function<void(Outcome<std::vector<TgPeer>>)> done;
};

// Telegram's order, a page at a time, until the cap or the last dialog.
void next_dialog_page(const std::shared_ptr<DialogWalk>& walk) {
  walk->client->call(walk->next, std::function<void(Outcome<tl::messages_Dialogs>)>(
                                     [walk](Outcome<tl::messages_Dialogs> answer) {
    if (!answer) return walk->done(answer.failure());
    const auto* all = std::get_if<tl::messages_dialogs>(&answer.value().value);
    const auto* slice = std::get_if<tl::messages_dialogsSlice>(&answer.value().value);
    if (!all && !slice) return walk->done(std::move(walk->peers));
    const auto& dialogs = all ? all->dialogs : slice->dialogs;
    const auto& messages = all ? all->messages : slice->messages;
    const auto& chats = all ? all->chats : slice->chats;
    const auto& users = all ? all->users : slice->users;
    walk->client->store()->cache_peers(peers_of(users, chats));
    const tl::dialog* last = nullptr;
    for (const auto& entry : dialogs) {
      const auto* dialog = std::get_if<tl::dialog>(&entry.value);
      if (!dialog) continue;
      last = dialog;
      if (auto peer = tg_peer_of(dialog->peer, users, chats)) walk->peers.push_back(std::move(*peer));
      if (static_cast<std::int32_t>(walk->peers.size()) == walk->cap) return walk->done(std::move(walk->peers));
    }
    walk->walked += static_cast<std::int32_t>(dialogs.size());
    if (all || !last || walk->walked >= slice->count) return walk->done(std::move(walk->peers));
    // The next page starts after the last dialog's top message.
    walk->next.offset_id = last->top_message;
    for (const auto& message : messages)
      if (const auto* m = std::get_if<tl::message>(&message.value); m && m->id == last->top_message)
        walk->next.offset_date = m->date;
    const auto marked = marked_id_of(last->peer);
    const auto known = walk->client->store()->get_peer_ref(marked);
    walk->next.offset_peer = input_peer(TgPeer{marked, 0, "", "user"}, known ? known->access_hash : 0);
    next_dialog_page(walk);
  }));
}

struct HistoryWalk {
  std::shared_ptr<MtprotoClient> client;
  std::int32_t after_id = 0, cap = 0, offset_id = 0;
  bool only_kept_count = false;  // service messages do not count toward the cap
  std::int32_t counted = 0;
  std::vector<TgMessage> taken;
  std::function<void(Outcome<std::vector<TgMessage>>)> done;

  void finish() {
    std::reverse(taken.begin(), taken.end());
    done(std::move(taken));
  }
};

// Saved Messages from the newest backwards, at most a page of 100 (and never more than
// the cap still missing) a request, until an id already handled, the cap or the oldest.
void next_history_page(const std::shared_ptr<HistoryWalk>& walk) {
  tl::messages_getHistory ask;
  ask.peer = {tl::inputPeerSelf{}};
  ask.offset_id = walk->offset_id;
  ask.limit = std::min(kHistoryPage, walk->cap - walk->counted);
  walk->client->call(ask, std::function<void(Outcome<tl::messages_Messages>)>(
                              [walk, asked = ask.limit](Outcome<tl::messages_Messages> answer) {
    if (!answer) return walk->done(answer.failure());
    const auto page = page_of(answer.value());
    for (const auto& message : *page.messages) {
      const auto id = id_of(message);
      if (id <= walk->after_id) return walk->finish();
      walk->offset_id = id;
      auto kept = tg_message_of(message);
      if (kept) walk->taken.push_back(std::move(*kept));
      if (kept || !walk->only_kept_count) ++walk->counted;
      if (walk->counted >= walk->cap) return walk->finish();
    }
    if (page.complete || static_cast<std::int32_t>(page.messages->size()) < asked) return walk->finish();
    next_history_page(walk);
  }));
}

}  // namespace

Deferred<std::vector<TgPeer>> TelegramService::dialogs(std::int32_t api_id, std::uint64_t limit) {
  using Settle = Deferred<std::vector<TgPeer>>::Settle;
  return Deferred<std::vector<TgPeer>>::later([this, api_id, limit](Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    auto walk = std::make_shared<DialogWalk>();
    walk->client = client.value();
    walk->cap = cap_of(limit, 300);
    walk->next.offset_peer = {tl::inputPeerEmpty{}};
    walk->next.limit = kDialogPage;
    walk->done = [this, settle](Outcome<std::vector<TgPeer>> peers) {
      if (!peers) return settle(peers.failure());
      // The peers met on the way are in the store now: they reach the file.
      later([this, settle, peers = std::move(peers)]() mutable {
        persist_session();
        settle(std::move(peers));
      });
    };
    next_dialog_page(walk);
  });
}

Deferred<std::vector<TgMessage>> TelegramService::saved_messages(std::int32_t api_id, std::int32_t after_id,
                                                                 std::uint64_t limit, std::int32_t before_id) {
  using Settle = Deferred<std::vector<TgMessage>>::Settle;
  return Deferred<std::vector<TgMessage>>::later([this, api_id, after_id, limit, before_id](Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    auto walk = std::make_shared<HistoryWalk>();
    walk->client = client.value();
    walk->after_id = after_id;
    walk->cap = cap_of(limit, 200);
    walk->offset_id = std::max(before_id, 0);
    walk->only_kept_count = before_id > 0;
    walk->done = settle;
    next_history_page(walk);
  });
}

Deferred<TgDownloadResult> TelegramService::download(std::int32_t api_id, std::int32_t message_id) {
  using Settle = Deferred<TgDownloadResult>::Settle;
  return Deferred<TgDownloadResult>::later([this, api_id, message_id](Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    auto dir = env_.dir();
    if (!dir) return settle(dir.failure());
    const fs::path folder = dir.value() / "files" / std::to_string(message_id);
    auto held = client.value();
    tl::messages_getMessages ask{{tl::InputMessage{tl::inputMessageID{message_id}}}};
    held->call(ask, [held, folder, message_id, settle](Outcome<tl::messages_Messages> answer) {
      if (!answer) return settle(answer.failure());
      const tl::Message* found = nullptr;
      for (const auto& message : *page_of(answer.value()).messages)
        if (id_of(message) == message_id) found = &message;
      if (!found) return settle(fail(kMessageNotFound));
      auto attachment = attachment_of(*found);
      if (!attachment) return settle(attachment.failure());
      if (auto made = storage::create_dir_all(folder); !made) return settle(made.failure());
      auto download = std::make_shared<Download>();
      download->client = held;
      download->location = std::move(attachment.value().location);
      download->target = folder / attachment.value().name;
      download->size = attachment.value().size;
      // Final names never start with a full stop, so the part file cannot be one of them.
      download->part = folder / ("." + hex_name(8) + ".part");
      auto file = storage::open_file(download->part, O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (!file) return settle(file.failure());
      download->file = std::make_unique<storage::UniqueFd>(std::move(file.value()));
      download->done = [settle, target = download->target](Status status) {
        if (!status) return settle(status.failure());
        settle(TgDownloadResult{target.string(), target.filename().string()});
      };
      download_next_parts(download);
    });
  });
}

Deferred<Unit> TelegramService::send(std::int32_t api_id, TgPeer peer, std::string text,
                                     std::optional<std::string> file_path) {
  return send_to_peer(api_id, std::move(peer), std::move(text), std::move(file_path), FileOrigin::chosen_by_user);
}

Deferred<Unit> TelegramService::send_to_peer(std::int32_t api_id, TgPeer peer, std::string text,
                                             std::optional<std::string> file_path, FileOrigin origin) {
  return Deferred<Unit>::later([this, api_id, peer = std::move(peer), text = std::move(text),
                                file_path = std::move(file_path), origin](Deferred<Unit>::Settle settle) {
    auto client = this->client(api_id);
    if (!client) return settle(client.failure());
    auto held = client.value();
    // The page's hash may have lost digits on its way through a JavaScript number.
    const auto known = held->store()->get_peer_ref(peer.id);
    const auto recipient = input_peer(peer, known ? known->access_hash : peer.auth);
    if (!file_path || file_path->empty()) {
      tl::messages_sendMessage send;
      send.peer = recipient;
      send.message = text;
      send.random_id = random_id();
      return held->invoke(tl::encode(send), [settle](Outcome<std::string> sent) {
        if (!sent) return settle(sent.failure());
        settle(Unit{});
      });
    }
    auto opened = storage::open_file(*file_path, O_RDONLY);
    if (!opened) return settle(opened.failure());
    auto file = std::make_shared<storage::UniqueFd>(std::move(opened.value()));
    if (origin == FileOrigin::chosen_by_user) {
      const auto canonical = canonical_path_of(file->get());
      if (!canonical) return settle(canonical.failure());
      if (!storage::user_chosen_files().contains(canonical.value())) return settle(fail(kFileNotAllowed));
    }
    struct stat status {};
    if (fstat(file->get(), &status) != 0) return settle(storage::last_os_failure());
    if (!S_ISREG(status.st_mode)) return settle(fail("not a regular file: " + *file_path));
    auto upload = std::make_shared<Upload>();
    upload->client = held;
    upload->file = file;
    upload->size = status.st_size;
    upload->name = fs::path(*file_path).filename().string();
    upload->peer = recipient;
    upload->caption = text;
    upload->parts = static_cast<std::int32_t>(std::max<std::int64_t>(1, (status.st_size + kPartSize - 1) / kPartSize));
    upload->done = [settle](Status sent) {
      if (!sent) return settle(sent.failure());
      settle(Unit{});
    };
    upload_next_parts(upload);
  });
}

Deferred<Unit> TelegramService::send_bytes(std::int32_t api_id, TgPeer peer, std::string text, std::string name,
                                           std::string bytes) {
  return Deferred<Unit>::later([this, api_id, peer = std::move(peer), text = std::move(text), name = std::move(name),
                                bytes = std::move(bytes)](Deferred<Unit>::Settle settle) mutable {
    auto dir = env_.dir();
    if (!dir) return settle(dir.failure());
    const fs::path outbox = dir.value() / "outbox";
    if (auto made = storage::create_dir_all(outbox); !made) return settle(made.failure());
    // A folder of its own (0700) per send, so two sends of one name never share a file.
    std::string pattern = (outbox / "XXXXXX").string();
    if (!mkdtemp(pattern.data())) return settle(storage::last_os_failure());
    const fs::path folder = pattern;
    const fs::path path = folder / tg_safe_file_name(name);
    auto cleanup = [folder] {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    };
    {
      auto file = storage::open_file(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
      if (!file) return cleanup(), settle(file.failure());
      if (auto written = storage::write_all(file.value().get(), bytes); !written) return cleanup(), settle(written.failure());
    }
    send_to_peer(api_id, std::move(peer), std::move(text), path.string(), FileOrigin::outbox)
        .then([cleanup, settle](Outcome<Unit> sent) {
          cleanup();
          settle(std::move(sent));
        });
  });
}

}  // namespace scriptor::telegram
