/*
 * Tests the general host services (messages, colours, the active document) and the shading helpers
 * (flags, records, illumination, the curve spline). The general tests set fields of the fixture's
 * edition and check what the wrappers return or what the edition recorded. The illumination and
 * spline tests pass plain values and compare results, the former from several threads as well.
 */
#include <cmath>
#include <thread>
#include <vector>

#include "_api_v7/hvx_document.h"
#include "_api_v7/hvx_general.h"
#include "_api_v7/hvx_shading.h"
#include "host_v7_document.h"
#include "support/host7_fixture.h"

namespace {

using namespace halvex::v7;
using hvx7::FilePath;
using hvx7::String;
using testing_support::Host7Test;

class GeneralTest : public Host7Test {};

TEST_F(GeneralTest, MessagesColoursAndTheActiveDocument) {
    EXPECT_EQ(hvx7::ShowMessage(String("ERROR: 9127"), 0), 1);
    ASSERT_EQ(edition().Messages().size(), 1u);
    EXPECT_EQ(ToUtf8(edition().Messages()[0].text), "ERROR: 9127");
    String moved("x");
    String taken(std::move(moved));
    // A string without handle is answered with 0 and shows no message.
    EXPECT_EQ(hvx7::ShowMessage(moved, 48), 0);

    edition().platformKind = 2;
    EXPECT_EQ(hvx7::PlatformKind(), 2);
    int32_t red = 0, green = 0, blue = 0;
    hvx7::GuiBackgroundColor(&red, &green, &blue);
    EXPECT_EQ(green, edition().background[1]);

    // The colour is both input and output. With no chosen colour waiting in the edition the call
    // counts as cancelled and must leave the caller's value alone.
    hvx7::Vector colour{0.1f, 0.2f, 0.3f};
    EXPECT_EQ(hvx7::GeneralCall84(colour), 0) << "cancelled";
    EXPECT_EQ(colour.x, 0.1f);
    edition().chosenColours = {{1, 0, 0}};
    EXPECT_EQ(hvx7::GeneralCall84(colour), 1);
    EXPECT_EQ(colour.x, 1.0f);

    hvx7::GeneralCall160();
    EXPECT_EQ(edition().sceneReleasedCalls, 1);
    EXPECT_EQ(hvx7::ActiveDocument(), nullptr);
    ElementObject* active = MakeElement(ElementKind::kDocument, 0, "active");
    edition().activeDocument = active;
    EXPECT_EQ(hvx7::ActiveDocument(), active);
    // Freeing the active document must also clear the edition's pointer to it, or the next call
    // would hand out a dead document.
    hvx7::FreeElement(&active);
    EXPECT_EQ(hvx7::ActiveDocument(), nullptr);

    EXPECT_EQ(hvx7::OpenFileExternally(FilePath(String("/doc/index.html"))), 1);
    EXPECT_EQ(edition().OpenedExternally().back(), "/doc/index.html");
}

TEST_F(GeneralTest, LightModelFlagsOnlySetOutputs) {
    // Bit 0 of an entry sets the first output and bit 1 the second: 3 sets both, 2 the second
    // alone, 0 neither. An index outside the list, here 3 or -1, answers -1 and sets nothing.
    const uint8_t bytes[] = {3, 2, 0};
    const HostFlagList list{bytes, 3};
    struct Case {
        int32_t index;
        int32_t answer, first, second;
    };
    for (const Case& c : {Case{0, 3, 1, 1}, Case{1, 2, 0, 1}, Case{2, 0, 0, 0}, Case{3, -1, 0, 0}, Case{-1, -1, 0, 0}}) {
        int32_t first = 0, second = 0;
        EXPECT_EQ(hvx7::LightModelFlags(list, c.index, &first, &second), c.answer) << c.index;
        EXPECT_EQ(first, c.first) << c.index;
        EXPECT_EQ(second, c.second) << c.index;
    }
    // Both outputs start at 1 and the entry is 0, so the sum stays 2. A caller has to zero its
    // variables before the call to learn anything from them.
    int32_t first = 1, second = 1;
    hvx7::LightModelFlags(list, 2, &first, &second);
    EXPECT_EQ(first + second, 2) << "never cleared";
}

TEST_F(GeneralTest, ShadingRecordAndMappingRecords) {
    // Every field starts with a value other than its default, so a field that the call skipped
    // would show.
    ShadingRecord record{&record, 5, 9};
    hvx7::ShadingRecordInit(record);
    EXPECT_EQ(record.pointer, nullptr);
    EXPECT_EQ(record.value, 0);
    EXPECT_EQ(record.index, -1);

    // A null argument still yields a space, whose matrix has 1 as the first component of its x
    // axis.
    HostTextureSpace* space = hvx7::ShadingSlot196(nullptr);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->worldToObject.xAxis.x, 1.0f);
    space->tilesU = 4;
    hvx7::ShadingSlot204(space);
    hvx7::ShadingRelease200(&space);
    EXPECT_EQ(space, nullptr);
    // The pointer is already null here, and releasing it again must do nothing.
    hvx7::ShadingRelease200(&space);
}

// The illumination is a function of its arguments: render threads get what a single thread gets.
TEST_F(GeneralTest, IlluminationIsDeterministicAcrossThreads) {
    HostLight light{7, 0, 0, 0, 0, {nullptr, 0}};
    const auto illuminate = [&light](int k) {
        // k sets the inputs: its remainder by 7 tilts the light in z from 0 to 0.6, and an odd k
        // passes -1 as the view side. The outputs start at -1 so that one left unwritten does not
        // pass for darkness.
        const float direction[3] = {0.0f, -1.0f, static_cast<float>(k % 7) * 0.1f};
        const float point[3] = {0, 0, 0}, normal[3] = {0, 1, 0};
        float first = -1, second = -1;
        const float answer = hvx7::ShadingIlluminate(&light, 5.0f, direction, k % 2 ? -1.0f : 1.0f, point, normal,
                                                     &first, &second);
        EXPECT_EQ(answer, first);
        return std::pair{first, second};
    };
    // With k = 0 the light falls straight down, (0, -1, 0), on a normal pointing straight up,
    // which gives the full value 1 for both parts.
    const auto [lit, highlight] = illuminate(0);
    EXPECT_EQ(lit, 1.0f);
    EXPECT_EQ(highlight, 1.0f);
    EXPECT_EQ(illuminate(1).first, 0.0f) << "seen from behind, the normal turns away from the light";

    // The expected pairs are complete before the first thread starts and are only read afterwards,
    // so they need no lock. The comparison is exact, without tolerance.
    std::vector<std::pair<float, float>> expected;
    for (int k = 0; k < 1000; ++k) expected.push_back(illuminate(k));
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            for (int k = 0; k < 1000; ++k) {
                if (illuminate(k) != expected[k]) ++mismatches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches, 0);
}

// The size-curve spline passes through its values, runs smoothly between them and holds its ends.
TEST_F(GeneralTest, CurveSplineThroughEvenlySpacedValues) {
    const auto spline = hvx7::HostSlot<shading::CurveSpline>();
    const float values[5] = {0.0f, 1.0f, 4.0f, 9.0f, 16.0f};  // k squared at position k / 4
    // Position 0.375 lies halfway between k = 1 and k = 2, so the curve must give 1.5 squared =
    // 2.25, where straight lines would give 2.5. Positions below 0 or above 1 take the end values,
    // and a NaN takes the first.
    const struct {
        float position, expected;
    } cases[] = {{0.0f, 0.0f}, {0.25f, 1.0f}, {0.75f, 9.0f}, {1.0f, 16.0f}, {0.375f, 2.25f},
                 {-3.0f, 0.0f}, {7.0f, 16.0f}, {std::nanf(""), 0.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(spline(c.position, values, 5), c.expected) << c.position;
    // A single value leaves no interval to interpolate in, so any position gives values[0].
    EXPECT_EQ(spline(0.6f, values, 1), 0.0f) << "a single value everywhere";
}

}  // namespace
