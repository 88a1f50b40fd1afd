#include "platform/window.hpp"

#include <cstdio>
#include <cstring>
#include <thread>

#include "assets/asset_table.hpp"
#include "platform/main_loop.hpp"
#include "shell/bridge.hpp"
#include "shell/dropped_files.hpp"
#include "shell/navigation.hpp"
#include "shell/page_print.hpp"
#include "shell/permissions.hpp"
#include "shell/web_language.hpp"

namespace platform {
namespace {

// Nothing remote loads into the window: web, socket and file addresses are blocked for
// every request the pages make, not only for navigations.
constexpr const char* content_rules = R"([
  {"trigger": {"url-filter": "^https?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^wss?:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^ftp:"}, "action": {"type": "block"}},
  {"trigger": {"url-filter": "^file:"}, "action": {"type": "block"}}
])";

std::string js_text(WebKitJavascriptResult* result) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  gchar* raw = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
  std::string text = raw ? raw : "";
  g_free(raw);
  return text;
}

void open_outside(GtkWindow* parent, const char* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error)) g_clear_error(&error);
}

void serve_asset(WebKitURISchemeRequest* request, gpointer) {
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  if (!shell::is_app_uri(uri ? uri : "")) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not part of the program's pages");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* path = webkit_uri_scheme_request_get_path(request);
  auto served = assets::serve(path && *path ? path : "/");
  if (!served) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, served.error().message().c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(served->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
  webkit_uri_scheme_response_set_status(response, 200, "OK");
  webkit_uri_scheme_response_set_content_type(response, served->content_type.c_str());
  // The page's own fetch() sees only these headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", served->content_type.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(g_bytes_get_size(bytes)).c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

WebKitWebContext* make_context(const std::optional<std::filesystem::path>& data_dir) {
  WebKitWebsiteDataManager* data;
  if (data_dir) {
    auto web = *data_dir / "webview";
    data = webkit_website_data_manager_new("base-data-directory", (web / "data").c_str(), "base-cache-directory",
                                           (web / "cache").c_str(), nullptr);
  } else {
    data = webkit_website_data_manager_new_ephemeral();
  }
  auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
  g_object_unref(data);
  // One window of local pages: no page cache or prefetching to pay for.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // Not the desktop's locale: date fields read YYYY-MM-DD, as every message asks.
  std::string language = shell::web_view_language();
  const gchar* const languages[] = {language.c_str(), nullptr};
  webkit_web_context_set_preferred_languages(context, languages);
  webkit_web_context_register_uri_scheme(context, std::string(shell::app_scheme).c_str(), serve_asset, nullptr,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Secure and CORS-enabled, so module scripts, fetch and web storage work as on https.
  webkit_security_manager_register_uri_scheme_as_secure(security, std::string(shell::app_scheme).c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, std::string(shell::app_scheme).c_str());
  return context;
}

}  // namespace

AppWindow::AppWindow(WindowSetup setup) : setup_(std::move(setup)) {}

Status AppWindow::open() {
  const shell::AppConfig& config = setup_.config;
  WebKitWebContext* context = make_context(setup_.data_dir);
  content_ = webkit_user_content_manager_new();
  if (!webkit_user_content_manager_register_script_message_handler(content_,
                                                                   std::string(shell::bridge_handler_name).c_str()))
    return fail(Error::shell("the page bridge could not be registered"));
  g_signal_connect(content_, "script-message-received::bexlor", G_CALLBACK(on_message), this);
  std::string receiver(shell::drop_receiver_script());
  WebKitUserScript* drop_receiver =
      webkit_user_script_new(receiver.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, drop_receiver);
  webkit_user_script_unref(drop_receiver);
  if (setup_.hooks.test_channel) {
    webkit_user_content_manager_register_script_message_handler(content_, "bexlorTest");
    g_signal_connect(content_, "script-message-received::bexlorTest", G_CALLBACK(on_test_message), this);
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_,
                                       "settings", settings, nullptr));
  g_object_unref(settings);
  g_object_unref(context);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed), this);
  g_signal_connect(view_, "print", G_CALLBACK(on_print), this);
  g_signal_connect(view_, "drag-data-received", G_CALLBACK(on_drag_data_received), this);
  g_signal_connect(view_, "drag-drop", G_CALLBACK(on_drag_drop), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), config.window.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), int(config.window.width), int(config.window.height));
  GdkGeometry hints{};
  hints.min_width = int(config.window.min_width);
  hints.min_height = int(config.window.min_height);
  gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_widget_set_size_request(GTK_WIDGET(view_), hints.min_width, hints.min_height);
  if (config.window_icon_rgba.size() == std::size_t(shell::window_icon_size * shell::window_icon_size * 4)) {
    GdkPixbuf* icon =
        gdk_pixbuf_new_from_data(config.window_icon_rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, shell::window_icon_size,
                                 shell::window_icon_size, shell::window_icon_size * 4, nullptr, nullptr);
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    g_object_unref(icon);
  }
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window_);

  // The filter is compiled before the first page loads, so nothing slips through meanwhile.
  std::filesystem::path store = setup_.data_dir ? *setup_.data_dir / "webview" / "content-rules"
                                                : std::filesystem::path(g_get_tmp_dir()) / "bexlor-content-rules";
  WebKitUserContentFilterStore* filters = webkit_user_content_filter_store_new(store.c_str());
  GBytes* rules = g_bytes_new_static(content_rules, std::strlen(content_rules));
  webkit_user_content_filter_store_save(
      filters, "no-remote", rules, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        auto* self = static_cast<AppWindow*>(data);
        GError* error = nullptr;
        WebKitUserContentFilter* filter =
            webkit_user_content_filter_store_save_finish(WEBKIT_USER_CONTENT_FILTER_STORE(source), result, &error);
        g_object_unref(source);
        if (!filter) {
          // Without the filter the pages could load remote content: they don't load at all.
          self->startup_failure_ = std::string("the remote-content filter couldn't be compiled: ") +
                                   (error ? error->message : "unknown error");
          g_clear_error(&error);
          gtk_main_quit();
          return;
        }
        webkit_user_content_manager_add_filter(self->content_, filter);
        webkit_user_content_filter_unref(filter);
        self->load_start_page();
      },
      this);
  g_bytes_unref(rules);
  return {};
}

void AppWindow::load_start_page() {
  std::string path = setup_.hooks.start_path.empty() ? "/" + setup_.config.window.page : setup_.hooks.start_path;
  webkit_web_view_load_uri(view_, (std::string(shell::app_origin) + path).c_str());
}

void AppWindow::run_script(const std::string& script) {
  webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                      nullptr, nullptr, nullptr);
}

void AppWindow::reply(std::int64_t id, bool ok, const std::string& value_json) {
  run_script(shell::reply_script(id, ok, value_json));
}

void AppWindow::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  // Only the embedded pages may call; the window never shows anything else, and this
  // holds even if it somehow did.
  const char* uri = webkit_web_view_get_uri(self->view_);
  if (!uri || !shell::is_app_uri(uri)) return;
  self->handle_call(js_text(result));
}

void AppWindow::handle_call(const std::string& text) {
  std::int64_t message_id = 0;
  auto parsed = shell::parse_bridge_message(text, &message_id);
  if (!parsed) return;
  if (!*parsed) return reply(message_id, false, parsed->error().to_json());
  shell::BridgeCall call = std::move(**parsed);
  std::int64_t id = call.id;
  if (!shell::is_plugin_call(call.cmd)) {
    bool handled = setup_.dispatcher.dispatch(call.cmd, std::move(call.args_text), [this, id](commands::Answer answer) {
      on_main_loop([this, id, answer = std::move(answer)] { reply(id, answer.ok, answer.json); });
    });
    if (!handled) reply(id, false, Json(commands::not_found_message(call.cmd)).dump());
    return;
  }
  auto name = shell::check_permission(call.cmd);
  if (!name) return reply(id, false, name.error().to_json());
  auto args = commands::read_arguments(call.cmd, call.args_text);
  if (!args) return reply(id, false, args.error().to_json());
  setup_.services.call(
      GTK_WINDOW(window_), *name, std::move(*args),
      [this, id](Result<Json> result) {
        if (result)
          reply(id, true, result->dump(-1, ' ', false, Json::error_handler_t::replace));
        else
          reply(id, false, result.error().to_json());
      },
      [this](std::int64_t channel, Json payload) { run_script(shell::event_script(channel, payload)); });
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                     gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_mime_type_supported(response)) {
      webkit_policy_decision_ignore(decision);  // no downloads into the window
      return TRUE;
    }
    return FALSE;
  }
  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = webkit_uri_request_get_uri(request);
  switch (shell::decide_navigation(uri ? uri : "")) {
    case shell::Navigation::Load:
      if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) break;  // the one window only
      webkit_policy_decision_use(decision);
      return TRUE;
    case shell::Navigation::OpenOutside:
      // A link the user followed; a script can't send the desktop's programs anywhere.
      if (webkit_navigation_action_is_user_gesture(action)) open_outside(GTK_WINDOW(self->window_), uri);
      break;
    case shell::Navigation::Refuse: break;
  }
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void AppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (event == WEBKIT_LOAD_FINISHED && !self->setup_.hooks.page_script.empty())
    self->run_script(self->setup_.hooks.page_script);
}

// The page's print rule (the cheque's letter sheet without margins) becomes the operation's
// paper and margins, which WebKitGTK would otherwise take from the printer's defaults.
gboolean AppWindow::on_print(WebKitWebView* view, WebKitPrintOperation* operation, gpointer data) {
  g_object_ref(operation);
  g_object_set_data(G_OBJECT(operation), "bexlor-window", data);
  webkit_web_view_evaluate_javascript(
      view, shell::page_print_script, -1, nullptr, nullptr, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer op) {
        auto* operation = WEBKIT_PRINT_OPERATION(op);
        auto* self = static_cast<AppWindow*>(g_object_get_data(G_OBJECT(operation), "bexlor-window"));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
        std::string rule;
        if (value && jsc_value_is_string(value)) {
          gchar* text = jsc_value_to_string(value);
          rule = text ? text : "";
          g_free(text);
        }
        if (value) g_object_unref(value);
        g_clear_error(&error);
        self->print_with_page_setup(operation, rule);
        g_object_unref(operation);
      },
      operation);
  return TRUE;
}

void AppWindow::print_with_page_setup(WebKitPrintOperation* operation, const std::string& page_rule) {
  shell::PagePrint wanted = shell::read_page_print(page_rule);
  GtkPageSetup* setup = gtk_page_setup_new();
  if (GtkPageSetup* current = webkit_print_operation_get_page_setup(operation)) {
    g_object_unref(setup);
    setup = gtk_page_setup_copy(current);
  }
  if (wanted.letter) {
    GtkPaperSize* letter = gtk_paper_size_new(GTK_PAPER_NAME_LETTER);
    gtk_page_setup_set_paper_size(setup, letter);
    gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
    gtk_paper_size_free(letter);
  }
  if (wanted.margin_mm) {
    gtk_page_setup_set_top_margin(setup, *wanted.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_bottom_margin(setup, *wanted.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_left_margin(setup, *wanted.margin_mm, GTK_UNIT_MM);
    gtk_page_setup_set_right_margin(setup, *wanted.margin_mm, GTK_UNIT_MM);
  }
  webkit_print_operation_set_page_setup(operation, setup);
  g_object_unref(setup);
  if (setup_.hooks.print_to.empty()) {
    webkit_print_operation_run_dialog(operation, GTK_WINDOW(window_));
    return;
  }
  GtkPrintSettings* settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, "Print to File");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* uri = g_filename_to_uri(setup_.hooks.print_to.c_str(), nullptr, nullptr);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
  g_free(uri);
  webkit_print_operation_set_print_settings(operation, settings);
  g_object_unref(settings);
  g_signal_connect(operation, "finished", G_CALLBACK(+[](WebKitPrintOperation*, gpointer self) {
                     static_cast<AppWindow*>(self)->run_script("window.__bexlorPrinted = 'finished';");
                   }),
                   this);
  g_signal_connect(operation, "failed", G_CALLBACK(+[](WebKitPrintOperation*, GError* error, gpointer self) {
                     std::string text = error ? error->message : "failed";
                     static_cast<AppWindow*>(self)->run_script("window.__bexlorPrinted = " + Json(text).dump() + ";");
                   }),
                   this);
  webkit_print_operation_print(operation);
}

// WebKit asks for the dragged data while the drag moves over the page, and once more at
// the drop when it has none yet; the drop point comes with the drop signal.
void AppWindow::on_drag_data_received(GtkWidget*, GdkDragContext* drag, gint, gint, GtkSelectionData* selection, guint,
                                      guint, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (drag != self->drag_) {
    self->drag_ = drag;
    self->drag_paths_.clear();
    self->drop_point_.reset();
  }
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    std::string list;
    for (gchar** u = uris; *u; ++u) list += std::string(*u) + "\n";
    g_strfreev(uris);
    self->drag_paths_ = shell::paths_from_uri_list(list);
  }
  if (self->drop_point_) self->hand_over_drop();
}

gboolean AppWindow::on_drag_drop(GtkWidget*, GdkDragContext* drag, gint x, gint y, guint, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (drag != self->drag_) {
    self->drag_ = drag;
    self->drag_paths_.clear();
  }
  self->drop_point_ = {double(x), double(y)};
  if (!self->drag_paths_.empty()) self->hand_over_drop();
  return FALSE;  // WebKit still ends the drag and tells the page
}

void AppWindow::hand_over_drop() {
  auto paths = std::move(drag_paths_);
  auto [x, y] = *drop_point_;
  drag_paths_.clear();
  drop_point_.reset();
  drag_ = nullptr;
  if (paths.empty()) return;
  // Reading a large file would stall the window; the page gets it when it's read.
  std::thread([this, paths = std::move(paths), x, y] {
    std::string script = shell::drop_script(shell::dropped_files_payload(paths, x, y));
    on_main_loop([this, script = std::move(script)] { run_script(script); });
  }).detach();
}

namespace {

// A key pressed and released as the keyboard would: through GTK, to the focused element.
void press_key(GtkWidget* window, guint keyval) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  GdkDisplay* display = gdk_window_get_display(gdk);
  GdkKeymapKey* entries = nullptr;
  gint count = 0;
  GdkKeymapKey key{};
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &entries, &count) && count > 0)
    key = entries[0];
  g_free(entries);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gdk));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = guint16(key.keycode);
    event->key.group = guint8(key.group);
    event->key.state = key.level == 1 ? GDK_SHIFT_MASK : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
}

}  // namespace

void AppWindow::on_test_message(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  Json message = Json::parse(js_text(result), nullptr, false);
  if (!message.is_object()) return;
  if (message.contains("print")) {
    std::string text = message["print"].is_string() ? message["print"].get<std::string>() : message["print"].dump();
    std::printf("TEST %s\n", text.c_str());
    std::fflush(stdout);
  }
  if (message.contains("screenshot") && message["screenshot"].is_string()) {
    GdkWindow* gdk = gtk_widget_get_window(self->window_);
    int width = gdk_window_get_width(gdk), height = gdk_window_get_height(gdk);
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk, 0, 0, width, height);
    bool saved =
        shot && gdk_pixbuf_save(shot, message["screenshot"].get<std::string>().c_str(), "png", nullptr, nullptr);
    if (shot) g_object_unref(shot);
    std::printf("TEST screenshot %s %dx%d\n", saved ? "saved" : "failed", width, height);
    std::fflush(stdout);
  }
  // The hand-over of a drop, from the files on: what follows GTK's drop signals.
  if (message.contains("drop") && message["drop"].is_object()) {
    const Json& drop = message["drop"];
    self->drag_paths_.clear();
    for (const auto& p : drop.value("paths", Json::array())) self->drag_paths_.emplace_back(p.get<std::string>());
    self->drop_point_ = {drop.value("x", 0.0), drop.value("y", 0.0)};
    self->hand_over_drop();
  }
  // {"keys": ["2", "0", "Right", ...]}: one character typed, or a key by its GDK name.
  if (message.contains("keys") && message["keys"].is_array()) {
    gtk_widget_grab_focus(GTK_WIDGET(self->view_));
    for (const auto& key : message["keys"]) {
      if (!key.is_string()) continue;
      std::string text = key.get<std::string>();
      gunichar first = g_utf8_get_char_validated(text.c_str(), gssize(text.size()));
      bool one_character = first != gunichar(-1) && first != gunichar(-2) && g_utf8_strlen(text.c_str(), -1) == 1;
      guint keyval = one_character ? gdk_unicode_to_keyval(first) : gdk_keyval_from_name(text.c_str());
      if (keyval != GDK_KEY_VoidSymbol && keyval != 0) press_key(self->window_, keyval);
    }
    std::printf("TEST keys sent\n");
    std::fflush(stdout);
  }
  if (message.contains("resize") && message["resize"].is_object())
    gtk_window_resize(GTK_WINDOW(self->window_), message["resize"].value("width", 1),
                      message["resize"].value("height", 1));
  if (message.contains("quit")) {
    int status = message["quit"].is_number_integer() ? message["quit"].get<int>() : 0;
    std::fflush(stdout);
    std::_Exit(status);
  }
}

}  // namespace platform
