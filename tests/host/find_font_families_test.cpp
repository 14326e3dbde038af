// find_font_families over the page-call road: the names it takes, and that it hands them to the
// platform's answer unchanged.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/opened_urls.hpp"
#include "bridge/call_router.hpp"

namespace nx {
namespace {

constexpr std::string_view kInvalid = "invalid args `families` for command `find_font_families`: expected up to 64 family names";

class FindFontFamilies : public ::testing::Test {
 protected:
  // The order of the fields matters: commands is built from opened, dispatch from commands and
  // router from dispatch, and members are initialised in the order they are declared.
  OpenedUrls opened;
  std::vector<std::vector<std::string>> asked;  // what the platform was asked
  CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; }, nullptr, {},
                      [this](const std::vector<std::string>& families) {
                        asked.push_back(families);
                        std::vector<std::string> installed;
                        for (const auto& family : families) {
                          if (family.starts_with("Here")) installed.push_back(family);
                        }
                        return installed;
                      }};
  DispatchEnv dispatch{commands, [](std::function<void()> task) { task(); }, [](std::function<void()> work) { work(); }};
  RouterEnv router{"key", dispatch, {}};

  Reply call(nlohmann::json args) {
    std::vector<Reply> replies;
    // The call key equals the key in router.
    PageCall c{.operation = "find_font_families", .args = std::move(args), .body = {}, .callback_id = "1",
               .error_id = "2", .call_key = "key"};
    route_page_call(router, c, {true, "main"}, CallReply([&](Reply r) { replies.push_back(std::move(r)); }));
    // Collecting the replies in a list shows a second answer as well as a missing one.
    EXPECT_EQ(replies.size(), 1u);
    return replies.empty() ? Reply::error("no answer") : replies.front();
  }
};

TEST_F(FindFontFamilies, AnswersThePlatformsChoiceInTheAskedOrder) {
  const Reply reply = call({{"families", {"Here One", "Gone", "Here \"Two\", 2", "Segoe UI"}}});
  ASSERT_TRUE(reply.ok) << reply.body;
  EXPECT_EQ(nlohmann::json::parse(reply.body), nlohmann::json({"Here One", "Here \"Two\", 2"}));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], (std::vector<std::string>{"Here One", "Gone", "Here \"Two\", 2", "Segoe UI"}));
  // An empty list is a valid question with an empty answer, not an error.
  EXPECT_EQ(nlohmann::json::parse(call({{"families", nlohmann::json::array()}}).body), nlohmann::json::array());
}

TEST_F(FindFontFamilies, RefusesWhatIsNotAShortListOfNames) {
  // The long rows sit one past the limits: a name of 129 characters and a list of 65 names. The
  // length 6 keeps the zero byte and the letters after it in the name.
  const std::vector<nlohmann::json> refused = {
      nlohmann::json::object(),
      {{"families", "Arial"}},
      {{"families", {"Arial", 3}}},
      {{"families", nlohmann::json::array({""})}},
      {{"families", nlohmann::json::array({std::string(129, 'a')})}},
      {{"families", nlohmann::json::array({"Ar\nial"})}},
      {{"families", nlohmann::json::array({std::string("Ar\0ial", 6)})}},
      {{"families", std::vector<std::string>(65, "Arial")}},
  };
  for (const auto& args : refused) {
    const Reply reply = call(args);
    EXPECT_FALSE(reply.ok) << args.dump();
    EXPECT_EQ(nlohmann::json::parse(reply.body).get<std::string>(), kInvalid) << args.dump();
  }
  // A refused list must be turned away before the platform is asked. The calls after it sit
  // exactly on the limits, 64 names and 128 characters, and must pass.
  EXPECT_TRUE(asked.empty());
  EXPECT_TRUE(call({{"families", std::vector<std::string>(64, "Here")}}).ok);
  EXPECT_TRUE(call({{"families", nlohmann::json::array({std::string(128, 'a')})}}).ok);
}

TEST_F(FindFontFamilies, WithoutThePlatformEveryFamilyStays) {
  // The router sees this change because it reaches commands through dispatch.
  commands.font_families = nullptr;
  const Reply reply = call({{"families", {"Gone", "Segoe UI"}}});
  ASSERT_TRUE(reply.ok);
  EXPECT_EQ(nlohmann::json::parse(reply.body), nlohmann::json({"Gone", "Segoe UI"}));
}

}  // namespace
}  // namespace nx
