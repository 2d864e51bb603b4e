/*
 * Checks write_snapshot and read_snapshot against fixed JSON text and against each other. sample()
 * and kSample describe the same call, one as a struct and one as JSON, so a change to either needs
 * the same change in the other. The tests copy one of them, alter a single member and look at the
 * JSON, the struct or the fault message that comes back.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "relay/snapshot.h"

namespace orvane::relay {
namespace {

// The two booleans differ, and the number is spelled differently in remote_number and
// origin_route, so members swapped by mistake show up in a comparison.
CallSurfaceSnapshot sample() {
  return CallSurfaceSnapshot{
      .id = "call-7",
      .direction = "outgoing",
      .remote_number = "+1 312-555-0142",
      .status = "connected",
      .status_label = "Connected",
      .muted = true,
      .started_at = 1700000000000.0,
      .origin_route = "/dialer/+13125550142?x=1#y",
      .always_on_top = false,
  };
}

// startedAt is a whole number here but a double in the struct, so reading has to accept both
// number forms.
const Json kSample = Json::parse(
    R"({"id":"call-7","direction":"outgoing","remoteNumber":"+1 312-555-0142","status":"connected",)"
    R"("statusLabel":"Connected","muted":true,"startedAt":1700000000000,"originRoute":"/dialer/+13125550142?x=1#y",)"
    R"("alwaysOnTop":false})");

TEST(SnapshotWriting, WritesAllNineMembersInTheirFixedOrder) {
  const Json written = write_snapshot(sample());
  std::vector<std::string> names;
  for (const auto& member : written.items()) names.push_back(member.key());
  // Comparing lists makes the order part of the check: keys sorted by name would put alwaysOnTop
  // first and fail.
  EXPECT_EQ(names,
            (std::vector<std::string>{"id", "direction", "remoteNumber", "status", "statusLabel",
                                      "muted", "startedAt", "originRoute", "alwaysOnTop"}));
}

TEST(SnapshotWriting, WritesAMissingOrNonFiniteStartAsNull) {
  // JSON has no spelling for NaN or infinity, so these are written like a start that is not there.
  for (std::optional<double> started : {std::optional<double>{}, std::optional(std::nan("")),
                                        std::optional(std::numeric_limits<double>::infinity())}) {
    auto s = sample();
    s.started_at = started;
    // The member has to be present and null; leaving it out is not enough.
    EXPECT_TRUE(write_snapshot(s).at("startedAt").is_null());
  }
}

TEST(SnapshotWriting, WritesTheStartInItsShortestFormThatReadsBackTheSame) {
  struct Case {
    double value;
    const char* text;
  };
  // From here on neighbouring doubles are 2 apart, which is why the first case past the limit adds
  // 2 and not 1.
  constexpr double kLargestExact = 9007199254740992.0;  // 2^53
  // Negative zero is whole and in range, yet it keeps its fraction: as the integer 0 it would lose
  // its sign and fail the bit comparison below.
  const Case cases[] = {
      // Whole values within ±2^53: no fraction.
      {1700000000000.0, "1700000000000"},
      {0.0, "0"},
      {-1700000000000.0, "-1700000000000"},
      {1e15, "1000000000000000"},
      {kLargestExact, "9007199254740992"},
      {-kLargestExact, "-9007199254740992"},
      // Everything else: the shortest digits that read back the same.
      {0.1, "0.1"},
      {1700000000000.5, "1700000000000.5"},
      {1700000000123.25, "1700000000123.25"},
      {5e-324, "5e-324"},
      {kLargestExact + 2, "9.007199254740994e+15"},
      {1e300, "1e+300"},
      {-0.0, "-0.0"},
  };
  for (const Case& c : cases) {
    auto s = sample();
    s.started_at = c.value;
    const std::string dumped = write_snapshot(s).dump();
    // The comma ends the number, so an expected "0" cannot match the start of "0.1". It is there
    // because originRoute follows startedAt.
    EXPECT_NE(dumped.find(std::string("\"startedAt\":") + c.text + ","), std::string::npos)
        << dumped;
    auto back = read_snapshot(Json::parse(dumped));
    ASSERT_TRUE(back) << back.error().message;
    ASSERT_TRUE(back->started_at.has_value()) << dumped;
    // The same double to the bit, the sign of zero included.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(*back->started_at),
              std::bit_cast<std::uint64_t>(c.value))
        << c.text;
  }
}

TEST(SnapshotReading, ReadsEveryMemberAndRoundTripsThroughWriting) {
  auto read = read_snapshot(kSample);
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, sample());
  // The second pass reads what the writer made rather than the hand-written text, so a name the
  // two sides spell differently is caught.
  auto again = read_snapshot(write_snapshot(*read));
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, sample());
}

TEST(SnapshotReading, TakesAnAbsentOrNullStartAsNoneAndIgnoresUnknownMembers) {
  Json without = kSample;
  without.erase("startedAt");
  Json with_null = kSample;
  with_null["startedAt"] = nullptr;
  with_null["extra"] = Json::array({1, 2});
  for (const Json& value : {without, with_null}) {
    auto read = read_snapshot(value);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_FALSE(read->started_at.has_value());
    EXPECT_EQ(read->id, "call-7");
  }
}

TEST(SnapshotReading, RejectsAMissingOrMistypedMemberWithItsFault) {
  // An empty value removes the member, while Json(nullptr) keeps it and sets it to null. The two
  // give different faults: "missing member" for the first, "found null" for the second.
  struct Case {
    const char* member;
    std::optional<Json> value;  // none: removed
    std::string fault;
  };
  // Nothing is converted: the text "true" is no boolean, 0 is not false, and a start given as
  // digits in a string is refused. An absent startedAt has no row because it is allowed.
  const Case cases[] = {
      {"id", std::nullopt, "missing member id"},
      {"alwaysOnTop", std::nullopt, "missing member alwaysOnTop"},
      {"muted", Json("true"), "member muted: expected a boolean, found a string"},
      {"remoteNumber", Json(nullptr), "member remoteNumber: expected a string, found null"},
      {"status", Json(7), "member status: expected a string, found a number"},
      {"startedAt", Json("1700000000000"),
       "member startedAt: expected a number or null, found a string"},
      {"alwaysOnTop", Json(0), "member alwaysOnTop: expected a boolean, found a number"},
  };
  for (const Case& c : cases) {
    Json value = kSample;
    if (c.value) {
      value[c.member] = *c.value;
    } else {
      value.erase(c.member);
    }
    auto read = read_snapshot(value);
    ASSERT_FALSE(read) << value.dump();
    EXPECT_EQ(read.error().message, c.fault);
  }
  for (const Json& value : {Json(nullptr), Json::array(), Json("call"), Json(12)}) {
    auto read = read_snapshot(value);
    ASSERT_FALSE(read);
    // rfind with position 0 matches only at the start of the message, so this checks the prefix
    // and leaves the kind named after it open.
    EXPECT_EQ(read.error().message.rfind("expected a call surface snapshot, found ", 0), 0u)
        << read.error().message;
  }
}

}  // namespace
}  // namespace orvane::relay
