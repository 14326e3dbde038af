// Calls and local files are answered only for the app's own pages: the Origin header of a
// page call, the page a view shows for the local-file scheme, and host commands as well as
// dotted operations.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "app/opened_urls.hpp"
#include "bridge/call_router.hpp"
#include "bridge/page_call_endpoint.hpp"
#include "services/local_file_server.hpp"
#include "support/percent.hpp"

namespace nx {
namespace {

struct FakeRequest final : platform::SchemeRequest {
  std::string uri_path = "/get_opened_urls";
  std::string verb = "POST";
  std::map<std::string, std::string> headers;
  std::string body = "{}";
  std::string page = "noggintrix://localhost/noggintrix-trivia.html";
  // What the request was answered with, shared so the test can read it after handing it over.
  struct Outcome {
    std::optional<platform::Response> response;
    std::optional<std::string> file;
    std::optional<std::string> refusal;
  };
  std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();

  std::string path() const override { return uri_path; }
  std::string method() const override { return verb; }
  std::optional<std::string> header(std::string_view name) const override {
    const auto it = headers.find(std::string(name));
    return it == headers.end() ? std::nullopt : std::optional(it->second);
  }
  void take_body(std::size_t, std::function<void(std::string)> done) override { done(std::exchange(body, {})); }
  std::string page_uri() const override { return page; }
  std::string window_label() const override { return "main"; }
  void respond(platform::Response r) override { outcome->response = std::move(r); }
  void respond_with_file(const std::string& p, std::string_view, std::vector<std::pair<std::string, std::string>>) override {
    outcome->file = p;
  }
  void refuse(std::string_view reason) override { outcome->refusal = std::string(reason); }
};

class PageOriginTest : public ::testing::Test {
 protected:
  OpenedUrls opened;
  CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; }};
  DispatchEnv dispatch{commands, [](std::function<void()> task) { task(); }, [](std::function<void()> work) { work(); }};
  RouterEnv router{"the-key", dispatch, {}};
  PageCallEndpoint endpoint{router};

  std::shared_ptr<FakeRequest::Outcome> send(std::optional<std::string> origin, std::string method = "POST") {
    auto request = std::make_unique<FakeRequest>();
    request->verb = std::move(method);
    request->headers = {{"Content-Type", "application/json"}, {"Nx-Callback", "a"}, {"Nx-Error", "b"},
                        {"Nx-Call-Key", "the-key"}};
    if (origin) request->headers["Origin"] = *origin;
    auto outcome = request->outcome;
    endpoint.on_request(std::move(request));
    return outcome;
  }
};

TEST_F(PageOriginTest, SchemeCallsAreJudgedByTheirOriginHeader) {
  opened.store({"/tmp/start.csv"});
  const std::vector<std::optional<std::string>> foreign = {
      std::nullopt, "null", "http://127.0.0.1:8080", "noggintrix://localhost.evil", "noggintrix://localhost/",
      "NOGGINTRIX://LOCALHOST", "nxfile://localhost", "", "https://noggintrix://localhost"};
  for (const auto& origin : foreign) {
    for (const char* method : {"POST", "OPTIONS"}) {
      SCOPED_TRACE(origin.value_or("(none)") + " " + method);
      const auto outcome = send(origin, method);
      ASSERT_TRUE(outcome->response);
      EXPECT_EQ(outcome->response->status, 403);
      EXPECT_EQ(outcome->response->body, Reply::json_text(std::string(kForeignOriginText)));
    }
  }
  // Nothing was taken: the app's own page still gets the list, once.
  const auto own = send("noggintrix://localhost");
  ASSERT_TRUE(own->response);
  EXPECT_EQ(own->response->status, 200);
  EXPECT_EQ(own->response->body, R"(["/tmp/start.csv"])");
  EXPECT_EQ(send("noggintrix://localhost", "OPTIONS")->response->status, 204);
}

TEST_F(PageOriginTest, MessagesFromAViewShowingAnotherPageGetNothing) {
  opened.store({"/tmp/start.csv"});
  const auto post = [&](std::string page_uri, std::string operation) {
    std::string answer;
    endpoint.on_script_message({.json = nlohmann::json{{"operation", operation}, {"callback", "a"}, {"error", "b"},
                                                       {"key", "the-key"}}.dump(),
                                .page_uri = std::move(page_uri),
                                .window_label = "main",
                                .reply = [&](std::string reply) { answer = std::move(reply); }});
    return nlohmann::json::parse(answer);
  };
  for (const char* page : {"http://127.0.0.1:8080/x.html", "about:blank", "data:text/html,x", ""}) {
    SCOPED_TRACE(page);
    for (const char* operation : {"get_opened_urls", "get_diagnostics", "fs.readDir"}) {
      EXPECT_EQ(post(page, operation), (nlohmann::json{{"ok", false},
                                                       {"value", "Command " + std::string(operation) + " not allowed by ACL"}}));
    }
  }
  EXPECT_EQ(post("noggintrix://localhost/noggintrix-trivia.html", "get_opened_urls"),
            (nlohmann::json{{"ok", true}, {"value", {"/tmp/start.csv"}}}));
}

TEST(LocalFilesForAppPagesOnly, TheViewMustShowAnAppPage) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("nx-origin-" + std::to_string(::getpid()));
  fs::create_directories(root / "quizzes/a/media");
  std::ofstream(root / "quizzes/a/media/p.png") << "png";
  const FileScope scope(root.string());
  const LocalFileServer server(scope);
  for (const auto& [page, served] : std::vector<std::pair<std::string, bool>>{
           {"noggintrix://localhost/noggintrix-trivia.html", true},
           {"noggintrix://localhost/assets/printable_answer_sheet.html?quiz=x", true},
           {"http://127.0.0.1:8080/foreign.html", false},
           {"noggintrix://localhost.evil/x.html", false},
           {"about:blank", false},
           {"", false}}) {
    SCOPED_TRACE(page);
    auto request = std::make_unique<FakeRequest>();
    request->verb = "GET";
    request->uri_path = "/" + percent_encode_component((root / "quizzes/a/media/p.png").string());
    request->page = page;
    auto outcome = request->outcome;
    server.serve(std::move(request));
    EXPECT_EQ(outcome->file.has_value(), served);
    EXPECT_EQ(outcome->refusal.has_value(), !served);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace nx
