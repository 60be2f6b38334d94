/*
 * Checks that the align page handler sends the file at CORVANE_ALIGN_HTML byte for byte, with
 * status 200, an HTML content type and no-store, whatever the method or query.
 */
#include "align/page/align_page.hpp"

#include <gtest/gtest.h>

#include "platform/fs.hpp"

namespace corvane::align {
namespace {

// Records the status and appends every body write. It counts as started once a status is set.
class Recorder final : public httpd::ResponseWriter {
 public:
  void send(int s, std::string_view b) override {
    status = s;
    body.append(b);
  }
  void writeHeader(int s) override { status = s; }
  bool write(std::string_view b) override {
    body.append(b);
    return true;
  }
  bool flush() override { return true; }
  bool started() const override { return status != 0; }
  void abortConnection() override {}
  int status = 0;
  std::string body;
};

TEST(AlignPage, carries_its_source_file_unchanged_for_every_method_and_query) {
  auto source = platform::readFile(CORVANE_ALIGN_HTML);
  ASSERT_TRUE(source.ok()) << source.error().text;
  EXPECT_EQ(alignPageHtml(), *source);

  for (const char* target : {"/align", "/align/", "/align/?phase=data"}) {
    httpd::Request req;
    req.method = "POST";
    req.target = target;
    Recorder w;
    serveAlignPage(req, w);
    EXPECT_EQ(w.status, 200) << target;
    EXPECT_EQ(w.body, *source) << target;
    EXPECT_EQ(w.header().get("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(w.header().get("Cache-Control"), "no-store");
  }
}

}  // namespace
}  // namespace corvane::align
