// The descriptor road's host end without a display: a read answers the open file, a write takes
// its bytes from a mapped view, and every refusal is the very answer the old road gives.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "app/opened_urls.hpp"
#include "bridge/page_call_endpoint.hpp"
#include "services/file_scope.hpp"
#include "services/file_service.hpp"
#include "support/sealed_memory.hpp"
#include "support/unique_fd.hpp"

namespace nx {
namespace {
namespace fs = std::filesystem;

// Owns a copy of its bytes despite its name, so the view stays valid for as long as someone holds
// the shared pointer to it.
class StringView final : public ByteView {
 public:
  explicit StringView(std::string bytes) : bytes_(std::move(bytes)) {}
  std::string_view bytes() const override { return bytes_; }

 private:
  std::string bytes_;
};

// What the page would receive: the value or error JSON, or the bytes read from the file handed over.
struct Answer {
  bool ok = false;
  std::string json;
  std::string bytes;
  bool by_file = false;
};

// Reads at explicit offsets, so the result does not depend on the descriptor's current position,
// and the position is not moved. A read error ends the loop just as the end of the file does, so
// it shows up as content that is too short.
std::string read_whole(int fd) {
  std::string out;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
  return out;
}

// Runs the file service on a real folder tree: root is the data folder given to the scope, and
// secret.txt lies beside it as a target that must stay out of reach. Both roads go through the
// same router, so a difference between their answers comes from the road itself.
class ByteRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number and the test's name keep runs at the same time apart; a folder left
    // behind under the same name is removed first.
    tmp = fs::temp_directory_path() / ("nx-byte-road-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(tmp);
    root = tmp / "data";
    fs::create_directories(root / "media");
    std::ofstream(root / "media/clip.bin", std::ios::binary) << std::string("\x00\x01\xff clip", 8);
    std::ofstream(tmp / "secret.txt") << "secret";
    scope = std::make_unique<FileScope>(root.string());
    files = std::make_unique<FileService>(
        FileServiceEnv{*scope, [](std::function<void()> t) { t(); }, [](std::function<void()> w) { w(); }});
    // The service has to be in the array before the router is built from it, and the endpoint
    // comes last because it is built from the router.
    services[0] = files.get();
    router = std::make_unique<RouterEnv>(RouterEnv{"secret-key", dispatch, services});
    endpoint = std::make_unique<PageCallEndpoint>(*router);
  }
  void TearDown() override { fs::remove_all(tmp); }

  static std::string request(const std::string& op, nlohmann::json args, const std::string& key = "secret-key") {
    return nlohmann::json{{"operation", op}, {"args", std::move(args)}, {"callback", "ok1"}, {"error", "err1"}, {"key", key}}
        .dump();
  }

  // Returns nullopt when the call is dropped without an answer. The reply writes to a local
  // variable, so this relies on the executors above running everything before on_byte_call
  // returns.
  std::optional<Answer> byte_call(const std::string& json, std::shared_ptr<const ByteView> bytes = nullptr,
                                  const std::string& page = "noggintrix://localhost/noggintrix-trivia.html") {
    std::optional<Answer> got;
    platform::ByteCall call{.json = json, .bytes = std::move(bytes), .page_uri = page, .window_label = "main",
                            .reply = [&](const platform::ByteReply& r) {
                              // The content is copied while the reply is being delivered, so the
                              // answer does not depend on how long the descriptor stays open. Zero
                              // is a valid descriptor, which is why only negative values mean that
                              // no file came.
                              got = Answer{r.ok, r.json, r.file >= 0 ? read_whole(r.file) : r.bytes, r.file >= 0};
                            }};
    endpoint->on_byte_call(std::move(call));
    return got;
  }

  // The same call over the old road's transport, for comparison.
  std::optional<Reply> old_road(const std::string& op, nlohmann::json args, std::string body = {},
                                const std::string& page = "noggintrix://localhost/noggintrix-trivia.html") {
    std::optional<Reply> got;
    PageCall c{.operation = op, .args = std::move(args), .body = std::move(body), .callback_id = "1", .error_id = "2",
               .call_key = "secret-key"};
    // The origin is worked out from the page address, so a test can give both roads the same
    // address.
    route_page_call(*router, c, {is_builtin_page(page), "main"}, CallReply([&](Reply r) { got = std::move(r); }));
    return got;
  }

  // Members are destroyed in reverse order, so each object goes before those it was built from:
  // the endpoint before the router, and the file service before the scope.
  fs::path tmp, root;
  std::unique_ptr<FileScope> scope;
  std::unique_ptr<FileService> files;
  BridgeService* services[1] = {nullptr};
  OpenedUrls opened;
  CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; }};
  DispatchEnv dispatch{commands, [](std::function<void()> t) { t(); }, [](std::function<void()> w) { w(); }};
  std::unique_ptr<RouterEnv> router;
  std::unique_ptr<PageCallEndpoint> endpoint;
};

// A successful read hands over a file and leaves the JSON empty, whereas a successful write has no
// value to give and answers with the JSON text null.
TEST_F(ByteRoadTest, ReadsAnswerTheOpenFileAndWritesTakeTheMappedBytes) {
  const auto read = byte_call(request("fs.readFile", {{"path", "media/clip.bin"}, {"base", "appLocalData"}}));
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->ok);
  EXPECT_TRUE(read->by_file);
  EXPECT_TRUE(read->json.empty());
  EXPECT_EQ(read->bytes, std::string("\x00\x01\xff clip", 8));

  // The explicit length of 9 keeps the leading zero byte, which has to reach the disk like the
  // others.
  const std::string payload("\x00written\xfe", 9);
  const auto written = byte_call(request("fs.writeFile", {{"path", "media/new.bin"}, {"base", "appLocalData"}}),
                                 std::make_shared<StringView>(payload));
  ASSERT_TRUE(written);
  EXPECT_TRUE(written->ok);
  EXPECT_EQ(written->json, "null");
  std::ifstream in(root / "media/new.bin", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), payload);

  // An empty write empties the file.
  ASSERT_TRUE(byte_call(request("fs.writeFile", {{"path", "media/new.bin"}, {"base", "appLocalData"}}),
                        std::make_shared<StringView>("")));
  // The file held nine bytes after the write above, so a size of 0 shows that it was really
  // emptied and not left as it was.
  EXPECT_EQ(fs::file_size(root / "media/new.bin"), 0u);
}

// Sends each refused call over both roads and compares the error texts, so that a page sees no
// difference whichever road it takes.
TEST_F(ByteRoadTest, RefusalsAnswerExactlyAsTheOldRoad) {
  const std::string outside = (tmp / "secret.txt").string();
  struct Case {
    std::string op;
    nlohmann::json args;
    std::string page;
  };
  const std::string app = "noggintrix://localhost/noggintrix-trivia.html";
  // The address with localhost.example.com begins like the application's own, so a comparison of
  // the beginning alone would take it for a built-in page.
  const std::vector<Case> cases = {
      {"fs.readFile", {{"path", outside}}, app},
      {"fs.readFile", {{"path", "../secret.txt"}, {"base", "appLocalData"}}, app},
      {"fs.writeFile", {{"path", outside}}, app},
      {"fs.readFile", {{"path", "media/missing.bin"}, {"base", "appLocalData"}}, app},
      {"fs.readFile", {{"path", "media"}, {"base", "appLocalData"}}, app},
      {"fs.writeFile", {{"path", "no/such/folder/x.bin"}, {"base", "appLocalData"}}, app},
      {"fs.readFile", {{"path", "media/clip.bin"}, {"base", "appLocalData"}}, "https://example.com/"},
      {"fs.writeFile", {{"path", "media/x.bin"}, {"base", "appLocalData"}}, "noggintrix://localhost.example.com/"},
      {"fs.readFile", {{"base", "appLocalData"}}, app},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.op + " " + c.args.dump() + " from " + c.page);
    const bool writes = c.op == "fs.writeFile";
    // A write carries the same single byte on both roads, so the transport is the only difference
    // between the two calls.
    const auto fast = byte_call(request(c.op, c.args), writes ? std::make_shared<StringView>("x") : nullptr, c.page);
    const auto old = old_road(c.op, c.args, writes ? "x" : "", c.page);
    ASSERT_TRUE(fast && old);
    EXPECT_FALSE(fast->ok);
    EXPECT_FALSE(old->ok);
    EXPECT_EQ(fast->json, old->body);
  }
  // Pins one text in full, because the loop above would still pass if both roads changed their
  // wording together.
  EXPECT_EQ(byte_call(request("fs.readFile", {{"path", outside}}))->json, "\"forbidden path: " + outside + "\"");
  // An error answer alone does not prove that nothing was written, so the refused targets are
  // looked at on disk: one must not exist and the other must be unchanged.
  EXPECT_FALSE(fs::exists(root / "media/x.bin"));
  std::ifstream secret(tmp / "secret.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(secret), {}), "secret");
}

// Only the wrong key is met with silence. A call that cannot be parsed, or that has no key at all,
// gets an error the page can show.
TEST_F(ByteRoadTest, CallsThatCannotBeReadOrCarryAWrongKey) {
  EXPECT_FALSE(byte_call(request("fs.readFile", {{"path", "media/clip.bin"}, {"base", "appLocalData"}}, "wrong-key")))
      << "a wrong call key is dropped without an answer";
  const auto garbled = byte_call("not json");
  ASSERT_TRUE(garbled);
  EXPECT_FALSE(garbled->ok);
  EXPECT_EQ(garbled->json, "\"the page call cannot be read\"");
  // The arguments are left out too, yet the missing key is what the answer names.
  const auto keyless = byte_call(nlohmann::json{{"operation", "fs.readFile"}, {"callback", "a"}, {"error", "b"}}.dump());
  ASSERT_TRUE(keyless);
  EXPECT_EQ(keyless->json, "\"the page call has no call key\"");
}

// A memory file holding `bytes`, with the given seals added.
UniqueFd memory_file(const std::string& bytes, int seals) {
  // A memory file made without MFD_ALLOW_SEALING would refuse the seals added below. The bytes are
  // written first because the write seal blocks any later write.
  UniqueFd fd(memfd_create("nx-test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  EXPECT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (seals) {
    EXPECT_EQ(fcntl(fd.get(), F_ADD_SEALS, seals), 0);
  }
  return fd;
}

// Mapping needs both the shrink and the write seal. Touching pages lost to a shrink would end the
// process with a bus error, and a writer could alter bytes already checked. Of the refused sets, 0
// has neither seal, the second lacks shrink and the third lacks write.
TEST(SealedMemory, OnlyAMemoryFileThatCannotShrinkOrChangeIsMapped) {
  constexpr int kAll = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL;
  const std::string bytes("\x00sealed\xff", 8);
  {
    const auto fd = memory_file(bytes, kAll);
    const auto mapped = map_sealed_memory(fd.get());
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->bytes(), bytes);
  }
  {
    // mmap refuses a length of 0, so an empty file needs handling of its own; it must still give a
    // view, with no bytes, and not count as a refusal.
    const auto fd = memory_file("", kAll);
    const auto mapped = map_sealed_memory(fd.get());
    ASSERT_TRUE(mapped);
    EXPECT_TRUE(mapped->bytes().empty());
  }
  // Each of these could shrink or change under the reader.
  for (const int seals : {0, F_SEAL_GROW | F_SEAL_WRITE, F_SEAL_SHRINK | F_SEAL_GROW}) {
    SCOPED_TRACE(seals);
    const auto fd = memory_file(bytes, seals);
    EXPECT_FALSE(map_sealed_memory(fd.get()));
  }
  const auto file = fs::temp_directory_path() / ("nx-sealed-" + std::to_string(::getpid()));
  std::ofstream(file) << bytes;
  UniqueFd plain(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_FALSE(map_sealed_memory(plain.get())) << "a plain file carries no seals";
  fs::remove(file);
  // A descriptor that is not open must give no view, just like a file without seals.
  EXPECT_FALSE(map_sealed_memory(-1));
}

}  // namespace
}  // namespace nx
