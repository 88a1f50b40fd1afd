// The test host's scripted answers for the shell's own commands.
#include <gtest/gtest.h>
#include <httplib.h>

#include <thread>

#include "json.hpp"
#include "shell_script.hpp"

namespace {

// Puts a ShellScript behind a loopback HTTP server, so a test can queue answers over HTTP and then
// ask for them in process. The constructor adds the routes, binds a free port and waits for the
// listening thread, so a test may send requests at once. Answers go in through post to /__script
// and come out through invoke, which parses the script's JSON text. The commands asked are read
// back from /__calls until /__reset empties the record.
struct ScriptServer {
  testhost::ShellScript script;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  ScriptServer() {
    script.add_routes(server);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~ScriptServer() {
    // Stopping comes before joining: listen_after_bind returns only once the server is stopped,
    // and a thread still joinable when destroyed would end the process.
    server.stop();
    thread.join();
  }
  httplib::Result post(const std::string& path, const Json& body) {
    httplib::Client client("127.0.0.1", port);
    return client.Post(path.c_str(), body.dump(), "application/json");
  }
  Json invoke(const std::string& cmd, const Json& args = Json::object()) {
    return Json::parse(script.invoke(cmd, args.dump()));
  }
};

}  // namespace

TEST(ShellScript, DefaultsPlayAUserWhoCancelsAndAgrees) {
  ScriptServer s;
  EXPECT_EQ(s.invoke("plugin:dialog|open", {{"options", {{"title", "Choose"}}}}), Json({{"ok", nullptr}}));
  EXPECT_EQ(s.invoke("plugin:dialog|save"), Json({{"ok", nullptr}}));
  EXPECT_EQ(s.invoke("plugin:dialog|message", {{"message", "Sure?"}}), Json({{"ok", true}}));
  EXPECT_EQ(s.invoke("plugin:updater|check"), Json({{"ok", nullptr}}));
  EXPECT_EQ(s.invoke("plugin:app|version"), Json({{"ok", "0.7.7"}}));
  EXPECT_EQ(s.invoke("plugin:process|exit"), Json({{"err", "process.exit not allowed"}}));
  EXPECT_EQ(s.invoke("plugin:window|set_title", {{"value", "x"}}), Json({{"err", "window.set_title not allowed"}}));
}

TEST(ShellScript, QueuedAnswersComeFirstInFirstOutPerCommandWithTheirEvents) {
  ScriptServer s;
  Json offer = {{"rid", 1}, {"version", "0.8.0"}, {"body", "Notes"}};
  Json events = Json::array({{{"event", "Started"}, {"data", {{"contentLength", 10}}}},
                             {{"event", "Progress"}, {"data", {{"chunkLength", 10}}}}});
  for (const Json& script :
       {Json{{"cmd", "plugin:dialog|open"}, {"answer", {{"ok", "/tmp/x.csv"}}}},
        Json{{"cmd", "plugin:dialog|open"}, {"answer", {{"ok", "/tmp/y.csv"}}}},
        Json{{"cmd", "plugin:updater|check"}, {"answer", {{"ok", offer}}}},
        Json{{"cmd", "plugin:updater|download_and_install"},
             {"answer", {{"err", "The update server took too long to answer. Try again."}, {"events", events}}}}}) {
    auto res = s.post("/__script", script);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200) << res->body;
  }
  // The update check between the two opens takes nothing from their queue, so x.csv and then y.csv
  // come out; the third open finds its queue empty and gets the default null.
  EXPECT_EQ(s.invoke("plugin:dialog|open")["ok"], "/tmp/x.csv");
  EXPECT_EQ(s.invoke("plugin:updater|check")["ok"], offer);
  EXPECT_EQ(s.invoke("plugin:dialog|open")["ok"], "/tmp/y.csv");
  EXPECT_EQ(s.invoke("plugin:dialog|open")["ok"], nullptr);
  Json failed = s.invoke("plugin:updater|download_and_install", {{"rid", 1}, {"channel", 4}});
  EXPECT_EQ(failed["err"], "The update server took too long to answer. Try again.");
  EXPECT_EQ(failed["events"], events);

  httplib::Client client("127.0.0.1", s.port);
  Json calls = Json::parse(client.Get("/__calls")->body);
  // Three opens, one check and one download make five; the scripts posted earlier aren't counted,
  // so index 4 is the download with its arguments.
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[4], Json({{"cmd", "plugin:updater|download_and_install"}, {"args", {{"rid", 1}, {"channel", 4}}}}));
  ASSERT_TRUE(s.post("/__reset", Json::object()));
  EXPECT_EQ(Json::parse(client.Get("/__calls")->body), Json::array());
  EXPECT_EQ(s.invoke("plugin:updater|check")["ok"], nullptr);
}

TEST(ShellScript, RefusesScriptsItCannotPlay) {
  ScriptServer s;
  // Each script breaks one rule: a command that isn't one of the shell's plugin commands, no
  // answer at all, both ok and err in one answer, and events that aren't a list.
  for (const Json& bad : {Json{{"cmd", "list_companies"}, {"answer", {{"ok", 1}}}}, Json{{"cmd", "plugin:dialog|open"}},
                          Json{{"cmd", "plugin:dialog|open"}, {"answer", {{"ok", 1}, {"err", "x"}}}},
                          Json{{"cmd", "plugin:dialog|open"}, {"answer", {{"ok", 1}, {"events", 3}}}}}) {
    auto res = s.post("/__script", bad);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400) << bad.dump();
  }
}
