// The simulated host as a checker: each breach of the contract it can see is recorded,
// so that a scenario that records none is known to be clean.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using quibtest::TakeBreaches;

// A suite as a caller on the module's side gets it: through the basic suite.
template <typename Suite>
const Suite* Acquire(const char* name, int32_t version) {
  const void* suite = nullptr;
  // A failed lookup is recorded as a test failure but does not stop the test, so the caller gets
  // whatever the host left in suite.
  EXPECT_EQ(simhost::BasicSuite()->AcquireSuite(name, version, &suite), kHostNoErr) << name;
  return static_cast<const Suite*>(suite);
}

const HostMemorySuite* Memory() {
  return Acquire<HostMemorySuite>(kHostMemorySuiteName, kHostMemorySuiteVersion);
}
const HostBlocksSuite* Blocks() {
  return Acquire<HostBlocksSuite>(kHostBlocksSuiteName, kHostBlocksSuiteVersion);
}

// One misuse of the host: name becomes the generated test name, misuse performs the breach against
// a fresh host, and breach is the text that must be recorded exactly once.
struct CheckerCase {
  const char* name;
  std::function<void(simhost::SimHost&)> misuse;
  const char* breach;
};

const std::vector<CheckerCase>& CheckerCases() {
  // Static so the generated test names and each test body index the same built-once vector.
  static const std::vector<CheckerCase> cases = {
      {"HandleDisposedTwice",
       [](simhost::SimHost&) {
         HostMemHandle handle = nullptr;
         Memory()->NewHandle(8, &handle);
         Memory()->DisposeHandle(handle);
         // The second dispose must both fail and be recorded as a breach, so a host that only
         // returns an error is not enough.
         EXPECT_NE(Memory()->DisposeHandle(handle), kHostNoErr);
       },
       "handle disposed twice"},
      {"HandleOfSomeoneElse",
       [](simhost::SimHost&) {
         void* notAHandle = nullptr;
         // The address of a local pointer stands in as a handle the host never created.
         EXPECT_NE(Memory()->DisposeHandle(&notAHandle), kHostNoErr);
       },
       "handle not made by the host"},
      {"BlockFreedTwice",
       [](simhost::SimHost&) {
         void* block = nullptr;
         Blocks()->AllocateBlock(16, "twice", &block);
         Blocks()->FreeBlock(block);
         EXPECT_NE(Blocks()->FreeBlock(block), kHostNoErr);
       },
       "block freed twice"},
      {"BlockOfSomeoneElse",
       [](simhost::SimHost&) {
         int local = 0;
         EXPECT_NE(Blocks()->FreeBlock(&local), kHostNoErr);
       },
       "block not allocated by the host"},
      {"SuiteCalledAfterRelease",
       [](simhost::SimHost&) {
         const HostBlocksSuite* blocks = Blocks();
         // The suite pointer is kept across the release, so the allocation below goes through a
         // suite the caller no longer holds.
         simhost::BasicSuite()->ReleaseSuite(kHostBlocksSuiteName, kHostBlocksSuiteVersion);
         void* block = nullptr;
         blocks->AllocateBlock(4, "late", &block);
       },
       "suite not acquired"},
      {"ReleasedWithoutAcquiring",
       [](simhost::SimHost&) {
         // The User Suite was never acquired in this scenario, so the release has nothing to
         // match.
         simhost::BasicSuite()->ReleaseSuite(kHostUserSuiteName, kHostUserSuiteVersion);
       },
       "suite released but not held"},
      {"BlockLeftAtTheEnd",
       [](simhost::SimHost& host) {
         void* block = nullptr;
         Blocks()->AllocateBlock(32, "forgotten", &block);
         // With an empty kept list, the end-of-run check must report the forgotten block; it runs
         // inside the misuse so the breach exists before the test takes it.
         host.memory.CheckNothingLeft({}, "at the end");
       },
       "block never freed"},
      {"HandleLeftAtTheEnd",
       [](simhost::SimHost& host) {
         HostMemHandle handle = nullptr;
         Memory()->NewHandle(8, &handle);
         host.memory.CheckNothingLeft({}, "at the end");
       },
       "handle never disposed"},
  };
  return cases;
}

class HostCheckerTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HostCheckerTest, RecordsTheBreach) {
  const CheckerCase& c = CheckerCases()[GetParam()];
  simhost::SimHost host;
  c.misuse(host);
  // Exactly one breach with the expected text must be recorded; duplicates count as a failure too.
  EXPECT_EQ(TakeBreaches(host, c.breach).size(), 1u) << quibtest::DescribeBreaches(host);
  // Once the expected breach is taken, nothing else may remain, so a misuse that triggers a
  // second, different breach fails.
  EXPECT_EQ(quibtest::DescribeBreaches(host), "");
}

INSTANTIATE_TEST_SUITE_P(Misuses, HostCheckerTest,
                         ::testing::Range<size_t>(0, CheckerCases().size()), [](const auto& param) {
                           return std::string(CheckerCases()[param.param].name);
                         });

// Suites are found by name and version together.
TEST(HostChecker, OtherVersionsAndNamesAreNotFound) {
  const struct {
    const char* name;
    int32_t version;
    HostErr result;
  } cases[] = {
      {"AI Art Suite", 9, kHostNoErr},
      {"AI Art Suite", 8, kHostSuiteNotFoundErr},
      {"ADM Dialog Suite", 4, kHostSuiteNotFoundErr},
      {"AI Art suite", 9, kHostSuiteNotFoundErr},
  };
  simhost::SimHost host;
  for (const auto& c : cases) {
    // Seeded non-null so that a failed lookup must actively clear the out-pointer for the check
    // below to pass.
    const void* suite = &c;
    EXPECT_EQ(simhost::BasicSuite()->AcquireSuite(c.name, c.version, &suite), c.result)
        << c.name << " " << c.version;
    // The out-pointer is null exactly when the lookup failed; the cases show that the version and
    // the name's exact case both take part in the match.
    EXPECT_EQ(suite == nullptr, c.result != kHostNoErr) << c.name << " " << c.version;
  }
}

// The host keeps the filter's parameter record itself: it is never a leak.
TEST(HostChecker, KeptParameterRecordIsNotALeak) {
  simhost::SimHost host;
  host.SetParameterBytes(std::vector<uint8_t>(196, 0));
  // The parameter handle is passed as kept, so the end check must skip it and report nothing.
  host.memory.CheckNothingLeft({host.ParametersHandle()}, "at the end");
  EXPECT_EQ(quibtest::DescribeBreaches(host), "");
}

struct NumberCase {
  const char* text;
  bool parses;
  float value;
};

// The User Suite reads length-prefixed numbers as the error list's code entries hold
// them, whatever the C locale.
TEST(UserSuite, ParsesWholeNumbersOnly) {
  const NumberCase cases[] = {
      {"-108", true, -108}, {"271", true, 271}, {" 12.5 ", true, 12.5f}, {"+7", true, 7},
      {"", false, 0},       {"SEGM", false, 0}, {"12abc", false, 0},     {"-", false, 0},
  };
  simhost::SimHost host;
  host.suites.SetHostSide(true);
  const HostUserSuite* user = Acquire<HostUserSuite>(kHostUserSuiteName, kHostUserSuiteVersion);
  for (const NumberCase& c : cases) {
    // A length byte followed by the characters, so at most 255 characters fit; for "-108", text[0]
    // is 4 and bytes 1 to 4 hold the digits.
    unsigned char text[256];
    text[0] = static_cast<unsigned char>(std::strlen(c.text));
    std::memcpy(text + 1, c.text, text[0]);
    // Preset so a parse that wrongly reports success without writing would show as -1.
    HostReal value = -1;
    HostErr error = user->ParseReal(text, &value);
    EXPECT_EQ(error == kHostNoErr, c.parses) << "\"" << c.text << "\"";
    if (c.parses) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(UserSuite, FormatsWithTheDecimalsAsked) {
  const struct {
    float value;
    int16_t decimals;
    const char* text;
  } cases[] = {
      {-108, 0, "-108"}, {65535, 0, "65535"}, {-65536, 0, "-65536"},
      {2.5f, 2, "2.50"}, {-0.4f, 0, "0"},     {1.25f, 1, "1.2"},
  };
  simhost::SimHost host;
  host.suites.SetHostSide(true);
  const HostUserSuite* user = Acquire<HostUserSuite>(kHostUserSuiteName, kHostUserSuiteVersion);
  for (const auto& c : cases) {
    // Zeroed so that if nothing is written the length byte reads 0 and the comparison sees an
    // empty string.
    unsigned char text[256] = {};
    ASSERT_EQ(user->FormatReal(c.value, c.decimals, text), kHostNoErr);
    // Each expected text fixes the rounding: -0.4 with no decimals gives "0" without a sign, and
    // 1.25 with one decimal gives "1.2".
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text)
        << c.value << " with " << c.decimals;
  }
}

}  // namespace
