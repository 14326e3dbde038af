// The file scope, the file service's disk work and texts, the local-file scheme's decisions,
// window URLs and event delivery, on a real temporary folder.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>

#include "services/event_service.hpp"
#include "services/file_scope.hpp"
#include "services/file_service.hpp"
#include "services/local_file_server.hpp"
#include "services/window_service.hpp"
#include "support/file_names.hpp"
#include "support/percent.hpp"

namespace nx {
namespace {
namespace fs = std::filesystem;

// Sets up a small tree on disk and checks who may reach what in it. The fixture makes a data
// folder, neighbours outside it and links that lead out, then builds one FileScope that the file
// calls and the local-file server both ask. File calls pass through FileService with runners that
// work at once, so each reply is there when the call returns. The last tests need no folder: they
// compare the results of text functions for window addresses, event scripts and file names.
void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

class FileServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tmp = fs::temp_directory_path() / ("nx-fs-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp);
    root = tmp / "data" / "app";
    write(root / "quizzes/a/quiz.json", "{}");
    write(root / "quizzes/a/media/p.png", "png");
    write(root / "notes.json", "{}");
    write(tmp / "outside/secret.txt", "secret");
    write(tmp / "outside/pic.png", "png");
    write(tmp / "outside/admitted.txt", "ok");
    write(tmp / "dropped/sub/file.csv", "a,b");
    // Both links have names below the data folder but targets outside it, so a check that only
    // compared the text of the path would let them through.
    fs::create_symlink(tmp / "outside", root / "escape");
    fs::create_symlink(tmp / "outside/pic.png", root / "pic-link.png");
    scope = std::make_unique<FileScope>(root.string());
    // Two grants of different width: the first opens one file and leaves secret.txt beside it
    // closed, the second opens a folder with everything below it.
    scope->admit_file((tmp / "outside/admitted.txt").string());
    scope->admit_tree((tmp / "dropped").string());
  }
  void TearDown() override { fs::remove_all(tmp); }

  // Runs one call synchronously and answers its reply.
  Reply call(const std::string& op, nlohmann::json args, std::string body = {}) {
    // Both runners call what they are given on the spot, so the reply is stored before handle
    // returns and got can be read without waiting. The service is new for each call, while the
    // scope is shared, so a test can admit paths between calls.
    FileService service({*scope, [](std::function<void()> t) { t(); }, [](std::function<void()> w) { w(); }});
    std::optional<Reply> got;
    PageCall c{.operation = op, .args = std::move(args), .body = std::move(body), .callback_id = "1", .error_id = "2",
               .call_key = "k"};
    EXPECT_TRUE(service.handle(c, {true, "main"}, CallReply([&](Reply r) { got = std::move(r); })));
    EXPECT_TRUE(got.has_value());
    return got.value_or(Reply::error("no answer"));
  }
  // Text and error replies are JSON strings, so parsing takes off the quotes and escapes. A reply
  // of raw bytes must be compared through its body instead.
  static std::string text(const Reply& r) { return nlohmann::json::parse(r.body).get<std::string>(); }

  fs::path tmp, root;
  std::unique_ptr<FileScope> scope;
};

TEST_F(FileServiceTest, ScopeTable) {
  const std::string t = tmp.string();
  struct Case {
    std::string path;
    std::string base;
    bool allowed;
  };
  // A path with the base appLocalData must be relative and one with an empty base absolute; the
  // wrong pairing is refused even for a file inside the folder. Dots are judged by where they end:
  // quizzes/../../x goes one down and two up, so it leaves. The last path is 11 bytes long with a
  // zero byte as its tenth; a C call would stop there and see the permitted quizzes/a.
  const std::vector<Case> cases = {
      {"quizzes/a/quiz.json", "appLocalData", true},
      {"", "appLocalData", true},  // the folder itself
      {"quizzes/new/quiz.json.tmp", "appLocalData", true},  // not yet existing
      {root.string(), "", true},
      {(root / "quizzes/a/../a/quiz.json").string(), "", true},
      {"../app-sibling/x", "appLocalData", false},
      {"quizzes/../../x", "appLocalData", false},
      {"/etc/passwd", "appLocalData", false},  // absolute with a base
      {"escape/secret.txt", "appLocalData", false},  // symbolic link out of the folder
      {"escape/new-file.txt", "appLocalData", false},
      {"quizzes/a/quiz.json", "", false},  // relative without a base
      {t + "/outside/admitted.txt", "", true},
      {t + "/outside/./admitted.txt", "", true},
      {t + "/outside/secret.txt", "", false},  // its neighbour
      {t + "/dropped", "", true},
      {t + "/dropped/sub/file.csv", "", true},
      {t + "/dropped/../outside/secret.txt", "", false},
      {std::string("quizzes/a\0/x", 11), "appLocalData", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path + " base=" + c.base);
    const auto r = scope->resolve(c.path, c.base);
    EXPECT_EQ(r.has_value(), c.allowed);
    if (!c.allowed) {
      // The refusal repeats the path as it was asked, not its resolved form, so the reply does not
      // tell where a link leads.
      EXPECT_EQ(r.error(), "forbidden path: " + c.path);
    }
  }
}

TEST_F(FileServiceTest, UnresolvablePathsAreNeitherAdmittedNorAllowed) {
  // Three ways for a path to have no real location: links to a missing file, two links that point
  // at each other, and a link inside the data folder whose target does not exist.
  fs::create_symlink(tmp / "outside/none.csv", tmp / "outside/broken.csv");
  fs::create_symlink(tmp / "outside/none2.csv", tmp / "outside/broken2.csv");
  fs::create_symlink(tmp / "outside/loop2", tmp / "outside/loop1");
  fs::create_symlink(tmp / "outside/loop1", tmp / "outside/loop2");
  fs::create_symlink(tmp / "nowhere", root / "dangling");
  const std::string t = tmp.string();
  for (const std::string& admitted :
       std::vector<std::string>{t + "/outside/broken.csv", t + "/outside/loop1", t + "/missing-folder/start.csv", "",
                                "relative.csv"}) {
    // Each path is offered both as a file and as a folder, because neither kind of grant may be
    // recorded for a path that cannot be resolved.
    scope->admit_file(admitted);
    scope->admit_tree(admitted);
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {t + "/outside/broken.csv", ""},
      {t + "/outside/broken2.csv", ""},  // one admitted broken link must not open the others
      {t + "/outside/broken.csv/x", ""},
      {t + "/outside/loop1", ""},
      {t + "/outside/loop2", ""},
      {t + "/missing-folder/start.csv", ""},
      {"", ""},
      {"relative.csv", ""},
      {"dangling", "appLocalData"},
      {"dangling/below", "appLocalData"},
  };
  for (const auto& [path, base] : cases) {
    SCOPED_TRACE(path + " base=" + base);
    const auto r = scope->resolve(path, base);
    // Stops the test here when a path is allowed, since error() has a meaning only when there is
    // no value.
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), "forbidden path: " + path);
    // A path outside the scope answers the refusal and not "false", which is kept for a permitted
    // path where nothing exists.
    EXPECT_EQ(text(call("fs.exists", {{"path", path}, {"base", base}})), "forbidden path: " + path);
  }
  // The failed admissions must not disturb the grant that the fixture made earlier.
  EXPECT_TRUE(scope->resolve(t + "/outside/admitted.txt", "").has_value());
}

TEST_F(FileServiceTest, ADataFolderThatCannotBeResolvedHoldsNothing) {
  // The data folder itself is a link to nothing, so the scope has no real root. Were that root
  // kept as empty text, every absolute path would seem to start with it; the paths below must all
  // be refused instead.
  fs::create_symlink(tmp / "nowhere", tmp / "broken-data");
  const FileScope broken((tmp / "broken-data").string());
  for (const std::string& path : std::vector<std::string>{"/etc/passwd", (tmp / "outside/secret.txt").string(), root.string()}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(broken.resolve(path, "").has_value());
    EXPECT_FALSE(broken.is_below_root(path));
  }
  EXPECT_FALSE(broken.resolve("x.json", "appLocalData").has_value());
}

TEST_F(FileServiceTest, OperationsAndTheirTexts) {
  const nlohmann::json base = {{"base", "appLocalData"}};
  // Works on a copy of base, so the fields of one call do not carry over into the next.
  auto with = [&](nlohmann::json extra) {
    nlohmann::json a = base;
    a.update(extra);
    return a;
  };
  EXPECT_EQ(call("fs.exists", with({{"path", "quizzes/a"}})).body, "true");
  EXPECT_EQ(call("fs.exists", with({{"path", "nothing"}})).body, "false");
  // Compared as text, which also fixes the order of the keys and the absence of spaces. The size 2
  // is the "{}" written by the fixture.
  EXPECT_EQ(call("fs.stat", with({{"path", "quizzes/a/quiz.json"}})).body, R"({"isDirectory":false,"isFile":true,"size":2})");
  EXPECT_EQ(nlohmann::json::parse(call("fs.stat", with({{"path", "quizzes"}})).body).at("isDirectory"), true);
  EXPECT_EQ(text(call("fs.stat", with({{"path", "nothing"}}))),
            "failed to get metadata of path: nothing with error: No such file or directory");
  // The content travels in the call's body, not among its arguments. The two bytes C3 A9 are one
  // character and must come back unchanged.
  EXPECT_TRUE(call("fs.writeTextFile", with({{"path", "quizzes/a/x.json"}}), "{\"k\":\"\xC3\xA9\"}").ok);
  EXPECT_EQ(text(call("fs.readTextFile", with({{"path", "quizzes/a/x.json"}}))), "{\"k\":\"\xC3\xA9\"}");
  // A zero byte and FF cannot pass as plain text in JSON, so the read is marked as bytes and its
  // body is the content itself, without quotes.
  const std::string bytes("\x00\xff\x10", 3);
  EXPECT_TRUE(call("fs.writeFile", with({{"path", "quizzes/a/b.bin"}}), bytes).ok);
  const auto read = call("fs.readFile", with({{"path", "quizzes/a/b.bin"}}));
  EXPECT_TRUE(read.is_bytes);
  EXPECT_EQ(read.body, bytes);

  const std::string missing = "quizzes/none.json";
  EXPECT_EQ(text(call("fs.readTextFile", with({{"path", missing}}))),
            "failed to read file as text at path: " + missing + " with error: No such file or directory");
  EXPECT_EQ(text(call("fs.readFile", with({{"path", missing}}))),
            "failed to read file at path: " + missing + " with error: No such file or directory");
  EXPECT_EQ(text(call("fs.remove", with({{"path", missing}}))),
            "failed to remove path: " + missing + " with error: No such file or directory");
  EXPECT_FALSE(call("fs.remove", with({{"path", "quizzes/a"}})).ok);  // not empty, not recursive
  // Fails because deep and deep/er do not exist yet; the recursive call after it makes all three
  // levels.
  EXPECT_FALSE(call("fs.mkdir", with({{"path", "deep/er/still"}})).ok);
  EXPECT_TRUE(call("fs.mkdir", with({{"path", "deep/er/still"}, {"recursive", true}})).ok);
  // FF can never occur in UTF-8, so a text read must refuse the file rather than hand over altered
  // content.
  write(root / "bad.txt", "\xff\xfe");
  EXPECT_EQ(text(call("fs.readTextFile", with({{"path", "bad.txt"}}))),
            "failed to read file as text at path: bad.txt with error: stream did not contain valid UTF-8");
}

TEST_F(FileServiceTest, ReadDirIsSortedByName) {
  // The order is by byte value, not by language: digits, then A (41), _ (5F), a (61), and last the
  // accented letter, which starts with C3. So "10" comes before "9", as 1 is below 9.
  for (const char* name : {"b", "A", "a", "\xC3\xA9", "10", "9", "_x"}) write(root / "list" / name, "");
  fs::create_directory(root / "list/dir");
  const auto r = call("fs.readDir", {{"path", "list"}, {"base", "appLocalData"}});
  ASSERT_TRUE(r.ok);
  std::vector<std::string> names;
  for (const auto& e : nlohmann::json::parse(r.body)) names.push_back(e.at("name"));
  EXPECT_EQ(names, (std::vector<std::string>{"10", "9", "A", "_x", "a", "b", "dir", "\xC3\xA9"}));
  // Position 6 is "dir": folders are sorted in among the files, not put first or last.
  EXPECT_EQ(nlohmann::json::parse(r.body)[6].at("isDirectory"), true);
}

TEST_F(FileServiceTest, RenameStaysOnOneBase) {
  EXPECT_TRUE(call("fs.rename", {{"oldPath", "notes.json"}, {"newPath", "notes.bak"}, {"base", "appLocalData"}}).ok);
  EXPECT_TRUE(fs::exists(root / "notes.bak"));
  // The target is also outside the scope, yet the answer names the differing bases, so that check
  // comes before the scope's refusal. oldBase and newBase give each path its own base, where base
  // above serves both.
  const auto across = call("fs.rename", {{"oldPath", "notes.bak"}, {"newPath", (tmp / "outside/x").string()},
                                          {"oldBase", "appLocalData"}, {"newBase", ""}});
  EXPECT_EQ(text(across), "failed to rename old path: notes.bak to new path: " + (tmp / "outside/x").string() +
                              " with error: both paths must be on the same base");
  const auto out = call("fs.rename", {{"oldPath", "notes.bak"}, {"newPath", "../escape.json"}, {"base", "appLocalData"}});
  EXPECT_EQ(text(out), "forbidden path: ../escape.json");
  // Neither refused rename may have moved the source.
  EXPECT_TRUE(fs::exists(root / "notes.bak"));
}

TEST_F(FileServiceTest, CopyFileCopiesInsideTheScopeOnly) {
  const auto copy = [&](const std::string& from, const std::string& to) {
    return call("fs.copyFile", {{"fromPath", from}, {"toPath", to}, {"base", "appLocalData"}});
  };
  // A new file in a folder, then a longer file replaced by a shorter one.
  EXPECT_TRUE(copy("quizzes/a/media/p.png", "quizzes/a/media/copy.png").ok);
  // 18 bytes are replaced by the 2 of notes.json. Without truncation the last 16 old bytes would
  // follow the "{}" and the comparison below would fail.
  write(root / "long.txt", "a much longer text");
  EXPECT_TRUE(copy("notes.json", "long.txt").ok);
  std::ifstream in(root / "long.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{}");
  in.close();
  std::ifstream copied(root / "quizzes/a/media/copy.png");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copied), {}), "png");

  // [from, to, the refusal]
  const std::vector<std::array<std::string, 3>> refused = {
      {"../outside/secret.txt", "stolen.txt", "forbidden path: ../outside/secret.txt"},
      {"notes.json", "../escape.json", "forbidden path: ../escape.json"},
      {"notes.json", "notes.json",
       "failed to copy file from path: notes.json to path: notes.json with error: the source and the destination are the same file"},
      {"quizzes/a", "folder-copy", "failed to copy file from path: quizzes/a to path: folder-copy with error: Is a directory"},
      {"missing.txt", "x.txt", "failed to copy file from path: missing.txt to path: x.txt with error: No such file or directory"},
  };
  for (const auto& [from, to, wanted] : refused) {
    const auto r = copy(from, to);
    EXPECT_FALSE(r.ok) << from;
    EXPECT_EQ(text(r), wanted) << from;
  }
  // A refused copy must not leave an empty destination behind.
  EXPECT_FALSE(fs::exists(root / "stolen.txt"));
  EXPECT_FALSE(fs::exists(root / "folder-copy"));
  // Copying a file onto itself is the dangerous case: opening it for writing would empty it before
  // it was read. The content must still be there.
  std::ifstream notes(root / "notes.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "{}");
}

TEST_F(FileServiceTest, LocalFileSchemeServesOnlyMediaOfAPackFromInsideThatPack) {
  // Links a hostile pack could carry in its media folder, and a picture outside every pack.
  write(root / "quizzes/b/media/own.png", "png");
  write(root / "pack-downloads/x.png", "png");
  // The first three links stay inside the data folder but leave pack a, so being below the root is
  // not enough: the real file must lie in the same pack as the path that was asked for.
  fs::create_symlink(root / "quizzes/b/media/own.png", root / "quizzes/a/media/other-pack.png");
  fs::create_symlink(root / "quizzes/b/media", root / "quizzes/a/media/other-folder");
  fs::create_symlink(root / "pack-downloads/x.png", root / "quizzes/a/media/data-folder.png");
  fs::create_symlink(tmp / "outside", root / "quizzes/a/media/outside");
  // A relative target is looked up from the link's own folder, so this one leads to p.png beside
  // it.
  fs::create_symlink("p.png", root / "quizzes/a/media/alias.png");
  // A folder named like a picture passes a check of the ending alone, so the kind of file has to
  // be looked at too.
  fs::create_directories(root / "quizzes/a/media/folder.png");
  const LocalFileServer server(*scope);
  // The absolute path travels as one encoded part after the slash, its own slashes included. So
  // "/quizzes%2Fa%2Fmedia%2Fp.png" decodes to a path without a leading slash and is refused as
  // relative.
  const auto url = [](const fs::path& p) { return "/" + percent_encode_component(p.string()); };
  struct Case {
    std::string request;
    std::string type;  // empty: refused
  };
  // The same own.png is served when asked for under pack b and refused through either link in pack
  // a: the decision depends on the request's path as well as on the file it reaches.
  const std::vector<Case> cases = {
      {url(root / "quizzes/a/media/p.png"), "image/png"},
      {url(root / "quizzes/a/media/../media/p.png"), "image/png"},
      {url(root / "quizzes/a/quiz.json"), ""},  // not a media type
      {url(tmp / "outside/pic.png"), ""},
      {url(tmp / "outside/admitted.txt"), ""},  // admitted for the file service only
      {url(root / "pic-link.png"), ""},  // a link out of the folder
      {url(root / "quizzes/a/media/none.png"), ""},
      {"/quizzes%2Fa%2Fmedia%2Fp.png", ""},  // not absolute
      {"/%zz", ""},
      {url(root / "quizzes/a/media/alias.png"), "image/png"},  // a link that stays in its pack
      {url(root / "quizzes/b/media/own.png"), "image/png"},
      {url(root / "quizzes/a/media/other-pack.png"), ""},
      {url(root / "quizzes/a/media/other-folder/own.png"), ""},
      {url(root / "quizzes/a/media/data-folder.png"), ""},
      {url(root / "quizzes/a/media/outside/pic.png"), ""},
      {url(root / "quizzes/a/media/folder.png"), ""},
      {url(root / "pack-downloads/x.png"), ""},  // in the data folder, in no pack
      {url(root / "quizzes/x.png"), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const auto d = server.decide(c.request);
    EXPECT_EQ(d.content_type, c.type);
    // Type and path are filled together or left empty together, so a refusal carries no path that
    // could be opened by mistake.
    EXPECT_EQ(d.real_path.empty(), c.type.empty());
  }
}

TEST(WindowUrls, OnlyBuiltInPages) {
  // An empty result means refused. "//example.com/x" starts with a slash like a local path, but a
  // browser reads what follows as a host, so it must not be treated as a page. The query of a
  // permitted page is kept as it was, escapes included.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"assets/printable_answer_sheet.html?quiz=A%3AB&rounds=10,0,10",
       "noggintrix://localhost/assets/printable_answer_sheet.html?quiz=A%3AB&rounds=10,0,10"},
      {"/noggintrix-trivia.html", "noggintrix://localhost/noggintrix-trivia.html"},
      {"noggintrix://localhost/x.html", "noggintrix://localhost/x.html"},
      {"https://example.com/", ""},
      {"//example.com/x", ""},
      {"javascript:alert(1)", ""},
      {"file:///etc/passwd", ""},
  };
  for (const auto& [url, expected] : cases) EXPECT_EQ(WindowService::builtin_page_url(url), expected) << url;
}

TEST(EventDelivery, PayloadIsDataNeverCode) {
  // The first path tries to close the string and the call; its quote must come out escaped so that
  // it stays inside the JSON text. The second ends in a byte that is not UTF-8, which becomes the
  // replacement character EF BF BD instead of making the whole event fail.
  const auto script = EventService::delivery_script("drag-drop", {{"paths", {"/tmp/a\");alert(1);//</script>", "/b\xff"}}});
  EXPECT_EQ(script,
            R"(window.nxHost && window.nxHost.__emit("drag-drop", {"paths":["/tmp/a\");alert(1);//</script>","/b)"
            "\xEF\xBF\xBD"
            R"("]});)");
}

TEST(DefaultExtension, AppendedOnlyWhenTheNameHasNone) {
  // Only the last part of the path counts: the dot in the folder d.x is no extension, and neither
  // is the leading dot of .hidden. An extension that is already there stays, even a different one.
  EXPECT_EQ(with_default_extension("/d/pack", "nxquiz"), "/d/pack.nxquiz");
  EXPECT_EQ(with_default_extension("/d.x/pack", "nxquiz"), "/d.x/pack.nxquiz");
  EXPECT_EQ(with_default_extension("/d/pack.zip", "nxquiz"), "/d/pack.zip");
  EXPECT_EQ(with_default_extension("/d/.hidden", "nxquiz"), "/d/.hidden.nxquiz");
}

}  // namespace
}  // namespace nx
