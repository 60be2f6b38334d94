// The web view host module: a GTK window holding one WebKit view. Built as
// libcorvane-webview.so and loaded by platform/webview.cpp only when a window
// is wanted; nothing else in the workbench links GTK or WebKit.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "platform/webview_abi.h"

struct corvane_webview {
  GtkWidget* window = nullptr;  // nullptr once the window is gone
  WebKitWebView* web = nullptr;
  bool running = false;
};

namespace {

// GTK is initialised once per process; a missing display stays missing.
bool gtkReady() {
  static int state = 0;
  if (state == 0) {
    // The workbench formats and parses numbers in the C locale on other
    // threads; GTK must not switch the process locale under them.
    gtk_disable_setlocale();
    state = gtk_init_check(nullptr, nullptr) ? 1 : -1;
    if (state > 0) g_set_application_name("Corvane");
  }
  return state > 0;
}

void flushEvents() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

GdkRectangle primaryMonitor() {
  GdkRectangle r{0, 0, 0, 0};
  GdkDisplay* d = gdk_display_get_default();
  if (!d) return r;
  GdkMonitor* m = gdk_display_get_primary_monitor(d);
  if (!m && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
  if (m) gdk_monitor_get_geometry(m, &r);
  return r;
}

void onDestroy(GtkWidget*, gpointer data) {
  auto* view = static_cast<corvane_webview*>(data);
  view->window = nullptr;
  view->web = nullptr;
  if (view->running) gtk_main_quit();
}

// Windows closes any window on Alt+F4 by itself; a borderless window under
// no window manager would otherwise have no way to be closed.
gboolean onKey(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (event->keyval == GDK_KEY_F4 && (event->state & GDK_MOD1_MASK)) {
    gtk_window_close(GTK_WINDOW(window));
    return TRUE;
  }
  return FALSE;
}

gboolean noContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer) {
  return TRUE;
}

void setIcon(GtkWindow* window, const corvane_webview_options* o) {
  if (o->icon_bytes && o->icon_size > 0) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
    if (gdk_pixbuf_loader_write(loader, o->icon_bytes, o->icon_size, nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      if (GdkPixbuf* icon = gdk_pixbuf_loader_get_pixbuf(loader)) gtk_window_set_icon(window, icon);
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  } else if (o->icon_path && *o->icon_path) {
    gtk_window_set_icon_from_file(window, o->icon_path, nullptr);
  }
}

WebKitWebView* newWebView(const corvane_webview_options* o) {
  std::string data = o->user_data_dir ? o->user_data_dir : "";
  WebKitWebsiteDataManager* manager = nullptr;
  if (!data.empty()) {
    std::string cache = data + "/cache";
    manager = webkit_website_data_manager_new("base-data-directory", data.c_str(), "base-cache-directory",
                                              cache.c_str(), nullptr);
    // The upstream login lives in cookies; keep them across restarts.
    std::string cookies = data + "/cookies.sqlite";
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(manager),
                                                 cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  } else {
    manager = webkit_website_data_manager_new_ephemeral();
  }
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  g_object_unref(manager);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, o->debug != 0);
  webkit_settings_set_media_playback_requires_user_gesture(settings, o->autoplay == 0);
  webkit_settings_set_enable_fullscreen(settings, o->fullscreen_api != 0);
  webkit_settings_set_enable_html5_local_storage(settings, TRUE);
  webkit_settings_set_enable_webaudio(settings, TRUE);
  webkit_settings_set_enable_media(settings, TRUE);

  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay", o->autoplay ? WEBKIT_AUTOPLAY_ALLOW : WEBKIT_AUTOPLAY_DENY, nullptr);

  auto* web = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "settings", settings,
                                           "website-policies", policies, nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_unref(context);
  if (!o->debug) g_signal_connect(web, "context-menu", G_CALLBACK(noContextMenu), nullptr);
  return web;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int corvane_webview_abi_version(void) { return CORVANE_WEBVIEW_ABI_VERSION; }

__attribute__((visibility("default"))) corvane_webview* corvane_webview_create(const corvane_webview_options* o) {
  if (!o || !gtkReady()) return nullptr;
#ifdef CORVANE_WEBVIEW_REFUSE_WINDOW
  // Test build of this module: the display works (message boxes show) but
  // no window is ever made, as when the web view itself fails.
  return nullptr;
#else
  auto* view = new corvane_webview;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* w = GTK_WINDOW(window);
  gtk_window_set_title(w, o->title ? o->title : "");
  gtk_window_set_default_size(w, o->width > 0 ? o->width : 1280, o->height > 0 ? o->height : 800);
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  setIcon(w, o);
  view->web = newWebView(o);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view->web));
  gtk_widget_show(GTK_WIDGET(view->web));
  g_signal_connect(window, "key-press-event", G_CALLBACK(onKey), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(onDestroy), view);
  view->window = window;
  return view;
#endif
}

__attribute__((visibility("default"))) void* corvane_webview_window(corvane_webview* view) {
  return view ? view->window : nullptr;
}

__attribute__((visibility("default"))) void corvane_webview_navigate(corvane_webview* view, const char* url) {
  if (view && view->web && url) webkit_web_view_load_uri(view->web, url);
}

__attribute__((visibility("default"))) void corvane_webview_cover_screen(void* handle) {
  if (!handle || !gtkReady()) return;
  GtkWindow* w = GTK_WINDOW(handle);
  GdkRectangle r = primaryMonitor();
  gtk_window_set_decorated(w, FALSE);
  gtk_window_set_position(w, GTK_WIN_POS_NONE);
  // Under a window manager the full-screen state keeps panels off the
  // window; without one only the explicit place and size cover the screen.
  gtk_window_fullscreen(w);
  if (r.width > 0 && r.height > 0) {
    gtk_window_move(w, r.x, r.y);
    gtk_window_resize(w, r.width, r.height);
  }
  gtk_widget_show(GTK_WIDGET(w));
  gtk_window_present(w);
}

__attribute__((visibility("default"))) void corvane_webview_run(corvane_webview* view) {
  if (!view || !view->window) return;
  view->running = true;
  gtk_main();
  view->running = false;
}

__attribute__((visibility("default"))) void corvane_webview_destroy(corvane_webview* view) {
  if (!view) return;
  if (view->window) gtk_widget_destroy(view->window);
  flushEvents();
  delete view;
}

__attribute__((visibility("default"))) int corvane_webview_screen_rect(int* x, int* y, int* width, int* height) {
  if (!gtkReady()) return 0;
  GdkRectangle r = primaryMonitor();
  if (r.width <= 0 || r.height <= 0) return 0;
  if (x) *x = r.x;
  if (y) *y = r.y;
  if (width) *width = r.width;
  if (height) *height = r.height;
  return 1;
}

__attribute__((visibility("default"))) int corvane_webview_message_box(const char* title, const char* text) {
  if (!gtkReady()) return -1;
  GtkWidget* box =
      gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_INFO, GTK_BUTTONS_OK, "%s", text ? text : "");
  GtkWindow* w = GTK_WINDOW(box);
  gtk_window_set_title(w, title ? title : "");
  gtk_window_set_position(w, GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(w, TRUE);
  gtk_dialog_run(GTK_DIALOG(box));
  gtk_widget_destroy(box);
  flushEvents();
  // A box with a single OK button answers OK however it was dismissed.
  return 1;
}

}  // extern "C"
