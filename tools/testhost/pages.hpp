#pragma once
#include <httplib.h>

// GET of any path but /__invoke answers what the window's web view gets for it.
void serve_pages(httplib::Server& server);
