// The page-call road without a display: request parsing, the call key, the permission table,
// argument reading and the dispatcher's answers.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <tuple>
#include <optional>
#include <vector>

#include "app/opened_urls.hpp"
#include "bridge/args.hpp"
#include "bridge/call_router.hpp"
#include "bridge/permissions.hpp"

namespace nx {
namespace {

// Collects the answers given through the reply it hands out. That reply points back at this
// object, so the recorder has to live until the call is answered.
struct Recorder {
  std::vector<Reply> replies;
  CallReply reply() {
    return CallReply([this](Reply r) { replies.push_back(std::move(r)); });
  }
};

// Both executors run what they are given on the spot, so an answer, if there is one, exists before
// route_page_call returns. The order of the members matters: commands is built from opened,
// dispatch from commands and router from dispatch.
class RouterTest : public ::testing::Test {
 protected:
  OpenedUrls opened;
  // Only XDG_DATA_HOME has a value, so the diagnostics name a folder under /data whatever the
  // environment of the machine running the test.
  CommandEnv commands{opened, [](const char* name) -> std::optional<std::string> {
                        if (std::string_view(name) == "XDG_DATA_HOME") return "/data";
                        return std::nullopt;
                      }};
  DispatchEnv dispatch{commands, [](std::function<void()> task) { task(); },
                       [](std::function<void()> work) { work(); }};
  RouterEnv router{"secret-key", dispatch, {}};
  CallOrigin main_page{true, "main"};

  // Returns the answer, or nullopt when the router stayed silent. The recorder is local, which
  // works only with the inline executors: an answer arriving later would reach a recorder that no
  // longer exists.
  std::optional<Reply> call(std::string operation, nlohmann::json args = nlohmann::json::object(),
                            std::string key = "secret-key", CallOrigin origin = {true, "main"}) {
    Recorder recorder;
    PageCall c{.operation = std::move(operation), .args = std::move(args), .body = {}, .callback_id = "1",
               .error_id = "2", .call_key = std::move(key)};
    route_page_call(router, c, origin, recorder.reply());
    if (recorder.replies.empty()) return std::nullopt;
    // A second answer to one call is reported as a failure here, and the test goes on with the
    // first.
    EXPECT_EQ(recorder.replies.size(), 1u);
    return recorder.replies.front();
  }
};

// An error body is a JSON string, so it is parsed to remove the quotes and escapes before a
// comparison with plain text.
std::string error_text(const Reply& r) { return nlohmann::json::parse(r.body).get<std::string>(); }

// Silence alone could also mean that nothing works, so the last line sends the same operation with
// the right key and expects an answer.
TEST_F(RouterTest, WrongCallKeyIsDroppedWithoutAnAnswer) {
  EXPECT_FALSE(call("get_diagnostics", {}, "other-key").has_value());
  // The key less its last character: a comparison running only to the end of the shorter text
  // would accept it.
  EXPECT_FALSE(call("get_diagnostics", {}, "secret-ke").has_value());
  EXPECT_FALSE(call("fs.readFile", {}, "").has_value());
  EXPECT_TRUE(call("get_diagnostics").has_value());
}

// Other case, a trailing space and a mere prefix must each miss, and the error has to repeat the
// name exactly as it was sent.
TEST_F(RouterTest, CommandNamesMatchExactly) {
  for (const char* name : {"GET_DIAGNOSTICS", "get_diagnostics ", "get_diag", "Get_Diagnostics"}) {
    const auto r = call(name);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(error_text(*r), "Command " + std::string(name) + " not found");
  }
}

// The body is compared as text, so the order of keys and the spacing count as much as the values.
// The second round passes arguments the command has no use for and must give the same bytes.
// Version and architecture are literals, so this text has to change when they do.
TEST_F(RouterTest, DiagnosticsKeysGoOutInByteOrderWhateverTheArguments) {
  const std::string expected =
      R"({"appLocalData":"/data/com.noggintrix.trivia","arch":"x86_64","platform":"linux","version":"1.0.4"})";
  for (const auto& args : {nlohmann::json::object(), nlohmann::json{{"extra", 1}, {"url", "x"}}}) {
    const auto r = call("get_diagnostics", args);
    ASSERT_TRUE(r && r->ok);
    EXPECT_EQ(r->body, expected);
  }
}

// The first stored list wins and the second is dropped, not appended. Reading takes the list away,
// so asking again gives an empty array. The dash and the empty string come through as they were
// stored.
TEST_F(RouterTest, OpenedUrlsAreAnsweredOnceThenEmpty) {
  opened.store({"/tmp/a.nxquiz", "-", ""});
  opened.store({"ignored"});
  EXPECT_EQ(call("get_opened_urls")->body, R"(["/tmp/a.nxquiz","-",""])");
  EXPECT_EQ(call("get_opened_urls")->body, "[]");
}

// One row of the table: an operation, the label of the calling window, whether its page is built
// in, and whether the call should be granted.
struct AclCase {
  std::string operation;
  std::string window;
  bool builtin;
  bool granted;
};

// Each row is checked twice, directly with is_granted and through a routed call, so the router has
// to obey the table. Every routed call ends in an error, and its text tells how far it came:
// fs.size from main stops at the permission check, while fs.readFile gets past it. The same
// fs.readFile from a page that is not built in is refused although its window label is unchanged.
TEST_F(RouterTest, PermissionTable) {
  const std::vector<AclCase> cases = {
      {"fs.readFile", "main", true, true},
      {"fs.readFile", "print-preview", true, true},
      {"window.show", "print-preview", true, true},
      {"window.setFocus", "main", true, true},
      {"window.create", "main", true, true},
      {"event.listen", "print-preview", true, true},
      {"window.hide", "main", true, false},
      {"window.close", "print-preview", true, false},
      {"window.center", "main", true, false},
      {"window.setTitle", "main", true, false},
      {"dialog.confirm", "main", true, false},
      {"webview.close", "main", true, false},
      {"fs.size", "main", true, false},
      {"fs.readFile", "main", false, false},
      {"dialog.message", "main", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation + " from " + c.window);
    EXPECT_EQ(is_granted(c.operation, {c.builtin, c.window}), c.granted);
    const auto r = call(c.operation, {}, "secret-key", {c.builtin, c.window});
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);  // no service is attached here, so granted ones are "not supported"
    EXPECT_EQ(error_text(*r), c.granted ? not_supported_text(c.operation) : "Command " + c.operation + " not allowed by ACL");
  }
}

// Pins the number of grants in each family, so adding or removing one has to be matched by a
// change to the expected counts. Each grant must also apply to every window label.
TEST(PermissionTableData, EveryFamilyHasItsGrants) {
  std::map<std::string, int> per_family;
  for (const auto& p : granted_operations()) {
    EXPECT_EQ(p.window_pattern, "*");
    // The family is the text before the first dot, so window.create counts towards the 32 of
    // window and not the 4 of webview. A name without a dot would form a family of its own.
    ++per_family[std::string(p.operation.substr(0, p.operation.find('.')))];
  }
  // window.create belongs to the web-view family although it shares the window prefix.
  const std::map<std::string, int> expected = {{"app", 8},   {"event", 4}, {"dialog", 3}, {"fs", 24},  {"image", 5},
                                               {"menu", 22}, {"path", 8},  {"resources", 1}, {"opener", 1},
                                               {"tray", 12}, {"webview", 4}, {"window", 32}};
  // Comparing whole maps also catches a family that is missing from the expected list.
  EXPECT_EQ(per_family, expected);
  EXPECT_EQ(file_scope_names().size(), 2u);
}

// The texts share a head naming the key and the command, and the tail tells a missing key from a
// value of the wrong type. Key names are case-sensitive, so packid counts as missing, whereas a
// null counts as present with the wrong type.
TEST(ArgumentReading, ErrorTexts) {
  struct Case {
    nlohmann::json args;
    std::string expected;
  };
  // The wrong-type tails are the JSON library's own exception texts, so a library that words them
  // differently would fail these rows. The inner {1, 2} becomes an array because its elements are
  // not key and value pairs.
  const std::vector<Case> cases = {
      {nlohmann::json::object(),
       "invalid args `packId` for command `download_owned_pack`: command download_owned_pack missing required key packId"},
      {{{"packid", "x"}},
       "invalid args `packId` for command `download_owned_pack`: command download_owned_pack missing required key packId"},
      {{{"packId", 7}},
       "invalid args `packId` for command `download_owned_pack`: [json.exception.type_error.302] type must be string, but is number"},
      {{{"packId", nullptr}},
       "invalid args `packId` for command `download_owned_pack`: [json.exception.type_error.302] type must be string, but is null"},
      {{{"packId", {1, 2}}},
       "invalid args `packId` for command `download_owned_pack`: [json.exception.type_error.302] type must be string, but is array"},
  };
  for (const auto& c : cases) {
    const auto r = read_string_arg(c.args, "packId", "download_owned_pack");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.expected);
  }
  // A key the reader does not ask for must not disturb the one it does.
  const auto ok = read_string_arg({{"packId", "abc"}, {"extra", 1}}, "packId", "download_owned_pack");
  ASSERT_TRUE(ok);
  EXPECT_EQ(*ok, "abc");
}

// Each refused row starts from a request that parses and spoils one thing, so its error can be
// tied to that thing. An empty body is accepted, whereas [1] is valid JSON but refused because
// arguments must be an object.
TEST(RequestParsing, Table) {
  struct Case {
    std::string method;
    std::map<std::string, std::string> headers;
    std::string body;
    std::string error;  // empty: parses
  };
  const std::map<std::string, std::string> good = {
      {"Nx-Callback", "ok1"}, {"Nx-Error", "err1"}, {"Nx-Call-Key", "k"}, {"Content-Type", "application/json"}};
  // Works on a copy of the good headers, as the next helper does, so one row cannot affect
  // another.
  auto without = [&](const std::string& name) {
    auto h = good;
    h.erase(name);
    return h;
  };
  auto with = [&](const std::string& name, const std::string& value) {
    auto h = good;
    h[name] = value;
    return h;
  };
  const std::vector<Case> cases = {
      {"POST", good, R"({"a":1})", ""},
      {"POST", good, "", ""},
      {"GET", good, "", "the page call must be a POST request, not GET"},
      {"POST", without("Nx-Callback"), "", "the page call has no callback identifier"},
      {"POST", without("Nx-Error"), "", "the page call has no callback identifier"},
      {"POST", without("Nx-Call-Key"), "", "the page call has no call key"},
      {"POST", with("Content-Type", "text/plain"), "", "the page call has an unknown content type: text/plain"},
      {"POST", good, "[1]", "the page call's arguments are not a JSON object"},
      {"POST", good, "{", "the page call's arguments are not valid JSON"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.method + " " + c.body);
    // The header reader answers nullopt for an absent header, which keeps absent apart from
    // present but empty.
    auto parsed = parse_page_request({c.method, "/fs.readFile", [&](std::string_view name) -> std::optional<std::string> {
                                        const auto it = c.headers.find(std::string(name));
                                        if (it == c.headers.end()) return std::nullopt;
                                        return it->second;
                                      }, c.body});
    if (c.error.empty()) {
      ASSERT_TRUE(parsed) << parsed.error();
      // The operation is the request path without its leading slash.
      EXPECT_EQ(parsed->operation, "fs.readFile");
    } else {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.error);
    }
  }
}

// The body is taken up by raw bytes, so the arguments travel percent-encoded in Nx-Args. Decoding
// has to work on bytes: %C3%A9%20x becomes C3 A9, a space and x, which is UTF-8 text again.
TEST(RequestParsing, BytesTravelAsTheBodyWithArgumentsInAHeader) {
  // The length is given because the first byte is zero, which would otherwise end the text at
  // once: three escaped bytes and four letters make 7.
  const std::string bytes("\x00\xff\x01rest", 7);
  auto parsed = parse_page_request({"POST", "/fs.writeFile", [](std::string_view name) -> std::optional<std::string> {
                                      if (name == "Content-Type") return "application/octet-stream";
                                      if (name == "Nx-Args") return "%7B%22path%22%3A%22%C3%A9%20x%22%7D";
                                      // Gives the remaining headers, the callbacks and the call
                                      // key among them, a filler value so that the checks for
                                      // their presence pass.
                                      return "v";
                                    }, bytes});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->body, bytes);
  EXPECT_EQ(parsed->args.at("path"), "\xC3\xA9 x");
}

// A picked file comes as a form of one part around its bytes, of the size the page names;
// anything else in the form is refused.
TEST(RequestParsing, FormBodyOfOnePartGivesItsBytes) {
  // This is the value as the header states it. In the body each delimiter puts two more dashes
  // before it, and the closing one two after it as well.
  const std::string boundary = "----Bound7x";
  // The encoded line break in the file name must stay part of the header line and not be taken for
  // its end.
  const std::string head = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"bytes\"; filename=\"a%0D%0A.png\"\r\n"
                           "Content-Type: image/png\r\n\r\n";
  const std::string tail = "\r\n--" + boundary + "--\r\n";
  const std::string bytes("\x00\r\n\r\n--Bound\xff", 15);
  // A second part without a delimiter of its own at the end; the tail that follows it in the row
  // closes the form.
  const std::string second = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"more\"\r\n\r\nx";
  struct Case {
    std::string content_type;
    std::string body;
    std::string expected;  // the bytes, or the error text when `refused`
    bool refused;
    std::string size = "";  // the size the page names; empty: the bytes' own
  };
  const std::string type = "multipart/form-data; boundary=" + boundary;
  const std::string kChanged = "the picked file cannot be read whole: it is no longer the size it was when it was picked";
  // Two kinds of refusal are kept apart: broken framing cannot be read, while a sound form whose
  // part differs from the named size means that the file changed. A size that is no number counts
  // as different too. The last row has no closing delimiter, yet it must give the size error: its
  // 70000 bytes exceed the 65536 allowed beyond a named size of 0, so the missing end comes from
  // the cut.
  const std::vector<Case> cases = {
      {type, head + bytes + tail, bytes, false},
      {type, head + tail, "", false},
      {"multipart/form-data; boundary=\"" + boundary + "\"", head + bytes + tail, bytes, false},
      {"multipart/form-data", head + bytes + tail, "the page call's form body has no boundary", true},
      {type, head + bytes, "the page call's form body cannot be read", true},
      {type, bytes + tail, "the page call's form body cannot be read", true},
      {type, "--" + boundary + "\r\nno end of headers" + tail, "the page call's form body cannot be read", true},
      {type, head + bytes + "\r\n" + second + tail, "the page call's form body cannot be read", true},
      {"multipart/form-data; boundary=other", head + bytes + tail, "the page call's form body cannot be read", true},
      {type, head + tail, kChanged, true, "15"},
      {type, head + bytes + tail, kChanged, true, "14"},
      {type, head + bytes + tail, kChanged, true, "none"},
      // Cut where the host stops reading: past the named size and any framing.
      {type, head + std::string(70000, 'z'), kChanged, true, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content_type + " / " + c.body);
    auto parsed = parse_page_request({"POST", "/fs.writeFile", [&](std::string_view name) -> std::optional<std::string> {
                                        if (name == "Content-Type") return c.content_type;
                                        if (name == "Nx-Args") return "%7B%22path%22%3A%22m%2Fa.png%22%7D";
                                        // In a refused row that names no size, this is the length
                                        // of the error text and not of the part. Those rows must
                                        // still report their boundary or framing error, so a size
                                        // that does not match may not hide it.
                                        if (name == "Nx-Part-Size") return c.size.empty() ? std::to_string(c.expected.size()) : c.size;
                                        return "v";
                                      }, c.body});
    if (c.refused) {
      ASSERT_FALSE(parsed);
      EXPECT_EQ(parsed.error(), c.expected);
      continue;
    }
    ASSERT_TRUE(parsed) << parsed.error();
    EXPECT_EQ(parsed->body, c.expected);
    EXPECT_EQ(parsed->args.at("path"), "m/a.png");
  }
  // The form is well framed but Nx-Args decodes to [1]. Nx-Part-Size reads v here, which is no
  // number, and still the error about the arguments is the one reported.
  auto bad_args = parse_page_request({"POST", "/fs.writeFile", [&](std::string_view name) -> std::optional<std::string> {
                                        if (name == "Content-Type") return type;
                                        if (name == "Nx-Args") return "%5B1%5D";
                                        return "v";
                                      }, head + bytes + tail});
  ASSERT_FALSE(bad_args);
  EXPECT_EQ(bad_args.error(), "the page call's arguments are not a JSON object");
}

// A form's body is read no further than the part the page names and its framing, so a picked
// file that never ends is cut; other bodies are read whole.
TEST(RequestParsing, BodyLimit) {
  // The largest value of the type stands for no limit at all.
  constexpr std::size_t kWhole = std::numeric_limits<std::size_t>::max();
  // The content type decides first, so a named size has no effect on a plain byte body. For a
  // form, a size that is absent, negative, followed by other characters or too large counts as 0
  // and leaves the 65536 bytes for framing. Adding those to 18446744073709551615 in 64 bits would
  // wrap round to 65535.
  const std::vector<std::tuple<std::string, std::optional<std::string>, std::size_t>> cases = {
      {"application/octet-stream", "10", kWhole},
      {"application/json", std::nullopt, kWhole},
      {"multipart/form-data; boundary=x", "10", 10 + 65536},
      {"multipart/form-data; boundary=x", "0", 65536},
      {"multipart/form-data; boundary=x", std::nullopt, 65536},
      {"multipart/form-data; boundary=x", "-1", 65536},
      {"multipart/form-data; boundary=x", "12x", 65536},
      {"multipart/form-data; boundary=x", "18446744073709551615", 65536},
  };
  for (const auto& [type, size, limit] : cases) {
    SCOPED_TRACE(type + " " + size.value_or("(none)"));
    EXPECT_EQ(body_limit([&](std::string_view name) -> std::optional<std::string> {
                if (name == "Content-Type") return type;
                if (name == "Nx-Part-Size") return size;
                return std::nullopt;
              }),
              limit);
  }
}

}  // namespace
}  // namespace nx

namespace nx {
namespace {

// Gives back its packId or the argument error, so one command can show both outcomes. The name
// passed for the error text has to match the one in the table below.
CommandResult echo_pack(const CommandEnv&, const nlohmann::json& args) {
  auto id = read_string_arg(args, "packId", "slow_echo");
  if (!id) return std::unexpected(id.error());
  return nlohmann::json(*id);
}

// Queues take the place of both executors, so the test decides when the worker and the main loop
// run and can look at the replies between the stages.
TEST(TaskCommands, RunOnTheWorkerAndAnswerThroughTheMainLoop) {
  OpenedUrls opened;
  const CommandEnv commands{opened, [](const char*) -> std::optional<std::string> { return std::nullopt; }};
  std::vector<std::function<void()>> worker_queue;
  std::vector<std::function<void()>> main_queue;
  const DispatchEnv env{commands, [&](std::function<void()> t) { worker_queue.push_back(std::move(t)); },
                        [&](std::function<void()> w) { main_queue.push_back(std::move(w)); }};
  // A table of its own lets the test use a command that runs as a task without relying on the
  // application's commands.
  const CommandSpec table[] = {{"slow_echo", RunsOn::Task, &echo_pack}};
  std::vector<Reply> replies;
  const auto call = [&](nlohmann::json args) {
    PageCall c{.operation = "slow_echo", .args = std::move(args), .body = {}, .callback_id = "1", .error_id = "2",
               .call_key = "k"};
    EXPECT_TRUE(dispatch_command(env, c, CallReply([&](Reply r) { replies.push_back(std::move(r)); }), table));
  };
  call({{"packId", "p1"}});
  call({{"packId", 5}});
  EXPECT_TRUE(replies.empty());  // dispatch returns at once; nothing is answered yet
  ASSERT_EQ(worker_queue.size(), 2u);
  worker_queue[1]();  // the second finishes first
  worker_queue[0]();
  EXPECT_TRUE(replies.empty());  // workers only post
  // Work runs in the order it was posted, so answers follow the order of finishing and not of
  // calling: replies[0] belongs to the call with 5, and replies[1] to the one with p1. The work
  // must not post more here, since growing the vector would invalidate the loop.
  for (auto& work : main_queue) work();
  ASSERT_EQ(replies.size(), 2u);
  EXPECT_FALSE(replies[0].ok);
  EXPECT_NE(replies[0].body.find("invalid args `packId` for command `slow_echo`"), std::string::npos);
  EXPECT_EQ(replies[1].body, "\"p1\"");
}

}  // namespace
}  // namespace nx
