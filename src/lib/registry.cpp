#include "lib/registry.hpp"

#include "lib/close_protocol.hpp"
#include "lib/command_table.hpp"
#include "lib/http/http_commands.hpp"
#include "lib/open_files.hpp"
#include "lib/selftest.hpp"
#include "lib/storage/file_commands.hpp"
#include "lib/storage/stores.hpp"
#include "pdfprint/print_to_pdf.hpp"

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
      sync("read_text_file", read_text_file, "path"),
      sync("read_binary_file", read_binary_file, "path"),
      sync("write_text_file", write_text_file, "path", "contents"),
      sync("write_binary_file", write_binary_file, "path", "base64"),
      sync("make_dirs", make_dirs, "path"),
      sync("paths_exist", paths_exist, "paths"),
      sync("write_files_in_dir", write_files_in_dir, "dir", "files"),
      sync("file_size", file_size, "path"),
      sync("copy_file", copy_file, "from", "to"),
      sync("autosave_read", autosave_read),
      sync("autosave_write", autosave_write, "contents"),
      sync("settings_read", settings_read),
      sync("settings_write", settings_write, "contents"),
      sync("dict_read", dict_read, "id"),
      sync("dict_write", dict_write, "id", "contents"),
      sync("dict_delete", dict_delete, "id"),
      async("fetch_url", http::fetch_url, "url"),
      async("http_request", http::http_request, "method", "url", "headers", "body"),
      async("http_binary", http::http_binary, "method", "url", "headers", "bodyBase64"),
      async("print_to_pdf", pdfprint::print_to_pdf, "widthPt", "heightPt"),
  };
  return table;
}

}  // namespace

bool invoke_dispatcher(framework::Invocation& invocation) { return command_table().dispatch(invocation); }

}  // namespace scriptor
