/*
 * Receives script messages from the page and turns accepted ones into invocations. The handler
 * checks the key, then the origin, then the arguments, and hands the call to the App's router. A
 * shared ReplyResolver goes along with the call, so the answer may come later and from another
 * thread. The Window pointer given to the signal is raw, so the window must outlive the messages.
 */
#include "framework/ipc_bridge.hpp"

#include <atomic>
#include <memory>
#include <string>

#include "framework/app.hpp"
#include "framework/invoke_key.hpp"
#include "framework/js_value.hpp"
#include "framework/main_thread.hpp"

namespace scriptor::framework {
namespace {

// Carries one answer to the page's promise; whichever thread answers, the reply is
// made on the main loop, where the JavaScript context lives.
class ReplyResolver final : public Resolver {
 public:
  // Both objects are referenced because the answer may come after the signal handler has returned.
  ReplyResolver(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  // When the last owner lets go without answering, the page's promise is rejected instead of
  // staying pending. After an answer this call does nothing.
  ~ReplyResolver() override { reject("the command ended without an answer"); }

  void resolve(nlohmann::json value) override {
    // The atomic exchange lets one caller through even when threads race. It also protects
    // deliver, which empties the two pointers and so must run only once.
    if (answered_.exchange(true)) return;
    deliver([value = std::move(value)](WebKitScriptMessageReply* reply, JSCContext* context) {
      JSCValue* result = js_from_json(context, value);
      webkit_script_message_reply_return_value(reply, result);
      g_object_unref(result);
    });
  }

  void reject(std::string error) override {
    if (answered_.exchange(true)) return;
    deliver([error = std::move(error)](WebKitScriptMessageReply* reply, JSCContext*) {
      webkit_script_message_reply_return_error_message(reply, error.c_str());
    });
  }

 private:
  template <class Answer>
  void deliver(Answer answer) {
    // Ownership of both references moves into the posted task, which drops them on the main loop
    // after the answer has used them.
    WebKitScriptMessageReply* reply = std::exchange(reply_, nullptr);
    JSCContext* context = std::exchange(context_, nullptr);
    run_on_main([reply, context, answer = std::move(answer)] {
      answer(reply, context);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
  }

  std::atomic<bool> answered_{false};
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// A missing property and one that is not a string both read as empty, so callers need no separate
// type check.
std::string string_property(JSCValue* message, const char* name) {
  if (!jsc_value_object_has_property(message, name)) return {};
  JSCValue* value = jsc_value_object_get_property(message, name);
  std::string text;
  if (jsc_value_is_string(value)) {
    gchar* raw = jsc_value_to_string(value);
    text = raw;
    g_free(raw);
  }
  g_object_unref(value);
  return text;
}

gboolean on_message(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto& window = *static_cast<Window*>(data);
  // The resolver is made before the checks so that rejections and successful calls answer through
  // the same object.
  auto resolver = std::make_shared<ReplyResolver>(reply, jsc_value_get_context(message));
  // The object test comes first because the key is read as a property of the message.
  if (!jsc_value_is_object(message) || !same_key(window.app().invoke_key(), string_property(message, "key"))) {
    resolver->reject("invalid invoke key");
    // TRUE tells WebKit that the reply is handled here, whether it has been sent already or will
    // follow later.
    return TRUE;
  }
  // The message does not say which frame sent it: the library names its own document,
  // and the view's top document must be ours as well.
  const gchar* uri = webkit_web_view_get_uri(window.view());
  // The view has no URI before its first load. The slash that ends kPageOrigin matters in this
  // prefix test, since without it a longer host name with the same beginning would pass.
  if (!uri || !std::string_view(uri).starts_with(kPageOrigin) ||
      !string_property(message, "frame").starts_with(kPageOrigin)) {
    resolver->reject("calls are not allowed from this origin");
    return TRUE;
  }
  Invocation invocation;
  invocation.name = string_property(message, "name");
  invocation.resolver = resolver;
  invocation.app = &window.app();
  JSCValue* args = jsc_value_object_get_property(message, "args");
  auto converted = json_from_js(args);
  g_object_unref(args);
  if (!converted) {
    resolver->reject(converted.error());
    return TRUE;
  }
  invocation.args = std::move(converted.value());
  // A null argument value becomes an empty object, so commands can count on an object, while
  // arrays and plain values are rejected below.
  if (invocation.args.is_null()) invocation.args = nlohmann::json::object();
  if (!invocation.args.is_object()) {
    resolver->reject("the arguments of " + invocation.name + " must be an object");
    return TRUE;
  }
  window.app().route(window, invocation);
  return TRUE;
}

}  // namespace

void install_page_bridge(Window& window, WebKitUserContentManager* content) {
  webkit_user_content_manager_register_script_message_handler_with_reply(content, kMessageHandler, nullptr);
  // The signal detail limits this connection to messages sent to our own handler name.
  g_signal_connect(content, (std::string("script-message-with-reply-received::") + kMessageHandler).c_str(),
                   G_CALLBACK(on_message), &window);
  // Only documents of the page's origin get the bridge, and with it this launch's key.
  const std::string own_documents = std::string(kPageOrigin) + "*";
  // WebKit reads the list up to the null entry, so it has to stay last.
  const gchar* const allow_list[] = {own_documents.c_str(), nullptr};
  for (const std::string& source : window.app().page_scripts()) {
    WebKitUserScript* script =
        webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow_list, nullptr);
    webkit_user_content_manager_add_script(content, script);
    // The content manager holds its own reference to the script, so the local one can go.
    webkit_user_script_unref(script);
  }
}

}  // namespace scriptor::framework
