/* The C interface between the workbench and its web view host module
 * (libcorvane-webview.so). The module is the only code that links the GUI
 * toolkit; the workbench opens it with dlopen when it needs a window, so a
 * machine without the toolkit or without a display still runs headless.
 * Every function runs on the thread that first called into the module. */
#ifndef CORVANE_WEBVIEW_ABI_H
#define CORVANE_WEBVIEW_ABI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Raised whenever a function or a field below changes. */
#define CORVANE_WEBVIEW_ABI_VERSION 1

typedef struct corvane_webview corvane_webview;

typedef struct corvane_webview_options {
  const char* title;
  int width; /* initial size; the window opens centred */
  int height;
  const char* icon_path;            /* may be NULL */
  const unsigned char* icon_bytes;  /* image file bytes; may be NULL */
  size_t icon_size;
  const char* user_data_dir; /* local storage, cookies, caches */
  int debug;                 /* 0: no developer tools, no default context menu */
  int autoplay;              /* media may play without a user gesture */
  int fullscreen_api;        /* pages may use the full-screen interface */
} corvane_webview_options;

int corvane_webview_abi_version(void);
/* NULL when no window can be made (no display, the web view failed). */
corvane_webview* corvane_webview_create(const corvane_webview_options* options);
/* The top-level window, for corvane_webview_cover_screen. */
void* corvane_webview_window(corvane_webview* view);
/* Starts loading and returns at once. */
void corvane_webview_navigate(corvane_webview* view, const char* url);
/* Undecorated, over the whole primary monitor, shown. NULL: nothing. */
void corvane_webview_cover_screen(void* window);
/* Runs the event loop until the window has been closed. */
void corvane_webview_run(corvane_webview* view);
/* Releases the view and its window, if still open. */
void corvane_webview_destroy(corvane_webview* view);
/* The primary monitor's place and size; 0 when there is no display. */
int corvane_webview_screen_rect(int* x, int* y, int* width, int* height);
/* Information box with one OK button, blocking until dismissed. Returns the
 * button (1, OK) or -1 when no box can be shown. */
int corvane_webview_message_box(const char* title, const char* text);

#ifdef __cplusplus
}
#endif

#endif
