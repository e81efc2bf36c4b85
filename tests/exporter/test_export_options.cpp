/*
 * Checks how export options travel to and from a settings container, and which values Clamp
 * replaces. WriteTo stores each option under a numeric id, and ReadFrom turns the stored form
 * back: qualities are thousandths in memory and fractions in the container, and light modes 1 to 3
 * are stored as 1002 to 1004. Reading falls back to a fixed value for an absent id but does not
 * check ranges; that is left to Clamp, which works on the fields and answers whether it changed
 * one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "exporter/export_options.h"
#include "hvx_basecontainer.h"
#include "support/host_fixture.h"

namespace {

using ExportOptionsTest = testing_support::HostTest;

TEST_F(ExportOptionsTest, EmptyContainerReadsTheAbsentValues) {
    const hvx::BaseContainer empty;
    ExportOptions options;
    options.ReadFrom(empty);
    EXPECT_EQ(options.quality23, 1000);
    EXPECT_EQ(options.quality1, 1000);
    EXPECT_EQ(options.quality12, 1000);
    EXPECT_EQ(options.textureSize, 256);
    EXPECT_EQ(options.lightMode, 3);
    EXPECT_EQ(options.lightIntensity, 1.0f);
    // What an absent id reads as is not always the default: reportBits comes out as 0 here, while
    // SetDefaults sets the dump bit. The texture switches differ in the same way.
    EXPECT_EQ(options.reportBits, 0);
    for (int32_t value : {options.alphaTexture, options.colourTexture, options.channel4Texture,
                          options.emissionTexture, options.specularTexture, options.channel12Texture,
                          options.transparencyTexture, options.animation, options.allDoubleSided,
                          options.emptyOthers})
        EXPECT_EQ(value, 0);
    EXPECT_EQ(options.frameRate, 30.0f);
    EXPECT_EQ(options.preview, 1);
    EXPECT_EQ(options.constantWords[0] + options.constantWords[1] + options.constantWords[2], 3);
    // The absent values all lie within their ranges, so a container without entries needs no
    // repair.
    EXPECT_FALSE(options.Clamp());
}

TEST_F(ExportOptionsTest, DefaultsWrittenAndReadBackKeepTheDumpBitAndTextureSwitches) {
    ExportOptions defaults;
    defaults.SetDefaults();
    hvx::BaseContainer container;
    defaults.WriteTo(container);

    ExportOptions read;
    read.ReadFrom(container);
    EXPECT_EQ(read.reportBits, kReportDump);
    EXPECT_EQ(read.lightMode, 3);
    // Mode 3 is stored as 1001 + 3.
    EXPECT_EQ(container.ReadLong(4, 0), 1004);
    // The fallback passed to ReadLong differs from the value expected, 0 where 1 is due and -1
    // where 0 or 1 is due, so an id that was never written fails instead of passing by its
    // fallback.
    for (int32_t id : {5, 6, 7, 18, 19, 21}) EXPECT_EQ(container.ReadLong(id, 0), 1) << id;
    EXPECT_EQ(container.ReadLong(9, -1), 0);
    EXPECT_EQ(container.ReadLong(2, -1), 1);
    EXPECT_EQ(container.ReadLong(3, -1), 0);
    EXPECT_EQ(read.preview, 1);
    EXPECT_EQ(read.frameRate, 30.0f);
}

TEST_F(ExportOptionsTest, WritesEveryIdInOrderWithItsType) {
    ExportOptions options;
    options.SetDefaults();
    hvx::BaseContainer container;
    options.WriteTo(container);
    // Ids in the order WriteTo adds them, compared with their zero-based position: id 4 is at 0,
    // id 16 at 1 and id 24 at 19. An id put in between moves all the later ones and has to be
    // entered here at the same place.
    const std::vector<int32_t> order = {4, 16, 23, 1, 12, 22, 2, 3, 5, 6, 7, 18, 9, 19, 21, 10, 11, 17, 20, 24};
    for (size_t position = 0; position < order.size(); ++position)
        EXPECT_EQ(container.IndexOfId(order[position]), static_cast<int32_t>(position)) << order[position];
}

TEST_F(ExportOptionsTest, RealsKeepTheirFractions) {
    ExportOptions options;
    options.SetDefaults();
    options.quality23 = 500;
    options.quality1 = 250;
    options.quality12 = 125;
    options.lightIntensity = 0.5f;
    options.frameRate = 25.5f;
    hvx::BaseContainer container;
    options.WriteTo(container);
    // Values such as 0.5, 0.125 and 25.5 have exact binary forms, so the comparison needs no
    // tolerance. The quality of 125 thousandths is stored as 0.125 and read back as 125.
    const std::vector<std::pair<int32_t, float>> reals = {{23, 0.5f}, {1, 0.25f}, {12, 0.125f}, {16, 0.5f}, {11, 25.5f}};
    for (const auto& [id, value] : reals) EXPECT_EQ(container.ReadReal(id, 0), value) << id;
    ExportOptions read;
    read.ReadFrom(container);
    EXPECT_EQ(read.quality23, 500);
    EXPECT_EQ(read.quality1, 250);
    EXPECT_EQ(read.quality12, 125);
}

TEST_F(ExportOptionsTest, QualitiesAreStoredInThousandthsAndCutTowardZero) {
    // 0.0005 is half a thousandth: 0.0005 * 1000 = 0.5, cut to 0, where rounding up would give 1.
    // A result of 0 is kept by ReadFrom although Clamp would replace it with 1000.
    const std::vector<std::pair<float, int32_t>> cases = {{0.5f, 500}, {0.0f, 0}, {0.0005f, 0}, {1.0f, 1000}};
    for (const auto& [stored, expected] : cases) {
        hvx::BaseContainer container;
        container.WriteReal(12, stored);
        ExportOptions options;
        options.ReadFrom(container);
        EXPECT_EQ(options.quality12, expected) << stored;
    }
}

TEST_F(ExportOptionsTest, StoredLightModesMapToModes) {
    // 1002 to 1004 are the stored forms of modes 1 to 3. The other two, 1005 and a bare 3, also
    // read as mode 3.
    const std::vector<std::pair<int32_t, int32_t>> cases = {{1002, 1}, {1003, 2}, {1004, 3}, {1005, 3}, {3, 3}};
    for (const auto& [stored, mode] : cases) {
        hvx::BaseContainer container;
        container.WriteLong(4, stored);
        ExportOptions options;
        options.ReadFrom(container);
        EXPECT_EQ(options.lightMode, mode) << stored;
        hvx::BaseContainer written;
        options.WriteTo(written);
        // Writing uses the one stored form of each mode, so an odd input is evened out by a round
        // trip: 1005 is read as 3 and written as 1004.
        EXPECT_EQ(written.ReadLong(4, 0), 1001 + mode);
    }
}

// An out-of-range value gets the default, not the nearest limit: a frame rate of 101 becomes 30,
// not 100. The limits themselves, such as 0.1 and 2.0 for the intensity, are accepted and leave
// the answer false.
TEST_F(ExportOptionsTest, ClampReplacesOnlyOutOfRangeValues) {
    // NaN compares false with both limits, so a test for "below the minimum or above the maximum"
    // would let it through. The constant is constexpr so that the lambdas can use it without a
    // capture; a capturing lambda would not convert to the plain function pointers of Case.
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        void (*set)(ExportOptions&);
        bool (*check)(const ExportOptions&);
        bool clamped;
    };
    const Case cases[] = {
        {"intensity 0.1", [](ExportOptions& o) { o.lightIntensity = 0.1f; }, [](const ExportOptions& o) { return o.lightIntensity == 0.1f; }, false},
        {"intensity 2.0", [](ExportOptions& o) { o.lightIntensity = 2.0f; }, [](const ExportOptions& o) { return o.lightIntensity == 2.0f; }, false},
        {"intensity 0.09", [](ExportOptions& o) { o.lightIntensity = 0.09f; }, [](const ExportOptions& o) { return o.lightIntensity == 1.0f; }, true},
        {"intensity 2.01", [](ExportOptions& o) { o.lightIntensity = 2.01f; }, [](const ExportOptions& o) { return o.lightIntensity == 1.0f; }, true},
        {"intensity NaN", [](ExportOptions& o) { o.lightIntensity = kNaN; }, [](const ExportOptions& o) { return o.lightIntensity == 1.0f; }, true},
        {"frame rate 1", [](ExportOptions& o) { o.frameRate = 1.0f; }, [](const ExportOptions& o) { return o.frameRate == 1.0f; }, false},
        {"frame rate 100", [](ExportOptions& o) { o.frameRate = 100.0f; }, [](const ExportOptions& o) { return o.frameRate == 100.0f; }, false},
        {"frame rate 0", [](ExportOptions& o) { o.frameRate = 0.0f; }, [](const ExportOptions& o) { return o.frameRate == 30.0f; }, true},
        {"frame rate 101", [](ExportOptions& o) { o.frameRate = 101.0f; }, [](const ExportOptions& o) { return o.frameRate == 30.0f; }, true},
        {"frame rate NaN", [](ExportOptions& o) { o.frameRate = kNaN; }, [](const ExportOptions& o) { return o.frameRate == 30.0f; }, true},
        {"quality 0", [](ExportOptions& o) { o.quality23 = 0; }, [](const ExportOptions& o) { return o.quality23 == 1000; }, true},
        {"quality 1001", [](ExportOptions& o) { o.quality12 = 1001; }, [](const ExportOptions& o) { return o.quality12 == 1000; }, true},
        {"quality 1", [](ExportOptions& o) { o.quality1 = 1; }, [](const ExportOptions& o) { return o.quality1 == 1; }, false},
        {"texture size 127", [](ExportOptions& o) { o.textureSize = 127; }, [](const ExportOptions& o) { return o.textureSize == 256; }, true},
        {"texture size 512", [](ExportOptions& o) { o.textureSize = 512; }, [](const ExportOptions& o) { return o.textureSize == 512; }, false},
        {"light mode 0", [](ExportOptions& o) { o.lightMode = 0; }, [](const ExportOptions& o) { return o.lightMode == 3; }, true},
        {"light mode 1", [](ExportOptions& o) { o.lightMode = 1; }, [](const ExportOptions& o) { return o.lightMode == 1; }, false},
    };
    for (const Case& c : cases) {
        ExportOptions options;
        // Starting from defaults, which are in range, leaves one field to judge, so the answer of
        // Clamp belongs to the value under test.
        options.SetDefaults();
        c.set(options);
        EXPECT_EQ(options.Clamp(), c.clamped) << c.what;
        EXPECT_TRUE(c.check(options)) << c.what;
    }
}

}  // namespace
