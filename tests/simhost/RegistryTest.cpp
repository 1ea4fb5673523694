// The suite registry's watch over every call: counts, the held check, faults on the n-th
// call, and the trace, which is kept only when asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "TestSupport.h"
#include "simhost/DocumentBuilder.h"
#include "simhost/SimHost.h"

namespace {

constexpr HostErr kFailure = HOST_FOUR_CHAR('F', 'A', 'I', 'L');

// A host without a module; the test calls a suite as a module would.
class RegistryTest : public ::testing::Test {
 protected:
  const HostMeshSuite* Mesh() {
    const void* table = nullptr;
    EXPECT_EQ(host.suites.Acquire(kHostMeshSuiteName, kHostMeshSuiteVersion, &table), kHostNoErr);
    return static_cast<const HostMeshSuite*>(table);
  }
  HostErr Size(const HostMeshSuite* mesh) {
    int32_t i = 0, j = 0;
    return mesh->GetSize(simhost::DocumentHost::ArtRef(0), &i, &j);
  }

  simhost::SimHost host;
};

TEST_F(RegistryTest, AFaultFailsItsCallOnlyAndTheTraceSaysSo) {
  simhost::MeshSpec(2, 2).Add(host.document.doc);
  const HostMeshSuite* mesh = Mesh();
  host.suites.SetTracing(true);
  host.suites.AddFault({kHostMeshSuiteName, "GetSize", 2, kFailure});
  EXPECT_EQ(Size(mesh), kHostNoErr);
  EXPECT_EQ(Size(mesh), kFailure);
  EXPECT_EQ(Size(mesh), kHostNoErr);
  host.suites.AddFault({kHostMeshSuiteName, "GetSize", 0, kHostBadParameterErr});
  EXPECT_EQ(Size(mesh), kHostBadParameterErr);
  host.suites.ClearFaults();
  EXPECT_EQ(Size(mesh), kHostNoErr);
  EXPECT_EQ(host.suites.Calls(kHostMeshSuiteName, "GetSize"), 5);
  const std::vector<simhost::TraceEntry> trace = host.suites.Trace();
  ASSERT_EQ(trace.size(), 5u);
  const HostErr injected[] = {0, kFailure, 0, kHostBadParameterErr, 0};
  for (size_t n = 0; n < trace.size(); ++n) {
    EXPECT_EQ(trace[n].suite, kHostMeshSuiteName);
    EXPECT_EQ(trace[n].operation, "GetSize");
    EXPECT_EQ(trace[n].injected, injected[n]) << "call " << n + 1;
  }
  host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion);
}

TEST_F(RegistryTest, ACallOfASuiteNoLongerHeldIsABreachEvenUntraced) {
  simhost::MeshSpec(1, 1).Add(host.document.doc);
  const HostMeshSuite* mesh = Mesh();
  EXPECT_TRUE(host.suites.IsHeld(kHostMeshSuiteName));
  EXPECT_EQ(host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion), kHostNoErr);
  EXPECT_FALSE(host.suites.IsHeld(kHostMeshSuiteName));
  EXPECT_EQ(Size(mesh), kHostNoErr);
  ASSERT_EQ(host.suites.Breaches().size(), 1u);
  EXPECT_EQ(host.suites.Breaches()[0].kind, "suite not acquired");
  EXPECT_EQ(host.suites.Breaches()[0].detail, "AI Mesh Suite/GetSize");
  EXPECT_TRUE(host.suites.Trace().empty());
  EXPECT_EQ(host.suites.Calls(kHostMeshSuiteName, "GetSize"), 1);
  EXPECT_EQ(host.suites.Calls(kHostMeshSuiteName, "NoSuchOperation"), 0);
  EXPECT_EQ(host.suites.Calls("No Such Suite", "GetSize"), 0);
}

TEST_F(RegistryTest, HeldSuitesAreListedByNameWithTheirCounts) {
  Mesh();
  Mesh();
  const void* table = nullptr;
  ASSERT_EQ(host.suites.Acquire(kHostArtSuiteName, kHostArtSuiteVersion, &table), kHostNoErr);
  using Held = std::vector<std::pair<std::string, int>>;
  EXPECT_EQ(host.suites.Held(), (Held{{"AI Art Suite", 1}, {"AI Mesh Suite", 2}}));
  host.suites.Withhold(kHostArtSuiteName);
  EXPECT_EQ(host.suites.Acquire(kHostArtSuiteName, kHostArtSuiteVersion, &table),
            kHostSuiteNotFoundErr);
  EXPECT_EQ(table, nullptr);
  EXPECT_EQ(host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion + 1),
            kHostSuiteNotFoundErr);
  host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion);
  host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion);
  host.suites.Release(kHostArtSuiteName, kHostArtSuiteVersion);
  EXPECT_TRUE(host.suites.Held().empty());
  EXPECT_EQ(host.suites.Release(kHostArtSuiteName, kHostArtSuiteVersion), kHostBadParameterErr);
  ASSERT_EQ(host.suites.Breaches().size(), 1u);
  EXPECT_EQ(host.suites.Breaches()[0].kind, "suite released but not held");
}

// The operations the module calls for every vertex check their usual call inline and go
// the full way otherwise: each way counts a call once, fails the n-th, traces it when
// asked and records a call of a suite no longer held.
TEST_F(RegistryTest, AVertexCallIsCountedAndCheckedOnceWhicheverWayItGoes) {
  simhost::MeshSpec(1, 1).Add(host.document.doc);
  const HostMeshSuite* mesh = Mesh();
  const void* table = nullptr;
  ASSERT_EQ(host.suites.Acquire(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion, &table),
            kHostNoErr);
  auto vertexSuite = static_cast<const HostMeshVertexSuite*>(table);
  HostMeshVertexRef v = nullptr;
  ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 1, 0, &v), kHostNoErr);
  HostRealPoint p{-1, -1};
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);  // usual
  EXPECT_EQ(p.h, host.document.doc.art[0].mesh.At(1, 0).anchor.h);
  host.suites.SetTracing(true);
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);  // traced
  host.suites.SetTracing(false);
  host.suites.AddFault({kHostMeshVertexSuiteName, "GetPoint", 4, kFailure});
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);  // a fault armed for a later call
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kFailure);
  host.suites.ClearFaults();
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);  // usual again
  EXPECT_EQ(vertexSuite->Release(v), kHostNoErr);
  host.suites.Release(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostBadParameterErr);  // not held, released
  EXPECT_EQ(host.suites.Calls(kHostMeshVertexSuiteName, "GetPoint"), 6);
  ASSERT_EQ(host.suites.Trace().size(), 1u);
  EXPECT_EQ(host.suites.Trace()[0].operation, "GetPoint");
  ASSERT_EQ(host.suites.Breaches().size(), 2u);
  EXPECT_EQ(host.suites.Breaches()[0].kind, "suite not acquired");
  EXPECT_EQ(host.suites.Breaches()[1].kind, "vertex reference used after release");
  host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion);
}

// The held check of a vertex call follows the suite's acquisitions as they are now:
// held while any is left, whether the call is its operation's first or not.
TEST_F(RegistryTest, AVertexCallIsCheckedAgainstTheAcquisitionsLeft) {
  simhost::MeshSpec(1, 1).Add(host.document.doc);
  const HostMeshSuite* mesh = Mesh();
  const void* table = nullptr;
  auto acquire = [&] {
    ASSERT_EQ(host.suites.Acquire(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion, &table),
              kHostNoErr);
  };
  auto release = [&] {
    ASSERT_EQ(host.suites.Release(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion),
              kHostNoErr);
  };
  acquire();
  acquire();
  auto vertexSuite = static_cast<const HostMeshVertexSuite*>(table);
  HostMeshVertexRef v = nullptr;
  ASSERT_EQ(mesh->GetVertex(simhost::DocumentHost::ArtRef(0), 0, 1, &v), kHostNoErr);
  HostRealPoint p{};
  HostColor color{};
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);
  release();
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);  // one acquisition left
  EXPECT_TRUE(host.suites.Breaches().empty());
  release();
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);
  EXPECT_EQ(vertexSuite->GetColor(v, &color), kHostNoErr);  // its first call
  ASSERT_EQ(host.suites.Breaches().size(), 2u);
  EXPECT_EQ(host.suites.Breaches()[0].detail, "AI Mesh Vertex Suite/GetPoint");
  EXPECT_EQ(host.suites.Breaches()[1].detail, "AI Mesh Vertex Suite/GetColor");
  acquire();
  EXPECT_EQ(vertexSuite->GetPoint(v, &p), kHostNoErr);
  EXPECT_EQ(vertexSuite->GetColor(v, &color), kHostNoErr);
  EXPECT_EQ(vertexSuite->Release(v), kHostNoErr);
  EXPECT_EQ(host.suites.Breaches().size(), 2u);
  EXPECT_EQ(host.suites.Calls(kHostMeshVertexSuiteName, "GetPoint"), 4);
  EXPECT_EQ(host.suites.Calls(kHostMeshVertexSuiteName, "GetColor"), 2);
  release();
  host.suites.Release(kHostMeshSuiteName, kHostMeshSuiteVersion);
}

// The vertex operations find their counts and flags through their call sites, which the
// live host's registry serves: a host made after another counts and checks the calls
// itself, also after its slots have moved, and with no host alive a call still stops.
TEST(RegistrySites, VertexCallsAreCountedAndCheckedByTheHostAliveNow) {
  const HostMeshVertexSuite* vertexSuite = nullptr;
  auto acquire = [&](simhost::SimHost& host) {
    const void* table = nullptr;
    ASSERT_EQ(host.suites.Acquire(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion, &table),
              kHostNoErr);
    vertexSuite = static_cast<const HostMeshVertexSuite*>(table);
  };
  HostRealPoint p{};
  {
    simhost::SimHost first;
    acquire(first);
    EXPECT_EQ(vertexSuite->GetPoint(nullptr, &p), kHostBadParameterErr);
    EXPECT_EQ(first.suites.Calls(kHostMeshVertexSuiteName, "GetPoint"), 1);
    first.suites.Release(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
  }
  {
    simhost::SimHost second;
    EXPECT_EQ(vertexSuite->GetPoint(nullptr, &p), kHostBadParameterErr);  // not held here
    ASSERT_EQ(second.suites.Breaches().size(), 2u);
    EXPECT_EQ(second.suites.Breaches()[0].kind, "suite not acquired");
    acquire(second);
    EXPECT_EQ(vertexSuite->GetPoint(nullptr, &p), kHostBadParameterErr);
    // New names make the registry's slots move; the sites follow them.
    for (int n = 0; n < 2000; ++n) {
      second.suites.AddFault({"Registry Sites Suite", "Operation " + std::to_string(n), 1, 0});
    }
    second.suites.ClearFaults();
    second.suites.Release(kHostMeshVertexSuiteName, kHostMeshVertexSuiteVersion);
    EXPECT_EQ(vertexSuite->GetPoint(nullptr, &p), kHostBadParameterErr);
    EXPECT_EQ(second.suites.Calls(kHostMeshVertexSuiteName, "GetPoint"), 3);
    ASSERT_EQ(second.suites.Breaches().size(), 5u);
    EXPECT_EQ(second.suites.Breaches()[3].kind, "suite not acquired");
  }
  EXPECT_DEATH(vertexSuite->GetPoint(nullptr, &p), "while no SimHost exists");
}

// A filter run without a trace: every call counted and checked, nothing kept.
TEST(RegistryRun, AHostKeepsNoTraceUnlessAsked) {
  simhost::SimHost host;
  ASSERT_EQ(host.LoadModule(quibtest::ModulePath()), "");
  ASSERT_EQ(host.Startup(), kHostNoErr);
  simhost::MeshSpec(4, 3).Add(host.document.doc);
  ASSERT_EQ(host.Send(kCallerFilter, kSelectorGo), kHostNoErr);
  EXPECT_TRUE(host.suites.TraceRecords().empty());
  EXPECT_EQ(host.suites.Calls(kHostMeshSuiteName, "GetVertex"), 5 * 4);
  host.suites.SetTracing(true);
  ASSERT_EQ(host.Send(kCallerFilter, kSelectorGo), kHostNoErr);
  int vertices = 0;
  for (const simhost::TraceEntry& entry : host.suites.Trace()) {
    vertices += entry.suite == kHostMeshSuiteName && entry.operation == "GetVertex";
  }
  EXPECT_EQ(vertices, 5 * 4);
  host.Shutdown();
  EXPECT_EQ(quibtest::DescribeBreaches(host), "");
}

}  // namespace

// Names are known again by where they were passed from, so a place that later holds
// another name (a module unloaded and another loaded, a reused buffer) must still get
// that name's own id.
TEST(RegistryNames, ANameIsKnownByItsTextWhereverItIsPassedFrom) {
  char place[32] = "Registry Test Suite A";
  char operation[16] = "DoThis";
  const simhost::SuiteId a = simhost::InternSuite(place);
  const simhost::OperationId aDoThis = simhost::InternOperation(place, operation);
  EXPECT_EQ(simhost::InternSuite(place), a);
  EXPECT_EQ(simhost::InternOperation(place, operation), aDoThis);

  std::snprintf(place, sizeof place, "Registry Test Suite B");
  const simhost::SuiteId b = simhost::InternSuite(place);
  EXPECT_NE(b, a);
  EXPECT_EQ(simhost::SuiteName(b), "Registry Test Suite B");
  const simhost::OperationId bDoThis = simhost::InternOperation(place, operation);
  EXPECT_NE(bDoThis, aDoThis);
  EXPECT_EQ(simhost::SuiteOf(bDoThis), b);

  std::snprintf(operation, sizeof operation, "DoThat");
  const simhost::OperationId bDoThat = simhost::InternOperation(place, operation);
  EXPECT_NE(bDoThat, bDoThis);
  EXPECT_EQ(simhost::OperationName(bDoThat), "DoThat");

  const std::string copy = "Registry Test Suite A";  // the same text from elsewhere
  EXPECT_EQ(simhost::InternSuite(copy.c_str()), a);
  EXPECT_EQ(simhost::InternOperation(copy.c_str(), "DoThis"), aDoThis);
}
