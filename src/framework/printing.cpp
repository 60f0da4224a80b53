/*
 * Runs a print job in asynchronous steps. Both entries, the page's print signal and print_view, go
 * through begin_job, which asks the page for its title and paper size; on_facts receives the
 * answer and start_job sets up and starts the operation. One heap-allocated PrintJob travels along
 * as callback data. It is released exactly once, by the operation's `finished` signal or after a
 * cancelled dialog.
 */
#include "framework/printing.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <nlohmann/json.hpp>

namespace scriptor::framework {
namespace {

// What the print job needs from the page: its title and the size of the paginated pages in
// millimetres (0 when nothing is paginated: the job keeps the printer's default paper).
constexpr const char* kPageFacts = R"JS(
(() => {
  const page = document.querySelector('.pagedjs_page');
  const box = page ? page.getBoundingClientRect() : { width: 0, height: 0 };
  const mm = (px) => px * 25.4 / 96;
  return JSON.stringify({ title: document.title, width: mm(box.width), height: mm(box.height) });
})()
)JS";

// Owns a reference to the view and one to the operation, so both last until release_job even if
// the window lets go of them.
struct PrintJob {
  WebKitWebView* view;
  WebKitPrintOperation* operation;
  PrintTarget target;
};

// The size is that of the first paginated page, converted at 96 CSS pixels per inch: 793.7 px *
// 25.4 / 96 is 210 mm.
struct PageFacts {
  std::string title;
  double width_mm = 0;
  double height_mm = 0;
};

// A failed script (null), a value that is no string and unparsable JSON all give empty facts, so
// the job still prints, with default name and paper. Parsing runs with exceptions off because the
// callers are C callbacks.
PageFacts read_facts(JSCValue* value) {
  PageFacts facts;
  if (!value || !jsc_value_is_string(value)) return facts;
  g_autofree char* text = jsc_value_to_string(value);
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object()) return facts;
  facts.title = json.value("title", "");
  facts.width_mm = json.value("width", 0.0);
  facts.height_mm = json.value("height", 0.0);
  return facts;
}

void release_job(PrintJob* job) {
  g_object_unref(job->operation);
  g_object_unref(job->view);
  delete job;
}

void on_print_done(WebKitPrintOperation*, gpointer data) { release_job(static_cast<PrintJob*>(data)); }

// Only logs: WebKit emits `finished` after `failed`, and that handler releases the job.
void on_print_failed(WebKitPrintOperation*, GError* error, gpointer) {
  g_warning("Printing failed: %s", error ? error->message : "unknown error");
}

void start_job(PrintJob* job, const PageFacts& facts) {
  g_autoptr(GtkPrintSettings) settings = gtk_print_settings_new();
  if (!facts.title.empty()) gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, facts.title.c_str());
  if (facts.width_mm > 1 && facts.height_mm > 1) {
    // The pages carry their own margins: the sheet is the page, edge to edge.
    GtkPaperSize* paper = gtk_paper_size_new_custom("scriptor-thesis", "Thesis", facts.width_mm, facts.height_mm, GTK_UNIT_MM);
    g_autoptr(GtkPageSetup) setup = gtk_page_setup_new();
    gtk_page_setup_set_paper_size(setup, paper);
    // Setting the paper size leaves the setup's margins as they were, so they are cleared one by
    // one.
    for (auto set_margin : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin, gtk_page_setup_set_left_margin,
                            gtk_page_setup_set_right_margin}) {
      set_margin(setup, 0, GTK_UNIT_MM);
    }
    gtk_print_settings_set_paper_size(settings, paper);
    webkit_print_operation_set_page_setup(job->operation, setup);
    // The setup and the settings hold their own copies of the paper.
    gtk_paper_size_free(paper);
  }
  // Connected before the operation starts, so no signal is missed. This handler gets no job as
  // data, since it neither uses nor frees it.
  g_signal_connect(job->operation, "failed", G_CALLBACK(on_print_failed), nullptr);
  g_signal_connect(job->operation, "finished", G_CALLBACK(on_print_done), job);
  if (job->target.pdf_file) {
    // The file has to be an absolute path; g_filename_to_uri converts no other.
    g_autofree char* uri = g_filename_to_uri(job->target.pdf_file->c_str(), nullptr, nullptr);
    gtk_print_settings_set_printer(settings, "Print to File");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    webkit_print_operation_set_print_settings(job->operation, settings);
    webkit_print_operation_print(job->operation);
    return;
  }
  webkit_print_operation_set_print_settings(job->operation, settings);
  // For a view outside a window this returns the topmost widget, which need not be a window, hence
  // the check below.
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(job->view));
  const auto answer = webkit_print_operation_run_dialog(job->operation, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
  // A cancelled dialog emits no "finished".
  if (answer == WEBKIT_PRINT_OPERATION_RESPONSE_CANCEL) {
    // The handler goes first, so that it cannot run later with a job that is already freed.
    g_signal_handlers_disconnect_by_data(job->operation, job);
    release_job(job);
  }
}

void on_facts(GObject* source, GAsyncResult* result, gpointer data) {
  auto* job = static_cast<PrintJob*>(data);
  g_autoptr(GError) error = nullptr;
  // Null when the script failed; the job then continues with empty facts.
  g_autoptr(JSCValue) value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  start_job(job, read_facts(value));
}

// Reads the page's facts first: the job's name and paper come from what the page shows now.
void begin_job(WebKitWebView* view, WebKitPrintOperation* operation, const PrintTarget& target) {
  // The script's answer arrives after this function has returned, so the job takes its own
  // references and a copy of the target.
  auto* job = new PrintJob{WEBKIT_WEB_VIEW(g_object_ref(view)), WEBKIT_PRINT_OPERATION(g_object_ref(operation)), target};
  webkit_web_view_evaluate_javascript(view, kPageFacts, -1, nullptr, nullptr, nullptr, on_facts, job);
}

gboolean on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  begin_job(view, operation, *static_cast<PrintTarget*>(data));
  // TRUE tells WebKit that the print request is handled, so it shows no dialog of its own.
  return TRUE;
}

// Called when the signal connection goes away, which ends the life of the target allocated in
// connect_printing.
void free_target(gpointer data, GClosure*) { delete static_cast<PrintTarget*>(data); }

}  // namespace

void print_view(WebKitWebView* view, const PrintTarget& target) {
  g_autoptr(WebKitPrintOperation) operation = webkit_print_operation_new(view);
  begin_job(view, operation, target);
}

void connect_printing(WebKitWebView* view, PrintTarget target) {
  g_signal_connect_data(view, "print", G_CALLBACK(on_print), new PrintTarget(std::move(target)), free_target, GConnectFlags{});
}

}  // namespace scriptor::framework
