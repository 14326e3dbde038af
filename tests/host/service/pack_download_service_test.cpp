// download_owned_pack against the pack service stand-in over HTTPS. Run by
// tools/pack-service/with-pack-service.js, which starts the stand-in and makes this process
// trust its test authority; on its own the tests are skipped.
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include "commands/commands.hpp"
#include "commands/pack_download_rules.hpp"
#include "support/sha256.hpp"

namespace nx {
namespace {

namespace fs = std::filesystem;
namespace text = pack_download::text;

std::string env_or_empty(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// libcurl takes any return value other than the number of bytes offered as a write error and
// aborts the transfer.
size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// A request to the stand-in's control routes.
nlohmann::json control(const std::string& route, const std::string& method = "GET", const nlohmann::json& body = {}) {
  // A default body is JSON null, which sends no body at all; that is how the plain POST routes are
  // called. A failed transfer throws, and so does an answer that is not JSON.
  const std::string url = env_or_empty("NX_PACK_SERVICE_URL") + "/control/" + route;
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  std::string answer;
  // libcurl keeps only the pointer given as CURLOPT_POSTFIELDS, so this string has to live until
  // the transfer is done.
  const std::string sent = body.is_null() ? "" : body.dump();
  curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_CUSTOMREQUEST, method.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
  if (!body.is_null()) curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, sent.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &answer);
  const CURLcode rc = curl_easy_perform(curl.get());
  // Freed before the result is checked, so the throw below does not leak the list.
  curl_slist_free_all(headers);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("control request failed: ") + curl_easy_strerror(rc));
  return nlohmann::json::parse(answer);
}

void set_fault(const std::string& fault) { control("faults", "POST", {{"download", fault}}); }

// The last read usually comes up short and fails the stream, yet gcount still tells how many bytes
// arrived; the second half of the loop condition gets those hashed. A file that cannot be opened
// gives the digest of no bytes.
std::string file_sha256(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  Sha256 sha;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) sha.update(std::string_view(buffer, in.gcount()));
  return sha.finish_hex();
}

struct Published {
  std::string version;
  std::string sha256;
};

std::map<std::string, Published> published() {
  std::map<std::string, Published> out;
  for (const auto& p : control("packages")) out[p["packId"]] = {p["packVersion"], p["sha256"]};
  return out;
}

class PackDownloadService : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = env_or_empty("NX_PACK_SERVICE_URL");
    if (base_.empty()) GTEST_SKIP() << "needs the stand-in: run under tools/pack-service/with-pack-service.js";
    control("reset", "POST");
    data_home_ = fs::temp_directory_path() /
                 ("nx-dls-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(data_home_);
    fs::create_directories(data_home_);
    server_ = base_;
  }
  void TearDown() override {
    if (base_.empty()) return;
    control("reset", "POST");
    fs::remove_all(data_home_);
  }

  // The command sees these two variables and nothing else, so the HOME or XDG_DATA_HOME of the
  // machine running the tests cannot leak in. The map is copied into the lookup, which therefore
  // does not depend on this function's locals.
  CommandResult download(const std::string& id) {
    std::map<std::string, std::string> vars{{"NX_SERVER_URL", server_}};
    if (data_home_set_) vars["XDG_DATA_HOME"] = data_home_.string();
    const CommandEnv env{opened_, [vars](const char* name) -> std::optional<std::string> {
                           const auto it = vars.find(name);
                           return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
                         }};
    return commands::download_owned_pack(env, {{"packId", id}});
  }

  fs::path folder() const { return data_home_ / "com.noggintrix.trivia" / "pack-downloads"; }

  // Every file left in pack-downloads, by name.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // With an error code a missing folder gives an empty list instead of an exception, so a
    // download that never made the folder counts as leaving nothing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder(), ec)) names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting makes the comparison with an expected list stable.
    std::ranges::sort(names);
    return names;
  }

  std::string base_;
  // The address the command is given. It starts equal to base_, and a test may change it without
  // affecting the reset in TearDown, which looks at base_.
  std::string server_;
  fs::path data_home_;
  bool data_home_set_ = true;
  OpenedUrls opened_;
};

TEST_F(PackDownloadService, FaultTable) {
  // Kept in a variable because capitals refers into this map.
  const auto packs = published();
  const auto& capitals = packs.at("world-capitals");
  // The rows mark borders: ten redirects are followed and the eleventh is not; a version of 40
  // characters (6 + 34) is accepted; 404 alone means unavailable, while 410 and 500 mean not
  // downloaded. A malformed digest is answered with kNoChecksum, a well-formed one that does not
  // match with kIntegrity.
  const struct {
    std::string fault;
    std::string text;      // empty: success
    std::string version;   // of the final name, on success
  } cases[] = {
      {"none", "", capitals.version},
      {"upper-digest", "", capitals.version},
      {"max-version", "", "1.0.0-" + std::string(34, 'a')},
      {"prerelease-version", "", "4.0.0-rc.1-build.7"},
      {"redirect-1", "", capitals.version},
      {"redirect-10", "", capitals.version},
      {"redirect-11", std::string(text::kCannotConnect), ""},
      {"redirect-to-http", std::string(text::kCannotConnect), ""},
      {"redirect-to-file", std::string(text::kCannotConnect), ""},
      {"status-404", std::string(text::kUnavailable), ""},
      {"status-410", std::string(text::kNotDownloaded), ""},
      {"status-500", std::string(text::kNotDownloaded), ""},
      {"bad-digest", std::string(text::kIntegrity), ""},
      {"short-digest", std::string(text::kNoChecksum), ""},
      {"long-digest", std::string(text::kNoChecksum), ""},
      {"prefixed-digest", std::string(text::kNoChecksum), ""},
      {"nonascii-digest", std::string(text::kNoChecksum), ""},
      {"first-digest-wins", std::string(text::kNoChecksum), ""},
      {"no-digest", std::string(text::kNoChecksum), ""},
      {"no-version", std::string(text::kNoVersion), ""},
      {"empty-version", std::string(text::kNoVersion), ""},
      {"long-version", std::string(text::kNoVersion), ""},
      {"space-version", std::string(text::kNoVersion), ""},
      {"truncated", std::string(text::kInterrupted), ""},
      {"cut-short", std::string(text::kIntegrity), ""},
      {"empty-body", std::string(text::kIntegrity), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    set_fault(c.fault);
    const auto answer = download("world-capitals");
    if (c.text.empty()) {
      ASSERT_TRUE(answer) << answer.error();
      const fs::path expected = folder() / ("world-capitals-" + c.version + ".nxquiz");
      EXPECT_EQ(answer->get<std::string>(), expected.string());
      EXPECT_EQ(file_sha256(expected), capitals.sha256);
      EXPECT_EQ(leftovers(), std::vector<std::string>{expected.filename().string()});
      // The rows share one folder, so this file would otherwise show up among the next row's
      // leftovers.
      fs::remove(expected);
    } else {
      ASSERT_FALSE(answer);
      EXPECT_EQ(answer.error(), c.text);
      // The message is evaluated only when the check fails, that is when the list has a first
      // element.
      EXPECT_TRUE(leftovers().empty()) << leftovers().front();
    }
  }
  // The downgrade was refused by the client: the plain listener never saw a request.
  for (const auto& request : control("requests")) EXPECT_EQ(request["listener"], "tls") << request["url"];
}

TEST_F(PackDownloadService, UnknownPackIsUnavailable) {
  const auto answer = download("no-such-pack");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), text::kUnavailable);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(PackDownloadService, AServerNobodyVouchesForIsRefused) {
  // The same routes behind a self-signed certificate: verification is on, so nothing arrives.
  server_ = env_or_empty("NX_PACK_SERVICE_UNTRUSTED_URL");
  // With the variable missing, the download would get an empty address and the test would no
  // longer try the certificate.
  ASSERT_FALSE(server_.empty());
  const auto answer = download("world-capitals");
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), text::kCannotConnect);
  EXPECT_TRUE(leftovers().empty());
  // The log is read over the trusted address. Its being empty shows that the client gave up during
  // the handshake, before sending any request.
  EXPECT_TRUE(control("requests").empty());
}

TEST_F(PackDownloadService, SendsOnlyTheClientsDefaultHeadersToTheBaseWithoutItsTrailingSlashes) {
  server_ = base_ + "//";
  ASSERT_TRUE(download("science-starter"));
  const auto log = control("requests");
  // A fatal check, since the lines below index the first entry.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["url"], "/api/player/quiz-packs/science-starter/download");
  EXPECT_EQ(log[0]["method"], "GET");
  // The empty default turns a missing header into a failed comparison instead of an exception.
  EXPECT_EQ(log[0]["headers"].value("accept", ""), "*/*");
  EXPECT_FALSE(log[0]["headers"].contains("user-agent"));
  EXPECT_FALSE(log[0]["headers"].contains("accept-encoding"));  // the bytes are hashed as sent
}

TEST_F(PackDownloadService, LeftoversOfEarlierRunsAreReplaced) {
  const auto capitals = published().at("world-capitals");
  fs::create_directories(folder());
  // The staging name is built from the digest and the final name from the version, so both files
  // planted here are exactly in the way of the new download.
  std::ofstream(folder() / ("world-capitals-" + capitals.sha256 + ".part")) << "abandoned half";
  std::ofstream(folder() / ("world-capitals-" + capitals.version + ".nxquiz")) << "an old download";
  const auto answer = download("world-capitals");
  ASSERT_TRUE(answer) << answer.error();
  EXPECT_EQ(file_sha256(answer->get<std::string>()), capitals.sha256);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"world-capitals-" + capitals.version + ".nxquiz"});
}

// Goes through the local steps in the order the download meets them: data folder, download folder,
// staging file, final name. Each obstacle is removed before the next is set up, or the earlier
// sentence would be answered again. The failing write comes last because it changes limits of the
// whole process.
TEST_F(PackDownloadService, LocalFailuresAnswerTheirSentenceAndLeaveNoStagingFile) {
  const auto capitals = published().at("world-capitals");
  const std::string part = "world-capitals-" + capitals.sha256 + ".part";
  const std::string final_name = "world-capitals-" + capitals.version + ".nxquiz";

  data_home_set_ = false;  // and no HOME either: no local data folder
  auto answer = download("world-capitals");
  EXPECT_EQ(answer.error(), text::kNoStorage);
  data_home_set_ = true;

  fs::create_directories(folder().parent_path());
  std::ofstream(folder()) << "a file where the folder belongs";
  answer = download("world-capitals");
  EXPECT_EQ(answer.error(), text::kNoFolder);
  fs::remove(folder());

  // A staging name that is taken by a folder with content cannot be cleared or created.
  fs::create_directories(folder() / part / "inside");
  answer = download("world-capitals");
  EXPECT_EQ(answer.error(), text::kNoStagingFile);
  fs::remove_all(folder() / part);

  // A file cannot be renamed over a folder that has content, so the download gets as far as the
  // last step and fails there.
  fs::create_directories(folder() / final_name / "inside");
  answer = download("world-capitals");
  EXPECT_EQ(answer.error(), text::kNotPrepared);
  EXPECT_EQ(leftovers(), std::vector<std::string>{final_name});  // the folder only, no staging file
  fs::remove_all(folder() / final_name);

  // A file size limit below the package: the write fails as on a full disk.
  struct rlimit old {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  // SIGXFSZ by default kills the process at the limit. Ignored, it lets the write return an error
  // that the download can report.
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit drops, to 100 bytes; with the hard limit untouched, the old value can be
  // put back without privileges.
  small.rlim_cur = 100;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  answer = download("world-capitals");
  ::setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  // Checked only after the limit is restored, since it also applies to the test's own output when
  // that goes to a file.
  EXPECT_EQ(answer.error(), text::kNotSaved);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(PackDownloadService, AStalledBodyWaitsWithoutLimitAndABrokenOneIsInterrupted) {
  set_fault("stall");
  // launch::async forces a separate thread; a deferred call would not start until get, and nothing
  // would be stalled yet.
  auto pending = std::async(std::launch::async, [this] { return download("movie-night-2"); });
  // However long the stall lasts, the call waits: there is no time-out of its own.
  EXPECT_EQ(pending.wait_for(std::chrono::seconds(2)), std::future_status::timeout);
  EXPECT_EQ(leftovers().size(), 1u);  // the staging file, half written
  // Has to come before get, which would otherwise wait on the stalled transfer. A non-fatal check,
  // so the test still goes on to collect the answer.
  EXPECT_EQ(control("release-stalled", "POST")["released"], 1);
  const auto answer = pending.get();
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), text::kInterrupted);
  EXPECT_TRUE(leftovers().empty());
}

TEST_F(PackDownloadService, TwoCallsForOnePackBothAnswerAVerifiedFile) {
  const auto pack = published().at("movie-night-2");
  set_fault("slow");  // long enough for the two transfers to overlap if they were allowed to
  auto first = std::async(std::launch::async, [this] { return download("movie-night-2"); });
  auto second = std::async(std::launch::async, [this] { return download("movie-night-2"); });
  const auto a = first.get();
  ASSERT_TRUE(a) << a.error();
  // The second call may still be running here, so the file already answered must stay whole
  // meanwhile.
  EXPECT_EQ(file_sha256(a->get<std::string>()), pack.sha256);
  const auto b = second.get();
  ASSERT_TRUE(b) << b.error();
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(file_sha256(b->get<std::string>()), pack.sha256);
  EXPECT_EQ(leftovers(), std::vector<std::string>{"movie-night-2-" + pack.version + ".nxquiz"});
}

}  // namespace
}  // namespace nx
