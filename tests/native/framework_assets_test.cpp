// Serving the embedded front end: lookup fallbacks, content types, the packed table.
#include <gtest/gtest.h>

#include "framework/asset_lookup.hpp"
#include "framework/content_type.hpp"
#include "framework/embedded.hpp"

namespace scriptor::embedded {
extern const framework::EmbeddedBundle web_assets;
}

namespace scriptor::framework {
namespace {

const unsigned char kBlob[] = "ABCD";
const EmbeddedFile kFiles[] = {
    {"/about.html", 0, 1, 1},
    {"/assets/app.js", 1, 1, 1},
    {"/docs/index.html", 2, 1, 1},
    {"/index.html", 3, 1, 1},
};
const EmbeddedBundle kSite{kFiles, 4, kBlob, false};
const EmbeddedBundle kNoIndex{kFiles, 3, kBlob, false};

TEST(AssetLookup, FallsBackThroughHtmlIndexAndTheEntryPage) {
  const struct {
    const char* request;
    const char* served;
  } cases[] = {
      {"", "/index.html"},           {"/", "/index.html"},
      {"/assets/app.js", "/assets/app.js"}, {"assets/app.js", "/assets/app.js"},
      {"/about", "/about.html"},     {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"}, {"/thesis/chapter/3", "/index.html"},
      {"/assets/missing.js", "/index.html"},
  };
  for (const auto& c : cases) {
    const EmbeddedFile* file = find_asset(kSite, c.request);
    ASSERT_NE(file, nullptr) << c.request;
    EXPECT_EQ(file->path, c.served) << c.request;
  }
  EXPECT_EQ(find_asset(kNoIndex, "/nowhere"), nullptr);
}

TEST(AssetLookup, TheBuiltFrontEndIsPackedAndDecompresses) {
  const EmbeddedFile* index = find_asset(embedded::web_assets, "/");
  ASSERT_NE(index, nullptr);
  ASSERT_TRUE(embedded::web_assets.compressed);
  auto html = embedded::web_assets.contents(*index);
  ASSERT_TRUE(html.has_value());
  EXPECT_EQ(html->size(), index->original_size);
  EXPECT_NE(html->find("id=\"root\""), std::string::npos);
  EXPECT_NE(embedded::web_assets.find("/favicon.svg"), nullptr);
}

TEST(ContentType, ByExtensionElseByTheFirstBytes) {
  const struct {
    const char* path;
    std::string_view head;
    const char* type;
  } cases[] = {
      {"/index.html", "", "text/html; charset=utf-8"},
      {"/assets/a.js", "", "text/javascript; charset=utf-8"},
      {"/assets/A.CSS", "", "text/css; charset=utf-8"},
      {"/favicon.svg", "", "image/svg+xml"},
      {"/assets/ort.wasm", "", "application/wasm"},
      {"/assets/font.woff2", "", "font/woff2"},
      {"/pdf.worker.mjs", "", "text/javascript; charset=utf-8"},
      {"/model", std::string_view("\0asm\1\0\0\0", 8), "application/wasm"},
      {"/image.unknown", "\x89PNG\r\n\x1a\n....", "image/png"},
      {"/drawing", "  <svg xmlns=\"http://www.w3.org/2000/svg\">", "image/svg+xml"},
      {"/data", "{\"a\":1}", "application/json"},
      {"/readme", "plain words\n", "text/plain; charset=utf-8"},
      {"/blob", std::string_view("\x01\x02\x00\x03", 4), "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.head), c.type) << c.path;
}

}  // namespace
}  // namespace scriptor::framework
