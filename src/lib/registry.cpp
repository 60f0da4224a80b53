#include "lib/registry.hpp"

#include "lib/close_protocol.hpp"
#include "lib/command_table.hpp"
#include "lib/http/http_commands.hpp"
#include "lib/models/model_commands.hpp"
#include "lib/oauth/oauth_listener.hpp"
#include "lib/open_files.hpp"
#include "lib/selftest.hpp"
#include "lib/staged_text.hpp"
#include "lib/storage/file_commands.hpp"
#include "lib/storage/stores.hpp"
#include "lib/telegram/tg_commands.hpp"
#include "pdfprint/print_to_pdf.hpp"
#include "share/share_whatsapp.hpp"

namespace scriptor {
namespace {

const CommandTable& command_table() {
  using namespace storage;
  static const CommandTable table{
      sync("take_open_files", take_open_files),
      sync("confirm_exit", confirm_exit),
      sync("selftest_log", selftest_log, "message"),
      sync("selftest_target", selftest_answer),
      sync("selftest_whisper", selftest_answer),
      ordered("read_text_file", read_text_file, "path"),
      ordered("read_binary_file", read_binary_file, "path"),
      ordered("write_text_file", write_text_file, "path", "contents"),
      ordered("write_binary_file", write_binary_file, "path", "base64"),
      ordered("make_dirs", make_dirs, "path"),
      ordered("paths_exist", paths_exist, "paths"),
      ordered("write_files_in_dir", write_files_in_dir, "dir", "files"),
      ordered("file_size", file_size, "path"),
      ordered("copy_file", copy_file, "from", "to"),
      ordered("autosave_read", autosave_read),
      ordered("autosave_write", autosave_write, "contents"),
      sync("stage_text", stage_text, "id", "part"),
      ordered("drop_staged", drop_staged, "id"),
      sync("keep_part", keep_part, "key", "part"),
      sync("stage_kept", stage_kept, "id", "key"),
      ordered("forget_kept", forget_kept, "keys"),
      sync("settings_read", settings_read),
      sync("settings_write", settings_write, "contents"),
      sync("dict_read", dict_read, "id"),
      sync("dict_write", dict_write, "id", "contents"),
      sync("dict_delete", dict_delete, "id"),
      async("fetch_url", http::fetch_url, "url", "maxBytes"),
      async("http_request", http::http_request, "method", "url", "headers", "body"),
      async("http_binary", http::http_binary, "method", "url", "headers", "bodyBase64"),
      async("http_upload_file", http::http_upload_file, "method", "url", "headers", "path"),
      async("model_fetch", models::model_fetch, "url"),
      sync("models_size", models::models_size),
      sync("models_clear", models::models_clear),
      async("print_to_pdf", pdfprint::print_to_pdf, "widthPt", "heightPt"),
      sync("oauth_listen", oauth::oauth_listen),
      async("oauth_wait", oauth::oauth_wait, "timeoutSecs"),
      async("tg_status", tg::tg_status, "apiId"),
      async("tg_request_code", tg::tg_request_code, "apiId", "apiHash", "phone"),
      async("tg_sign_in", tg::tg_sign_in, "apiId", "code"),
      async("tg_check_password", tg::tg_check_password, "apiId", "password"),
      async("tg_logout", tg::tg_logout),
      async("tg_dialogs", tg::tg_dialogs, "apiId", "limit"),
      async("tg_saved_messages", tg::tg_saved_messages, "apiId", "afterId", "limit", "beforeId"),
      async("tg_download", tg::tg_download, "apiId", "messageId"),
      async("tg_send", tg::tg_send, "apiId", "peer", "text", "filePath"),
      async("tg_send_bytes", tg::tg_send_bytes, "apiId", "peer", "text", "name", "base64"),
      async("share_whatsapp", share::share_whatsapp, "text", "path"),
  };
  return table;
}

}  // namespace

bool invoke_dispatcher(framework::Invocation& invocation) { return command_table().dispatch(invocation); }

}  // namespace scriptor
