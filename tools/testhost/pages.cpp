#include "pages.hpp"

#include "assets/asset_table.hpp"

void serve_pages(httplib::Server& server) {
  server.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/__invoke") {
      res.status = 405;
      res.set_content("POST a call to /__invoke", "text/plain");
      return;
    }
    auto served = assets::serve(req.path);
    if (!served) {
      res.status = 500;
      res.set_content(served.error().message(), "text/plain");
      return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(std::move(served->body), served->content_type);
  });
}
