// The portal's wire forms: answered URIs to local paths (percent-encoded UTF-8 included), the parent-window
// handle, the Request path of a handle token, and the case-insensitive filter globs.
#include <gtest/gtest.h>

#include "utils/portal_file_chooser_wire.h"

namespace file_chooser_test {
namespace {

// `name` is streamed into the failure message, because one loop runs the whole table and the row
// could not be told otherwise.
struct UriCase {
  const char* name;
  QStringList uris;
  QStringList paths;
};

TEST(PortalWireTest, AnsweredUrisBecomeLocalPaths) {
  // Escapes are decoded once: `c%23d%25.jpg` gives `c#d%.jpg`, so a decoded `#` stays in the path
  // and does not start a fragment. A URI that is not a local file is dropped without a
  // placeholder, so the paths can be fewer than the URIs.
  const std::vector<UriCase> cases{
      {"Chinese, percent-encoded UTF-8",
       {QStringLiteral("file:///home/u/%E7%85%A7%E7%89%87/%E5%BC%A0%E4%B8%89.jpg")},
       {QStringLiteral("/home/u/照片/张三.jpg")}},
      {"Chinese, as it is",
       {QStringLiteral("file:///home/u/照片/李四.png")},
       {QStringLiteral("/home/u/照片/李四.png")}},
      {"space, hash and percent",
       {QStringLiteral("file:///tmp/a%20b/c%23d%25.jpg")},
       {QStringLiteral("/tmp/a b/c#d%.jpg")}},
      {"several, in their order",
       {QStringLiteral("file:///b.jpg"), QStringLiteral("file:///a.jpg")},
       {QStringLiteral("/b.jpg"), QStringLiteral("/a.jpg")}},
      {"not a local file",
       {QStringLiteral("sftp://host/photo.jpg"), QStringLiteral("file:///kept.jpg")},
       {QStringLiteral("/kept.jpg")}},
      {"empty", {QString()}, {}},
  };
  for (const UriCase& c : cases) EXPECT_EQ(localPathsFromPortalUris(c.uris), c.paths) << c.name;
}

TEST(PortalWireTest, TheParentWindowIsNamedOnlyOnX11) {
  // The window id is written as lowercase hex without `0x`.
  EXPECT_EQ(portalParentWindow(QStringLiteral("xcb"), 0x3a00007), QStringLiteral("x11:3a00007"));
  EXPECT_EQ(portalParentWindow(QStringLiteral("xcb"), 0), QString()) << "no window yet";
  // The id is not zero here, so the empty handle comes from the platform name alone.
  EXPECT_EQ(portalParentWindow(QStringLiteral("wayland"), 42), QString());
  EXPECT_EQ(portalParentWindow(QStringLiteral("offscreen"), 42), QString());
}

TEST(PortalWireTest, TheRequestPathNamesTheSenderAndTheToken) {
  // The sender loses its leading colon and its dot becomes an underscore, `:1.42` to `1_42`; the
  // token goes in unchanged.
  EXPECT_EQ(portalRequestPath(QStringLiteral(":1.42"), QStringLiteral("vexilo_7")),
            QStringLiteral("/org/freedesktop/portal/desktop/request/1_42/vexilo_7"));
}

TEST(PortalWireTest, FiltersMatchExtensionsInAnyCase) {
  const FilePickerTypeGroup photos{QStringLiteral("images"), {QStringLiteral("jpg"), QStringLiteral("7z")}};
  // Only letters become bracket pairs; the digit in `7z` stays as it is.
  const PortalFilters expected{
      {QStringLiteral("images"), {{0, QStringLiteral("*.[jJ][pP][gG]")}, {0, QStringLiteral("*.7[zZ]")}}}};
  EXPECT_EQ(portalFilters(photos), expected);
  EXPECT_TRUE(portalFilters({QStringLiteral("any"), {}}).isEmpty()) << "no extensions: no filter, any file";
}

}  // namespace
}  // namespace file_chooser_test
