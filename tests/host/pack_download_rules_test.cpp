// The rules a pack download applies before and without the network: the pack id, the service's
// base URL, the two package headers, and the calls that must fail before any answer arrives.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/identity.hpp"
#include "commands/commands.hpp"
#include "commands/pack_download_rules.hpp"

namespace nx {
namespace {

namespace text = pack_download::text;
using pack_download::is_sha256_hex;
using pack_download::is_valid_package_version;
using pack_download::is_valid_pack_id;

const std::string kHex64 = "0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789";

TEST(PackDownloadRules, PackIdTable) {
  const std::string longest(64, 'a');
  const struct {
    std::string id;
    bool valid;
  } cases[] = {
      {"a", true}, {"7", true}, {longest, true}, {"world-capitals-2", true}, {"a-b-c", true},
      {"", false}, {longest + "a", false}, {"-a", false}, {"a-", false}, {"a--b", false},
      {"World", false}, {"a_b", false}, {"a b", false}, {"a.b", false}, {"a/b", false},
      {"..", false}, {"caf\xc3\xa9", false}, {std::string("a\0b", 3), false}, {"%2e", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_pack_id(c.id), c.valid) << "id: " << c.id;
}

TEST(PackDownloadRules, ChecksumHeaderTable) {
  const struct {
    std::optional<std::string> value;
    bool valid;
  } cases[] = {
      {kHex64, true},
      {std::string(64, 'F'), true},
      {std::nullopt, false},
      {"", false},
      {kHex64.substr(1), false},         // 63
      {kHex64 + "0", false},             // 65
      {"0x" + kHex64.substr(2), false},  // a prefix in place of two digits
      {"0x" + kHex64, false},
      {kHex64.substr(1) + "g", false},
      {" " + kHex64.substr(1), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_sha256_hex(c.value).has_value(), c.valid) << c.value.value_or("<missing>");
  }
  const auto checksum = pack_download::require_package_checksum(is_sha256_hex(std::string(64, 'A')));
  ASSERT_TRUE(checksum);
  EXPECT_EQ(*checksum, std::string(64, 'a'));
  EXPECT_EQ(pack_download::require_package_checksum(std::nullopt).error(), text::kNoChecksum);
}

TEST(PackDownloadRules, VersionHeaderTable) {
  const struct {
    std::optional<std::string> value;
    bool valid;
  } cases[] = {
      {"1.2.0", true}, {"3.0.0-beta.2", true}, {"V_1-rc.1", true}, {std::string(40, '9'), true},
      {std::string(41, '9'), false}, {"", false}, {std::nullopt, false}, {"1.0 beta", false},
      {"1.0/2", false}, {"1.0+build", false}, {"caf\xc3\xa9", false}, {"..", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_package_version(c.value).has_value(), c.valid) << c.value.value_or("<missing>");
  }
  // The version stands as received: no case change.
  EXPECT_EQ(*pack_download::require_package_version(is_valid_package_version("RC-1.A")), "RC-1.A");
  EXPECT_EQ(pack_download::require_package_version(std::nullopt).error(), text::kNoVersion);
}

TEST(PackDownloadRules, LocalStorageErrorDropsTheCause) {
  EXPECT_EQ(pack_download::local_storage_error(std::nullopt).error(), text::kNoStorage);
  EXPECT_EQ(*pack_download::local_storage_error("/data"), "/data");
}

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const char* name) -> std::optional<std::string> {
    const auto it = vars.find(name);
    return it == vars.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
}

TEST(PackDownloadRules, ServerBaseUrlTable) {
  const std::string fallback(identity::kDefaultServerUrl);
  EXPECT_EQ(pack_download::server_base_url(env_of({})), fallback);
  EXPECT_EQ(pack_download::server_base_url(env_of({{"NX_SERVER_URL", "https://s.example//"}})), "https://s.example");
  EXPECT_EQ(pack_download::server_base_url(env_of({{"NX_SERVER_URL", "https://s.example/v2/"}})), "https://s.example/v2");
  EXPECT_EQ(pack_download::server_base_url(env_of({{"NX_SERVER_URL", "///"}})), "");
  EXPECT_EQ(pack_download::server_base_url(env_of({{"NX_SERVER_URL", ""}})), "");
  EXPECT_EQ(pack_download::server_base_url(env_of({{"NX_SERVER_URL", "https://s.example/\xff"}})), fallback);
  // Read at every call: nothing is kept between them.
  std::string value = "https://one.example/";
  const EnvLookup live = [&value](const char*) -> std::optional<std::string> { return value; };
  EXPECT_EQ(pack_download::server_base_url(live), "https://one.example");
  value = "https://two.example";
  EXPECT_EQ(pack_download::server_base_url(live), "https://two.example");
}

// Calls that fail before the service can answer: nothing may appear on disk.
class DownloadBeforeAnswer : public ::testing::Test {
 protected:
  void SetUp() override {
    data_home_ = std::filesystem::temp_directory_path() / ("nx-dl-" + std::to_string(::getpid()) + "-" +
                                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(data_home_);
  }
  void TearDown() override { std::filesystem::remove_all(data_home_); }

  CommandResult call(const nlohmann::json& args, std::optional<std::string> server) {
    std::map<std::string, std::string> vars{{"XDG_DATA_HOME", data_home_.string()}};
    if (server) vars["NX_SERVER_URL"] = *server;
    const CommandEnv env{opened_, env_of(vars)};
    return commands::download_owned_pack(env, args);
  }

  std::filesystem::path data_home_;
  OpenedUrls opened_;
};

TEST_F(DownloadBeforeAnswer, RefusedCallsAnswerTheirSentenceAndTouchNothing) {
  const struct {
    nlohmann::json args;
    std::optional<std::string> server;
    std::string text;
  } cases[] = {
      {{{"packId", "Bad_Id"}}, "http://127.0.0.1:9", std::string(text::kInvalidPack)},
      {{{"packId", ""}}, "http://127.0.0.1:9", std::string(text::kInvalidPack)},
      {{{"packId", std::string(65, 'a')}}, "http://127.0.0.1:9", std::string(text::kInvalidPack)},
      {{{"packId", "ok"}}, "", std::string(text::kCannotConnect)},
      {{{"packId", "ok"}}, "//", std::string(text::kCannotConnect)},
      {{{"packId", "ok"}}, "127.0.0.1:9", std::string(text::kCannotConnect)},  // no scheme: never guessed
      {{{"packId", "ok"}}, "ftp://127.0.0.1:9", std::string(text::kCannotConnect)},
      {{{"packId", "ok"}}, "file:///etc", std::string(text::kCannotConnect)},
      {{{"packId", "ok"}}, "http://127.0.0.1:9", std::string(text::kCannotConnect)},  // nothing listens
      {{{"packId", 7}}, "http://127.0.0.1:9",
       "invalid args `packId` for command `download_owned_pack`: [json.exception.type_error.302] type must be "
       "string, but is number"},
      {nlohmann::json::object(), "http://127.0.0.1:9",
       "invalid args `packId` for command `download_owned_pack`: command download_owned_pack missing required key "
       "packId"},
  };
  for (const auto& c : cases) {
    const auto answer = call(c.args, c.server);
    ASSERT_FALSE(answer) << c.args.dump() << " " << c.server.value_or("");
    EXPECT_EQ(answer.error(), c.text) << c.args.dump() << " " << c.server.value_or("");
    EXPECT_TRUE(std::filesystem::is_empty(data_home_)) << c.args.dump();
  }
}

}  // namespace
}  // namespace nx
