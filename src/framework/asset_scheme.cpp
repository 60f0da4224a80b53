/*
 * Answers WebKit requests for two custom URI schemes. Page requests are unescaped, looked up in
 * the embedded bundle and answered from memory, while asset requests pass through AssetScope and
 * are streamed from disk. Both paths end in answer, which builds the response and finishes the
 * request. The registered callbacks receive a raw App pointer, so the App has to outlive their use
 * by the web context.
 */
#include "framework/asset_scheme.hpp"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "framework/app.hpp"
#include "framework/asset_lookup.hpp"
#include "framework/asset_scope.hpp"
#include "framework/content_type.hpp"

namespace scriptor::framework {
namespace {

struct GFree {
  void operator()(void* p) const { g_free(p); }
};

// `policy`: the Content-Security-Policy of the page's documents; empty for other files.
void answer(WebKitURISchemeRequest* request, GInputStream* body, gint64 length, int status,
            const std::string& content_type, bool cross_origin, const std::string& policy = {}) {
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(body, length);
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
  // The asset scheme is a different origin from the page, so its answers, errors included, carry
  // this header to let page scripts read them.
  if (cross_origin) soup_message_headers_replace(headers, "Access-Control-Allow-Origin", "*");
  if (!policy.empty()) soup_message_headers_replace(headers, "Content-Security-Policy", policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void answer_bytes(WebKitURISchemeRequest* request, std::string bytes, int status, const std::string& content_type,
                  bool cross_origin, const std::string& policy = {}) {
  // WebKit may read the stream after this function has returned, so the bytes move to a heap
  // string. The GBytes callback deletes it when the last reference goes.
  auto* owned = new std::string(std::move(bytes));
  GBytes* data = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer p) { delete static_cast<std::string*>(p); }, owned);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(data);
  answer(request, stream, static_cast<gint64>(g_bytes_get_size(data)), status, content_type, cross_origin, policy);
  g_object_unref(stream);
  g_bytes_unref(data);
}

void serve_page_asset(WebKitURISchemeRequest* request, gpointer self) {
  const App& app = *static_cast<App*>(self);
  // Unescaping gives null for a malformed escape or an encoded NUL. The path then counts as empty,
  // which find_asset answers with the index page.
  std::unique_ptr<char, GFree> path(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr));
  const EmbeddedFile* file = find_asset(*app.config().assets, path ? path.get() : "");
  std::optional<std::string> bytes = file ? app.config().assets->contents(*file) : std::nullopt;
  const std::string& policy = app.config().content_policy.header;
  if (!bytes) {
    answer_bytes(request, "not found", 404, "text/plain; charset=utf-8", false, policy);
    return;
  }
  // The type is worked out before the bytes are moved away below. It uses the path that matched,
  // so "/guide" answered by "/guide.html" is typed as HTML.
  std::string type = content_type_for(file->path, *bytes);
  answer_bytes(request, std::move(*bytes), 200, type, false, policy);
}

void serve_scoped_file(WebKitURISchemeRequest* request, gpointer self) {
  const App& app = *static_cast<App*>(self);
  std::unique_ptr<char, GFree> path(g_uri_unescape_string(webkit_uri_scheme_request_get_path(request), nullptr));
  AssetScope scope(app.config().asset_scope, app.config().identity.identifier);
  // A missing file already fails here, because the scope resolves the path on disk first, and is
  // answered with 403. The 404 below covers files that pass the scope but cannot be opened or
  // queried.
  Outcome<std::string> allowed = scope.resolve(path ? path.get() : "");
  if (!allowed) {
    answer_bytes(request, allowed.error(), 403, "text/plain; charset=utf-8", true);
    return;
  }
  GFile* file = g_file_new_for_path(allowed.value().c_str());
  GError* error = nullptr;
  GFileInputStream* stream = g_file_read(file, nullptr, &error);
  GFileInfo* info = stream ? g_file_input_stream_query_info(stream, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &error)
                           : nullptr;
  g_object_unref(file);
  if (!info || g_file_info_get_file_type(info) == G_FILE_TYPE_DIRECTORY) {
    std::string message = error ? error->message : "not a file";
    if (error) g_error_free(error);
    if (info) g_object_unref(info);
    if (stream) g_object_unref(stream);
    answer_bytes(request, message, 404, "text/plain; charset=utf-8", true);
    return;
  }
  // Sniff from the first bytes without consuming them from the stream.
  char head[512];
  gssize got = 0;
  // Only a seekable stream can be rewound after sniffing. For others got stays 0, and an unknown
  // extension then ends as application/octet-stream.
  if (g_seekable_can_seek(G_SEEKABLE(stream))) {
    got = g_input_stream_read(G_INPUT_STREAM(stream), head, sizeof head, nullptr, nullptr);
    g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_SET, nullptr, nullptr);
  }
  // A failed read returns -1, which must become 0 before it is used as an unsigned length.
  const std::string type = content_type_for(allowed.value(), std::string_view(head, got > 0 ? got : 0));
  answer(request, G_INPUT_STREAM(stream), g_file_info_get_size(info), 200, type, true);
  g_object_unref(info);
  g_object_unref(stream);
}

}  // namespace

void register_asset_schemes(App& app) {
  WebKitWebContext* context = app.web_context();
  webkit_web_context_register_uri_scheme(context, kPageScheme, serve_page_asset, &app, nullptr);
  webkit_web_context_register_uri_scheme(context, kAssetScheme, serve_scoped_file, &app, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Marking the schemes secure keeps their content from being treated as insecure, and enabling
  // CORS lets cross-origin requests reach them.
  for (const char* scheme : {kPageScheme, kAssetScheme}) {
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }
}

}  // namespace scriptor::framework
