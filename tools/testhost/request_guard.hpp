#pragma once
// The test host runs the real commands (files written, companies replaced) for whoever can
// reach it, so a call must come from its own pages or a test on this computer: a web page in the
// developer's browser may post to 127.0.0.1 too. Without a preflight a browser sends only a
// "simple" post (a text/plain body) across origins, and a rebound host name carries a foreign
// Host; both are refused here.
#include <httplib.h>

#include <optional>
#include <string>

namespace testhost {

struct Refusal {
  int status;
  std::string reason;
};

// For a POST to the host listening on 127.0.0.1:port: a Host naming that address, no Origin
// but its own, a body sent as application/json. None when the request may be served.
std::optional<Refusal> refuse_post(const httplib::Request& request, int port);

}  // namespace testhost
