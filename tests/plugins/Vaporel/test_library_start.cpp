/*
 * Checks PluginStart, which tests the host version and the resources, runs the registration
 * functions in order until one answers 0, and then prepares the noise object, the noise tables and
 * the shared random generator. Most tests pass in fake registrations, so order, refusal and copied
 * tables can be observed; two run the built set. The noise state is global, so SetUp first fills
 * it from seed 1, and a start that got as far as seeding is told apart by the values of seed 665.
 */
#include <cmath>
#include <vector>

#include "host_v7_noise.h"
#include "library_fixture.h"
#include "shader_NoiseTables.h"
#include "shader_Protocol.h"
#include "shader_Random.h"

namespace {

using halvex::v7::noise::NoiseObject;
using halvex::v7::ShaderCallbackTable;
using vaporel::ShaderRegistration;

// Stand-ins for the six shaders' registration functions, with the ids and names of the set, in the
// fixed order of the start. Each table's flags slot tells which one the host copied.
struct FakeShader {
    int32_t id;
    const char* name;
};
// The index in this array ties everything together: it is the registration order, the template
// argument N of the functions below and the value that the flags slot returns.
constexpr FakeShader kShaders[] = {{1000129, "GRUVA"}, {1001222, "ZORPA"}, {1001261, "FENDO"},
                                   {1001272, "TOVRA"}, {1001273, "SILPO"}, {1001274, "MERKA"}};

std::vector<int32_t> g_registrationCalls;

template <int N>
int32_t FakeFlags() {
    return N;
}

template <int N>
int32_t RegisterFakeShader() {
    // Recorded before the host is asked, so the list also holds a registration that is then
    // refused.
    g_registrationCalls.push_back(kShaders[N].id);
    ShaderCallbackTable table{};
    table.GetShaderFlags = &FakeFlags<N>;
    return vaporel::RegisterShader(kShaders[N].id, kShaders[N].name, table);
}

constexpr ShaderRegistration kFakeShaders[] = {&RegisterFakeShader<0>, &RegisterFakeShader<1>,
                                               &RegisterFakeShader<2>, &RegisterFakeShader<3>,
                                               &RegisterFakeShader<4>, &RegisterFakeShader<5>};

class LibraryStartTest : public testing_support::VaporelLibraryTest {
protected:
    void SetUp() override {
        VaporelLibraryTest::SetUp();
        // The list is a global and would otherwise still hold the calls of the test before.
        g_registrationCalls.clear();
        ASSERT_TRUE(hvx7::StorePluginPath(kLibraryPath));
        // Tables and generator as another seed leaves them, so the start's seeding shows.
        vaporel::FillNoiseCellTable(1);
        vaporel::FillNoiseImpulseTable(1);
        vaporel::SharedRandomGenerator().Seed(1);
    }

    std::vector<int32_t> RegisteredIds() {
        std::vector<int32_t> ids;
        for (const halvex::RegisteredPlugin* taken : Registered()) ids.push_back(taken->handle.id);
        return ids;
    }

    // Nothing of the noise state was prepared.
    void ExpectNoNoiseState() {
        EXPECT_EQ(vaporel::HostNoiseObject, nullptr);
        // SetUp filled the cells from seed 1, so a first cell equal to the first signed value of
        // that seed means the start did not refill them.
        vaporel::RandomGenerator seededOne;
        seededOne.Seed(1);
        EXPECT_EQ(vaporel::NoiseCellTable[0], static_cast<float>(seededOne.Signed()));
    }
};

TEST_F(LibraryStartTest, RegistersTheBuiltShadersAndPreparesTheNoiseObject) {
    EXPECT_EQ(vaporel::PluginStart(), 1);
    EXPECT_EQ(Registered().size(), vaporel::ShaderRegistrations().size());
    ASSERT_NE(vaporel::HostNoiseObject, nullptr);
    const auto* noise = static_cast<const NoiseObject*>(vaporel::HostNoiseObject);
    EXPECT_EQ(noise->octaves, 21);
    EXPECT_EQ(noise->lacunarity, 2.1f);
    // The second weight is 2.1 to the power -0.5, about 0.690.
    EXPECT_FLOAT_EQ(noise->weights[1], std::pow(2.1f, -0.5f));
    EXPECT_TRUE(edition().Messages().empty());
}

TEST_F(LibraryStartTest, RegistersInTheFixedOrderUnderItsIdsAndNames) {
    ASSERT_EQ(vaporel::PluginStart(kFakeShaders), 1);
    ASSERT_EQ(Registered().size(), 6u);
    for (int n = 0; n < 6; ++n) {
        const halvex::RegisteredPlugin& taken = *Registered()[n];
        EXPECT_EQ(taken.handle.kind, 3);
        EXPECT_EQ(taken.handle.id, kShaders[n].id);
        // The host sees the short name with a prefix, for example "Quillfen GRUVA".
        EXPECT_EQ(taken.name, std::string("Quillfen ") + kShaders[n].name);
        EXPECT_EQ(taken.shader.GetShaderFlags(), n);
        EXPECT_EQ(taken.recordSize, static_cast<int32_t>(sizeof(ShaderCallbackTable)));
    }
    EXPECT_NE(vaporel::HostNoiseObject, nullptr);
}

TEST_F(LibraryStartTest, RefusedRegistrationStopsTheRest) {
    // The third of six: three functions are called, two stay registered and the last three never
    // run.
    edition().refusedPluginIds = {1001261};  // FENDO
    EXPECT_EQ(vaporel::PluginStart(kFakeShaders), 0);
    EXPECT_EQ(RegisteredIds(), (std::vector<int32_t>{1000129, 1001222})) << "those before stay registered";
    EXPECT_EQ(g_registrationCalls, (std::vector<int32_t>{1000129, 1001222, 1001261}));
    ExpectNoNoiseState();
}

TEST_F(LibraryStartTest, WithoutResourcesNothingIsRegistered) {
    ASSERT_TRUE(hvx7::StorePluginPath("/nonexistent/Vaporel/Vaporel.so"));
    EXPECT_EQ(vaporel::PluginStart(kFakeShaders), 0);
    EXPECT_TRUE(g_registrationCalls.empty());
    EXPECT_TRUE(edition().Messages().empty()) << "silently";
    ExpectNoNoiseState();
}

TEST_F(LibraryStartTest, HostBefore7201GetsTheVersionMessage) {
    // 7200 and 7201 lie on either side of the start's own limit, which is separate from the 7300
    // that the initialise action asks for.
    CopyHostTablesWithVersion(7200);
    EXPECT_EQ(vaporel::PluginStart(kFakeShaders), 0);
    ASSERT_EQ(edition().Messages().size(), 1u);
    EXPECT_EQ(halvex::v7::ToUtf8(edition().Messages()[0].text), "Vaporel requires Halvex 7.201 or higher.");
    EXPECT_EQ(edition().Messages()[0].type, 48);
    EXPECT_TRUE(g_registrationCalls.empty());
    ExpectNoNoiseState();

    CopyHostTablesWithVersion(7201);
    EXPECT_EQ(vaporel::PluginStart(kFakeShaders), 1);
    // Still the one message from the refused start; the successful one adds none.
    EXPECT_EQ(edition().Messages().size(), 1u);
}

TEST_F(LibraryStartTest, SeedsTheNoiseTablesAndTheSharedGeneratorWith665) {
    ASSERT_EQ(vaporel::PluginStart(), 1);
    // Three separate generators, because each table is filled from a fresh 665 sequence and
    // neither continues the other's. The draws are sequential, so the order matters: an impulse
    // takes its uniform values first and its amplitude last.
    vaporel::RandomGenerator cells, impulses, shared;
    cells.Seed(665);
    impulses.Seed(665);
    shared.Seed(665);
    for (int k = 0; k < vaporel::kNoiseTableSize; ++k) {
        EXPECT_EQ(vaporel::NoiseCellTable[k], static_cast<float>(cells.Signed())) << k;
        const vaporel::NoiseImpulse& impulse = vaporel::NoiseImpulseTable[k];
        for (const float uniform : impulse.uniform) EXPECT_EQ(uniform, static_cast<float>(impulses.Uniform())) << k;
        EXPECT_EQ(impulse.amplitude, static_cast<float>(impulses.Signed())) << k;
    }
    // The shared generator must still be at the beginning of its sequence once the start is done.
    EXPECT_EQ(vaporel::SharedRandomGenerator().Uniform(), shared.Uniform());
}

// The host refuses the allocation that follows the registrations: the noise object's.
int32_t FailTheNextAllocation() {
    halvex::Host::Instance().FailNthAllocation(1);
    // Answering 1 lets the start go on to the allocation that will fail.
    return 1;
}

TEST_F(LibraryStartTest, NoMemoryForTheNoiseObjectFailsTheStart) {
    const ShaderRegistration registrations[] = {&FailTheNextAllocation};
    EXPECT_EQ(vaporel::PluginStart(registrations), 0);
    // The cells still hold seed 1 here, so the tables are not refilled when the object can't be
    // allocated.
    ExpectNoNoiseState();
    EXPECT_EQ(host().Faults(), 0u) << "the host was not handed a null object";
}

}  // namespace
