#pragma once
// The desktop's own dialogs for the pages: message and confirmation, open file or folder,
// save file. Each answers once, on the main loop, when the user closes it.
#include <gtk/gtk.h>

#include <functional>

#include "error.hpp"
#include "json.hpp"

namespace platform {

using DialogReply = std::function<void(Result<Json>)>;

void show_message_dialog(GtkWindow* parent, const Json& args, DialogReply reply);
void show_open_dialog(GtkWindow* parent, const Json& args, DialogReply reply);
void show_save_dialog(GtkWindow* parent, const Json& args, DialogReply reply);

}  // namespace platform
