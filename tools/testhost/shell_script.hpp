#pragma once
// Scripted answers for the shell's own commands ("plugin:..."), so browser tests can
// play the user at a dialog or the update server:
//   POST /__script {"cmd": "plugin:dialog|open", "answer": {"ok": "/tmp/x.csv"}}
//        queues one answer (first in, first out per command); an answer is {"ok": VALUE}
//        or {"err": TEXT}, and may carry "events": [...] that the page replays.
//   GET  /__calls   every shell call received, in order: [{"cmd", "args"}]
//   POST /__reset   forgets the queued answers and the calls
// With nothing queued: dialogs answer null (cancelled), a message or confirmation true,
// the update check null (up to date), the version the program's own. The window's
// permissions hold here too.
#include <httplib.h>

#include <deque>
#include <map>
#include <mutex>
#include <string>

#include "json.hpp"

namespace testhost {

class ShellScript {
public:
  ShellScript();
  // The envelope for one call: {"ok": VALUE[, "events": [...]]} or {"err": TEXT}.
  std::string invoke(const std::string& name, const std::string& args_text);
  void add_routes(httplib::Server& server);
  // Forgets the queued answers and the calls, as POST /__reset does.
  void reset();

private:
  Json default_answer(const std::string& name) const;

  std::mutex mutex_;
  std::map<std::string, std::deque<Json>> queued_;
  Json calls_ = Json::array();
  std::string version_;
};

}  // namespace testhost
