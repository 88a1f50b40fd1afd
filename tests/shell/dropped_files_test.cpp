#include <gtest/gtest.h>

#include "shell/base64.hpp"
#include "shell/dropped_files.hpp"
#include "support/temp_dir.hpp"

using namespace testing_support;

TEST(DroppedFiles, UriListGivesLocalPathsOnly) {
  auto paths = shell::paths_from_uri_list(
      "# dragged from the file manager\r\n"
      "file:///home/me/Invoice%20March%20%232.pdf\r\n"
      "file://localhost/tmp/scan.png\r\n"
      "file://fileserver/share/remote.pdf\r\n"
      "https://example.com/x.pdf\r\n"
      "file:///tmp/caf%C3%A9.jpg\n"
      "file:///tmp/bad%zz.pdf\n"
      "file:///tmp/nul%00.pdf\n"
      "\n");
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], "/home/me/Invoice March #2.pdf");
  EXPECT_EQ(paths[1], "/tmp/scan.png");
  EXPECT_EQ(paths[2], "/tmp/caf\xC3\xA9.jpg");
}

TEST(DroppedFiles, PayloadCarriesEachFileOrWhyNot) {
  TempDir dir;
  std::string pdf = "%PDF-1.4\n" + std::string("\0\x01\xff binary", 10) + "\n%%EOF";
  write_file(dir / "Invoice.PDF", pdf);
  write_file(dir / "big.png", std::string(2048, 'x'));
  std::filesystem::create_directory(dir / "folder");
  Json payload = shell::dropped_files_payload(
      {dir / "Invoice.PDF", dir / "missing.pdf", dir / "folder", dir / "big.png"}, 120, 340.5, 1024);
  EXPECT_EQ(payload["x"], 120);
  EXPECT_EQ(payload["y"], 340.5);
  const Json& files = payload["files"];
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0]["name"], "Invoice.PDF");
  EXPECT_EQ(files[0]["type"], "application/pdf");
  EXPECT_EQ(files[0]["size"], pdf.size());
  EXPECT_EQ(shell::base64_decode(files[0]["base64"].get<std::string>()), pdf);
  EXPECT_FALSE(files[0].contains("error"));
  EXPECT_EQ(files[1]["error"], "Couldn't find the dropped file missing.pdf.");
  EXPECT_EQ(files[2]["error"], "folder is a folder. Drop a file instead.");
  EXPECT_NE(files[3]["error"].get<std::string>().find("too large"), std::string::npos);
  EXPECT_FALSE(files[3].contains("base64"));
}

TEST(DroppedFiles, ScriptHandsThePayloadToThePage) {
  Json payload = {{"x", 1}, {"y", 2}, {"files", Json::array({{{"name", "a\"</script>.pdf"}}})}};
  std::string script = shell::drop_script(payload);
  EXPECT_EQ(script, "window.__bexlorDrop && window.__bexlorDrop(" + payload.dump() + ");");
  EXPECT_EQ(shell::dropped_file_type("x.JPEG"), "image/jpeg");
  EXPECT_EQ(shell::dropped_file_type("x"), "application/octet-stream");
}
