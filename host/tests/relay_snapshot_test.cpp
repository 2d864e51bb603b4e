#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "relay/snapshot.hpp"

namespace orvane::relay {
namespace {

CallSurfaceSnapshot sample() {
  CallSurfaceSnapshot s;
  s.id = "call-7";
  s.direction = "outgoing";
  s.remote_number = "+1 312-555-0142";
  s.status = "connected";
  s.status_label = "Connected";
  s.muted = true;
  s.started_at = 1700000000000.0;
  s.origin_route = "/dialer/+13125550142?x=1#y";
  s.always_on_top = false;
  return s;
}

const char* kFullText =
    R"({"id":"call-7","direction":"outgoing","remoteNumber":"+1 312-555-0142","status":"connected",)"
    R"("statusLabel":"Connected","muted":true,"startedAt":1700000000000,"originRoute":"/dialer/+13125550142?x=1#y",)"
    R"("alwaysOnTop":false})";

TEST(SnapshotWriting, writes_all_nine_members_in_their_fixed_order) {
  const Json written = write_snapshot(sample());
  std::vector<std::string> names;
  for (const auto& member : written.items()) names.push_back(member.key());
  EXPECT_EQ(names,
            (std::vector<std::string>{"id", "direction", "remoteNumber", "status", "statusLabel",
                                      "muted", "startedAt", "originRoute", "alwaysOnTop"}));
}

TEST(SnapshotWriting, writes_a_missing_or_non_finite_start_as_null) {
  for (std::optional<double> started : {std::optional<double>{}, std::optional(std::nan("")),
                                        std::optional(std::numeric_limits<double>::infinity())}) {
    auto s = sample();
    s.started_at = started;
    EXPECT_TRUE(write_snapshot(s).at("startedAt").is_null());
  }
}

TEST(SnapshotWriting, writes_the_start_in_its_shortest_form_that_reads_back_the_same) {
  struct Case {
    double value;
    const char* text;
  };
  for (const Case& c : {Case{0.1, "0.1"}, Case{1700000000000.5, "1700000000000.5"},
                        Case{1700000000123.25, "1700000000123.25"}, Case{5e-324, "5e-324"}}) {
    auto s = sample();
    s.started_at = c.value;
    const std::string dumped = write_snapshot(s).dump();
    EXPECT_NE(dumped.find(std::string("\"startedAt\":") + c.text + ","), std::string::npos)
        << dumped;
    auto back = read_snapshot(dumped);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value().started_at, c.value);
  }
}

TEST(SnapshotReading, reads_every_member_and_round_trips_through_writing) {
  auto read = read_snapshot(kFullText);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), sample());
  auto again = read_snapshot(write_snapshot(read.value()).dump());
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(again.value(), sample());
}

TEST(SnapshotReading, takes_an_absent_or_null_start_as_none) {
  for (
      const char* text : {
          R"({"id":"a","direction":"incoming","remoteNumber":"","status":"incoming","statusLabel":"Incoming",)"
          R"("muted":false,"originRoute":"/","alwaysOnTop":true})",
          R"({"id":"a","direction":"incoming","remoteNumber":"","status":"incoming","statusLabel":"Incoming",)"
          R"("muted":false,"startedAt":null,"originRoute":"/","alwaysOnTop":true})",
      }) {
    auto read = read_snapshot(text);
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_FALSE(read.value().started_at.has_value());
    EXPECT_TRUE(write_snapshot(read.value()).at("startedAt").is_null());
  }
}

TEST(SnapshotReading, ignores_members_it_does_not_know_even_when_repeated) {
  auto read = read_snapshot(
      R"({"extra":1,"extra":{"x":1,"x":2},"id":"call-7","direction":"outgoing","remoteNumber":"+1 312-555-0142",)"
      R"("status":"connected","statusLabel":"Connected","muted":true,"startedAt":1700000000000,)"
      R"("originRoute":"/dialer/+13125550142?x=1#y","alwaysOnTop":false,"nested":[{"id":1,"id":2}]})");
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), sample());
}

TEST(SnapshotReading, rejects_a_missing_repeated_or_mistyped_member_with_its_fault) {
  struct Case {
    std::string from;
    std::string to;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {R"("id":"call-7",)", "", "missing member `id`"},
      {R"("alwaysOnTop":false)", R"("x":0)", "missing member `alwaysOnTop`"},
      {R"("id":"call-7",)", R"("id":"call-7","id":"call-7",)", "member `id` given twice"},
      {R"("startedAt":1700000000000,)", R"("startedAt":null,"startedAt":null,)",
       "member `startedAt` given twice"},
      {R"("muted":true)", R"("muted":"true")", "member `muted` must be a boolean"},
      {R"("remoteNumber":"+1 312-555-0142")", R"("remoteNumber":null)",
       "member `remoteNumber` must be a string"},
      {R"("status":"connected")", R"("status":7)", "member `status` must be a string"},
      {R"("startedAt":1700000000000)", R"("startedAt":"1700000000000")",
       "member `startedAt` must be a number or null"},
      {R"("alwaysOnTop":false)", R"("alwaysOnTop":0)", "member `alwaysOnTop` must be a boolean"},
  };
  for (const Case& c : cases) {
    std::string text = kFullText;
    const auto at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    auto read = read_snapshot(text);
    ASSERT_FALSE(read.ok()) << text;
    EXPECT_EQ(read.error(), c.fault) << text;
  }
}

TEST(SnapshotReading, rejects_values_that_are_not_an_object_and_text_that_is_not_json) {
  for (const char* text : {"null", "[]", "\"call\"", "12"}) {
    auto read = read_snapshot(text);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "expected a call surface snapshot object");
  }
  auto broken = read_snapshot(R"({"id":)");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.error().rfind("malformed JSON", 0), 0u) << broken.error();
}

TEST(RepeatNoting, names_each_repeated_member_by_its_path_from_the_top) {
  auto parsed =
      parse_json_noting_repeats(R"({"a":{"b":1,"b":2,"c":3},"l":[{"d":1,"d":1}],"a2":{"b":1}})");
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed.value().repeated,
            (std::vector<std::vector<std::string>>{{"a", "b"}, {"l", "[]", "d"}}));
}

}  // namespace
}  // namespace orvane::relay
