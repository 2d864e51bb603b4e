/*
 * Drives the router for page calls with plain text messages and made-up senders, so no window or
 * page is needed. A message passes a check of its length and first characters, then parsing, then
 * the permission checks, and only then reaches a command, which answers through a Reply at once or
 * later. The fixture holds a small registry and a router built on it, and its counter shows
 * whether the echo command ran at all. The last tests take Reply and the message parser on their
 * own.
 */
#include "runtime/ipc.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane::runtime {
namespace {

using ::testing::HasSubstr;

// Permits two windows but a single origin, port included, so a page on port 4101 of the same host
// counts as foreign.
PermissionSet test_permissions() {
  return PermissionSet{
      .windows = {"main", "call-control"},
      .origins = {*UrlPattern::parse("http://127.0.0.1:4100/*")},
  };
}

// Joins the text without escaping, so args must already be JSON and a test can pass a wrong shape
// such as [1]. The token comes first because the router compares the start of the text: echo with
// {} gives {"token":"secret","cmd":"echo","args":{}}.
std::string message(std::string_view command, std::string_view args,
                    std::string_view token = "secret") {
  return R"({"token":")" + std::string(token) + R"(","cmd":")" + std::string(command) +
         R"(","args":)" + std::string(args) + "}";
}

class IpcRouterTest : public ::testing::Test {
 protected:
  IpcRouterTest() {
    // Counts the run before it looks at the argument, so a count of 0 means that the router
    // stopped the call, not that the command refused its input.
    commands_.add("echo", immediate([this](const Invocation& call) -> CommandResult {
                    ++runs_;
                    auto text = call.args.string("text");
                    if (!text) return text.error();
                    return CommandValue{Json(*text)};
                  }),
                  {"main"});
    // Keeps the reply instead of answering, and a test later uses or drops it. Parking a new reply
    // destroys the one held before. No window list is given here, unlike for echo.
    commands_.add("later",
                  [this](const Invocation&, Reply reply) { parked_.emplace(std::move(reply)); });
  }

  // Dispatches and answers what the page would receive: the value, or "error: " + the text.
  std::optional<std::string> call(std::string_view text, std::string label = "main",
                                  std::string page = "http://127.0.0.1:4100/") {
    // The reply writes into this local variable, so call is meant for messages answered before
    // dispatch returns. A reply parked by later would outlive the variable, which is why the test
    // of late answers dispatches by itself. An empty result means that no answer came.
    std::optional<std::string> answer;
    router_.dispatch(
        Sender{std::move(label), std::move(page), 1}, text, Reply([&](CommandResult result) {
          // A value is returned as JSON text, so the string hi comes back with its quotes, and an
          // error cannot be mistaken for it.
          answer =
              result ? std::get<Json>(result.value()).dump() : "error: " + result.error().message;
        }));
    return answer;
  }

  // Declared before the router because members are built in this order and the router is given the
  // registry. The commands are added afterwards, in the constructor's body, so the router must see
  // later additions.
  CommandRegistry commands_;
  IpcRouter router_{test_permissions(), commands_, "secret"};
  int runs_ = 0;
  std::optional<Reply> parked_;
};

TEST_F(IpcRouterTest, RunsAPermittedCommandAndAnswersItsValue) {
  EXPECT_EQ(call(message("echo", R"({"text":"hi"})")), "\"hi\"");
  EXPECT_EQ(runs_, 1);
}

// The refusals show the order of the checks. Text that does not begin with the exact head gets the
// bridge refusal even if it is not JSON, while broken JSON behind a correct head is reported as
// such. A leading space or a token in second place is enough to fail the head check.
TEST_F(IpcRouterTest, RefusesEveryCallThatDidNotComeFromAPermittedSenderThroughTheBridge) {
  struct Case {
    std::string text;
    std::string label;
    std::string page;
    std::string error;
  };
  // The same valid message is reused with other senders, so in those cases the window or the page
  // alone causes the refusal. The call-control window is permitted as a window, but echo is
  // registered for main only.
  const std::string good = message("echo", R"({"text":"hi"})");
  const Case cases[] = {
      {message("echo", R"({"text":"hi"})", "guess"), "main", "http://127.0.0.1:4100/",
       "did not come through"},
      {R"({"cmd":"echo","args":{"text":"hi"}})", "main", "http://127.0.0.1:4100/",
       "did not come through"},
      {R"({"cmd":"echo","token":"secret","args":{"text":"hi"}})", "main", "http://127.0.0.1:4100/",
       "did not come through"},
      {R"( {"token":"secret","cmd":"echo","args":{"text":"hi"}})", "main", "http://127.0.0.1:4100/",
       "did not come through"},
      {good, "call-control", "http://127.0.0.1:4100/", "not allowed in window call-control"},
      {good, "main", "http://127.0.0.1:4101/", "not allowed from this page's origin"},
      {good, "main", "http://evil.test/", "not allowed from this page's origin"},
      {message("shutdown", "{}"), "main", "http://127.0.0.1:4100/", "shutdown is not permitted"},
      {message("", "{}"), "main", "http://127.0.0.1:4100/", "command  is not permitted"},
      {good, "other", "http://127.0.0.1:4100/", "not allowed in window other"},
      {message("later", "{}"), "other", "http://127.0.0.1:4100/", "not allowed in window other"},
      {"{not json", "main", "http://127.0.0.1:4100/", "did not come through"},
      {"[1,2]", "main", "http://127.0.0.1:4100/", "did not come through"},
      {R"({"token":"secret",not json)", "main", "http://127.0.0.1:4100/", "not valid JSON"},
      {R"({"token":"secret","cmd":"echo","args":{"text":"hi"}} [1])", "main",
       "http://127.0.0.1:4100/", "not valid JSON"},
      {R"({"token":"secret","cmd":"echo","token":"other"})", "main", "http://127.0.0.1:4100/",
       "malformed"},
      {R"({"token":"secret","token":"secret","cmd":"echo"})", "main", "http://127.0.0.1:4100/",
       "malformed"},
      {message("echo", "[1]"), "main", "http://127.0.0.1:4100/",
       "arguments of command echo: expected a JSON object"},
  };
  for (const Case& c : cases) {
    auto answer = call(c.text, c.label, c.page);
    // Checked before the answer is read, and it also covers the later command: had that one run,
    // it would have parked its reply and left no answer.
    ASSERT_TRUE(answer.has_value()) << c.text;
    EXPECT_THAT(*answer, HasSubstr(c.error)) << c.text;
  }
  EXPECT_EQ(runs_, 0);
}

TEST_F(IpcRouterTest, RefusesATokenlessOrOversizedCallWithoutParsingIt) {
  // Either would take the parser seconds; refused unread, they take nothing like it. A text
  // that is not even JSON shows that nothing was parsed: the refusal names the token.
  const std::string tokenless = R"({"token":"guess","cmd":"echo","args":{"text":")" +
                                std::string(std::size_t{27} << 20U, 'x') + "[";
  EXPECT_EQ(call(tokenless), "error: ipc call refused: it did not come through the host's bridge");
  // The text value alone is as long as the limit, so the whole message is over it. Its token is
  // right, which leaves the length as the only reason to refuse it.
  const std::string oversized =
      message("echo", R"({"text":")" + std::string(kMaxIpcMessageBytes, 'x') + "\"}");
  EXPECT_EQ(call(oversized), "error: ipc message is too large");
  EXPECT_EQ(runs_, 0);
}

// Takes the head and the length as separate arguments, so a message can be judged before its full
// text is at hand. The head {"token":"secret", is 18 characters long, and head_length tells the
// caller how many to supply.
TEST_F(IpcRouterTest, ScreensAMessageByItsLengthAndFirstCharactersAlone) {
  const std::string head = R"({"token":"secret",)";
  EXPECT_EQ(router_.head_length(), head.size());
  EXPECT_TRUE(router_.screen(head, 100).ok());
  auto guessed = router_.screen(R"({"token":"guess",)", 100);
  ASSERT_FALSE(guessed.ok());
  EXPECT_EQ(guessed.error().message, "ipc call refused: it did not come through the host's bridge");
  // One byte over the limit with a correct head, so nothing but the length can cause the refusal.
  auto oversized = router_.screen(head, kMaxIpcMessageBytes + 1);
  ASSERT_FALSE(oversized.ok());
  EXPECT_EQ(oversized.error().message, "ipc message is too large");
}

// Compares the full error text, because the page's author has just this to find the mistake. A
// null counts as a wrong type and not as missing, and a repeated argument is refused instead of
// one of its values being picked.
TEST_F(IpcRouterTest, NamesTheArgumentTheCommandAndTheFaultWhenAnArgumentIsWrong) {
  struct Case {
    std::string args;
    std::string error;
  };
  const Case cases[] = {
      {"{}", "error: invalid argument text of command echo: missing"},
      {R"({"text":3})",
       "error: invalid argument text of command echo: expected a string, found a number"},
      {R"({"text":null})",
       "error: invalid argument text of command echo: expected a string, found null"},
      {R"({"text":["a"]})",
       "error: invalid argument text of command echo: expected a string, found an array"},
      {R"({"text":"a","text":"b"})", "error: invalid argument text of command echo: given twice"},
  };
  for (const Case& c : cases) EXPECT_EQ(call(message("echo", c.args)), c.error) << c.args;
}

TEST_F(IpcRouterTest, LetsACommandAnswerLaterAndRejectsACallWhoseReplyIsDropped) {
  std::vector<std::string> answers;
  // Collects into a vector that outlives the parked reply, so an answer given after dispatch has
  // returned still has somewhere to go.
  const auto dispatch = [&] {
    router_.dispatch(Sender{"main", "http://127.0.0.1:4100/", 1}, message("later", "{}"),
                     Reply([&](CommandResult result) {
                       answers.push_back(result ? std::get<Json>(result.value()).dump()
                                                : result.error().message);
                     }));
  };
  dispatch();
  EXPECT_TRUE(answers.empty());
  ASSERT_TRUE(parked_.has_value());
  (*parked_)(CommandValue{Json("late")});
  EXPECT_EQ(answers, std::vector<std::string>{"\"late\""});

  // Parks a second reply in place of the first. The first was already answered, so destroying it
  // must not add an entry.
  dispatch();
  // Destroys the reply unanswered. The page would otherwise wait forever, so the reply itself then
  // delivers an error.
  parked_.reset();
  EXPECT_EQ(answers, (std::vector<std::string>{"\"late\"", "the command ended without an answer"}));
}

TEST(Reply, DeliversOnlyTheFirstAnswer) {
  int calls = 0;
  Reply reply([&](const CommandResult&) { ++calls; });
  reply(CommandValue{Json(1)});
  reply(CommandValue{Json(2)});
  EXPECT_TRUE(reply.answered());
  EXPECT_EQ(calls, 1);
}

// A repeated member does not fail the parse; it is recorded and refused when the argument holding
// it is asked for. So snapshot and list, where the repeat sits inside an array element, fail,
// while ok from the same message stays usable.
TEST(IpcMessage, MarksEachArgumentThatRepeatsAMemberAnywhereInside) {
  auto parsed = parse_ipc_message(
      R"({"token":"t","cmd":"c","args":{"snapshot":{"id":"a","id":"b"},"list":[{"x":1,"x":2}],"ok":{"y":{"z":1}}}})");
  ASSERT_TRUE(parsed.ok()) << parsed.error().message;
  const Args args("call_surface_update", parsed->args, parsed->duplicates);
  auto snapshot = args.find("snapshot");
  ASSERT_FALSE(snapshot.ok());
  EXPECT_EQ(snapshot.error().message,
            "invalid argument snapshot of command call_surface_update: member id is given twice");
  EXPECT_FALSE(args.find("list").ok());
  auto fine = args.find("ok");
  ASSERT_TRUE(fine.ok());
  EXPECT_EQ((*fine.value())["y"]["z"], 1);
}

// Both spellings must yield an empty object, so a command can look up its arguments without first
// asking whether there are any.
TEST(IpcMessage, ReadsAMissingOrNullArgumentObjectAsNoArguments) {
  for (const char* text :
       {R"({"token":"t","cmd":"c"})", R"({"token":"t","cmd":"c","args":null})"}) {
    auto parsed = parse_ipc_message(text);
    ASSERT_TRUE(parsed.ok()) << text;
    EXPECT_TRUE(parsed->args.is_object());
    EXPECT_TRUE(parsed->args.empty());
  }
}

}  // namespace
}  // namespace orvane::runtime
