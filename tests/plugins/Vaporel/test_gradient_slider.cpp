/*
 * Drives the gradient slider as a user and its dialog do, and checks where an action shows: in the
 * gradient, in the reports to the dialog and on the painted canvas. The fixture owns the gradient
 * and attaches its fields to the slider, which edits them in place, so a case can also set them
 * directly between actions. Input goes through SendInput, with the mouse states of a drag queued
 * beforehand. SetUp first attaches the slider, binds it to the dialog and opens the window. The
 * selection is one number: below 50 a knot, from 50 on the midpoint of knot (number - 50).
 */
#include <algorithm>
#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "_api_v7/hvx_dialog.h"
#include "halvex/v7/messages.h"
#include "host_v7_dialog.h"
#include "image.h"
#include "support/host7_fixture.h"
#include "vgradient_Slider.h"

namespace {

using namespace halvex::v7;
using vaporel::Gradient;
using vaporel::GradientKnot;
using vaporel::GradientSlider;

constexpr int32_t kGadget = 49011;
constexpr float kRed[3] = {1.0f, 0.0f, 0.0f}, kGreen[3] = {0.0f, 1.0f, 0.0f}, kBlue[3] = {0.0f, 0.0f, 1.0f};

// What the slider told its dialog: the gadget, "medr" (-1 when absent) and "meva".
struct Report {
    int32_t gadget, dragging, value;
    bool operator==(const Report&) const = default;
};

class ReportingDialog : public hvx7::GuiDialog {
public:
    bool OnCommand(int32_t gadgetId, const hvx7::BaseContainer& message) override {
        reports.push_back(
            {gadgetId, message.ReadLong(field::kCommandDragging, -1), message.ReadLong(field::kCommandValue, -1)});
        return true;
    }
    std::vector<Report> reports;
};

struct KnotSpec {
    const float* colour;
    float position, midpoint;
};

class GradientSliderTest : public testing_support::Host7Test {
protected:
    void SetUp() override {
        Host7Test::SetUp();
        Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 1);
        dialog_ = std::make_unique<ReportingDialog>();
        slider_ = std::make_unique<GradientSlider>();
        // The slider works on g_ through these pointers, so g_ must outlive it and must be changed
        // in place.
        slider_->Attach(g_.knots, g_.drawOrder, &g_.mode, &g_.knotCount, &g_.activeKnot);
        ASSERT_TRUE(dialog_->BindUserArea(*slider_, kGadget));
        dialog_->OpenWindow(1, 0, -1, -1);
        dialog_->reports.clear();
    }
    void TearDown() override {
        // The slider goes before the dialog it is bound to, and both before the host. Without
        // these resets they would live until the fixture is destroyed, after the host's TearDown.
        slider_.reset();
        dialog_.reset();
        Host7Test::TearDown();
    }

    // Knots in draw order 0, 1, ...; the selected one is also drawn last.
    void Set(std::initializer_list<KnotSpec> knots, int32_t active, int32_t mode = vaporel::GradientLinear) {
        // Assigns into the same object, which keeps the addresses given to Attach valid.
        g_ = {};
        int32_t i = 0;
        for (const KnotSpec& k : knots) {
            g_.knots[i] = {{k.colour[0], k.colour[1], k.colour[2]}, k.position, k.midpoint};
            g_.drawOrder[i] = i;
            ++i;
        }
        g_.knotCount = i;
        g_.mode = mode;
        g_.activeKnot = active;
        // With three knots and active 1, the order 0, 1, 2 becomes 0, 2, 1. A midpoint number such
        // as 50, or -1, leaves the order alone.
        if (active >= 0 && active < i) std::rotate(g_.drawOrder + active, g_.drawOrder + active + 1, g_.drawOrder + i);
    }
    // A left press at (x, y) that reads the queued mouse states (x, y, button down, qualifier) after.
    void Press(int32_t x, int32_t y, std::vector<MouseState> states = {}, int32_t doubleClick = 0) {
        for (const MouseState& state : states) edition().mouseStates.push_back(state);
        SendInput(*slider_->Handle(), {{field::kInputDevice, input::kMouse},
                                       {field::kInputChannel, 1},
                                       {field::kInputX, x},
                                       {field::kInputY, y},
                                       {field::kInputDoubleClick, doubleClick}});
    }
    // A press on a knot reads the mouse's qualifier first: the button is down there.
    void PressOnKnot(int32_t x, int32_t y, std::vector<MouseState> states = {}, int32_t qualifier = 0) {
        states.insert(states.begin(), MouseState{x, y, 1, qualifier});
        Press(x, y, std::move(states));
    }
    void Wheel(int32_t value) {
        SendInput(*slider_->Handle(),
                  {{field::kInputDevice, input::kMouse}, {field::kInputChannel, 100}, {field::kInputValue, value}});
    }
    void ExpectPositions(std::vector<float> positions, const char* what = "") const {
        // A wrong count leaves this helper at once, which keeps the loop from reading past
        // positions; the calling case goes on.
        ASSERT_EQ(g_.knotCount, static_cast<int32_t>(positions.size())) << what;
        for (int32_t i = 0; i < g_.knotCount; ++i)
            EXPECT_FLOAT_EQ(g_.knots[i].position, positions[i]) << what << " " << i;
    }
    std::vector<int32_t> DrawOrder() const { return {g_.drawOrder, g_.drawOrder + g_.knotCount}; }
    const halvex::Image& Canvas() const { return slider_->Handle()->canvas; }
    std::array<int, 3> PixelAt(int32_t x, int32_t y) const {
        const uint8_t* p = Canvas().Pixel(x, y);
        return {p[0], p[1], p[2]};
    }
    // Compares the painted slider with a picture in tests/data/slider.
    void ExpectPicture(const std::string& name) {
        PaintUserArea(*slider_->Handle());
        const std::string path = std::string(HALVEX_SOURCE_DIR) + "/tests/data/slider/" + name + ".png";
        halvex::Image golden;
        // The comparison is exact, with no tolerance for a pixel. A failed load ends the condition
        // before the sizes are compared. The painted canvas is then saved, to be viewed beside the
        // picture.
        if (halvex::LoadImageFile(path, golden) != halvex::ImageFileStatus::kLoaded || golden.width != Canvas().width ||
            golden.height != Canvas().height || golden.rgb != Canvas().rgb) {
            const auto painted = std::filesystem::temp_directory_path() / ("slider_" + name + ".png");
            halvex::SaveImageFile(Canvas(), painted);
            ADD_FAILURE() << name << " differs from its picture; painted: " << painted;
        }
    }

    Gradient g_{};
    std::unique_ptr<ReportingDialog> dialog_;
    std::unique_ptr<GradientSlider> slider_;
};

// Column of a position, as the slider places knots.
int32_t Column(float position) { return static_cast<int32_t>(position * 461.0 + 4.0); }

// ---- Drawing ----

// The symbols as the slider's design draws them; '.' pixels are left as they were.
constexpr const char* kKnot[] = {"....K....", "...KWK...", "..KWWGK..", ".KWWWWGK.", "KGGGGGGGK",
                                 "KWWWWWWWK", "KWCCCCCGK", "KWCCCCCGK", "KWCCCCCGK", "KWCCCCCGK",
                                 "KWCCCCCGK", "KWGGGGGGK", "KKKKKKKKK"};
constexpr const char* kHandle[] = {"....K....", "...KWK...", "..KWWLK..", ".KWWWLLK.", "KWWWLGGGK",
                                   ".KLLGGGK.", "..KLGGK..", "...KGK...", "....K...."};

// Every letter of the picture at (centre - 4, top) has its grey (K, W, L, G) or the colour (C).
void ExpectSymbol(const halvex::Image& canvas, const char* const* rows, int32_t count, int32_t centre, int32_t top,
                  std::array<int, 4> greys, std::array<int, 3> colour, int32_t blackRows, const std::string& what) {
    for (int32_t row = 0; row < count; ++row) {
        for (int32_t i = 0; i < 9; ++i) {
            char letter = rows[row][i];
            if (letter == '.') continue;
            // A selected knot has its top five rows, the arrow, painted black. Dots were skipped
            // before this, so the area around the arrow stays unchecked.
            if (row < blackRows) letter = 'K';
            std::array<int, 3> expected{};
            if (letter == 'C') {
                expected = colour;
            } else {
                const int grey = greys[std::string("KWLG").find(letter)];
                expected = {grey, grey, grey};
            }
            const uint8_t* p = canvas.Pixel(centre - 4 + i, top + row);
            EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), expected) << what << " row " << row << " column " << i;
        }
    }
}

TEST_F(GradientSliderTest, PaintsRampFrameSymbolsAndHandles) {
    Set({{kRed, 0.0f, 0.25f}, {kBlue, 1.0f, 0.5f}}, 0);
    PaintUserArea(*slider_->Handle());
    const halvex::Image& canvas = Canvas();
    ASSERT_EQ(canvas.width, 470);
    ASSERT_EQ(canvas.height, 50);

    const auto& drawings = slider_->Handle()->drawings;
    ASSERT_EQ(drawings.size(), 2u);
    EXPECT_EQ(drawings[1].values, (std::vector<int32_t>{0, 0, 470, 50, 0, 0, 470, 50})) << "the whole picture";

    // The ramp: red to blue, linear, a quarter of the way at the midpoint.
    for (int32_t x : {4, 50, 119, 234, 400, 465}) {
        const double f = (x - 4) / 461.0;
        // The first quarter of the ramp covers u from 0 to 0.5, the rest 0.5 to 1. At x = 234, f =
        // 230 / 461 = 0.499 and u = 0.5 + 0.5 * 0.249 / 0.75 = 0.666, so red is about 85.5 and
        // blue about 170.5. The tolerance of 1 leaves room for rounding.
        const double u = f < 0.25 ? 0.5 * f / 0.25 : 0.5 + 0.5 * (f - 0.25) / 0.75;
        for (int32_t y : {12, 18, 24}) {
            const auto p = PixelAt(x, y);
            EXPECT_NEAR(p[0], (1.0 - u) * 255.99, 1.0) << x;
            EXPECT_NEAR(p[2], u * 255.99, 1.0) << x;
            EXPECT_EQ(p[1], 0) << x;
        }
    }
    // The frame.
    EXPECT_EQ(PixelAt(3, 20), (std::array<int, 3>{0, 0, 0}));
    // The ramp fills columns 4 to 465 and rows 12 to 24. Two dark lines lie beyond its left and
    // top edges, black inside and 100 outside; two light ones lie beyond the right and bottom
    // edges, 210 inside and 255 outside.
    EXPECT_EQ(PixelAt(300, 11), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(PixelAt(2, 20), (std::array<int, 3>{100, 100, 100}));
    EXPECT_EQ(PixelAt(300, 10), (std::array<int, 3>{100, 100, 100}));
    EXPECT_EQ(PixelAt(467, 20), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(PixelAt(300, 26), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(PixelAt(466, 20), (std::array<int, 3>{210, 210, 210}));
    EXPECT_EQ(PixelAt(300, 25), (std::array<int, 3>{210, 210, 210}));
    EXPECT_EQ(PixelAt(300, 40), (std::array<int, 3>{153, 153, 153})) << "the interface's background elsewhere";

    // Knot 0 is selected and drawn on top; knot 1 is not; the handle sits a quarter of the way.
    ExpectSymbol(canvas, kKnot, 13, 4, 26, {0, 255, 0, 136}, {255, 0, 0}, 5, "selected red knot");
    ExpectSymbol(canvas, kKnot, 13, 465, 26, {0, 255, 0, 136}, {0, 0, 255}, 0, "blue knot");
    const int32_t handle = 4 + 461 / 4;
    ExpectSymbol(canvas, kHandle, 9, handle, 2, {0, 255, 200, 136}, {}, 0, "midpoint of the red knot");

    // 50 selects the midpoint of knot 0, so the handle darkens and the knot loses its black arrow:
    // one of the two is marked at a time.
    g_.activeKnot = 50;
    PaintUserArea(*slider_->Handle());
    // These are four tenths of the plain greys, cut to whole numbers: 255 gives 102, 200 gives 80
    // and 136 gives 54.
    ExpectSymbol(canvas, kHandle, 9, handle, 2, {0, 102, 80, 54}, {}, 0, "selected midpoint");
    ExpectSymbol(canvas, kKnot, 13, 4, 26, {0, 255, 0, 136}, {255, 0, 0}, 0, "knot of a selected midpoint");
    g_.mode = vaporel::GradientStep;
    PaintUserArea(*slider_->Handle());
    // Each grey is about half the plain one plus 96: 200 gives 196 and 136 gives 164. The midpoint
    // is still selected, so greying takes the place of the darker shades.
    ExpectSymbol(canvas, kHandle, 9, handle, 2, {96, 224, 196, 164}, {}, 0, "greyed for steps");
}

TEST_F(GradientSliderTest, PaintingMatchesItsPictures) {
    const float orange[3] = {1.0f, 0.5f, 0.0f}, white[3] = {1.0f, 1.0f, 1.0f};
    Set({{kRed, 0.0f, 0.3f}, {orange, 0.2f, 0.7f}, {kGreen, 0.55f, 0.5f}, {white, 0.6f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 2,
        vaporel::GradientSpline);
    ExpectPicture("spline_five_knots");
    slider_->RaiseKnot(1);
    g_.activeKnot = 51;
    g_.mode = vaporel::GradientBezier;
    ExpectPicture("bezier_midpoint_selected");
    g_.mode = vaporel::GradientStep;
    ExpectPicture("steps_greyed_handles");
    // Moving a knot leaves nothing of its old symbol behind.
    slider_->RaiseKnot(1);
    // The selection must go back from 51 to the knot itself, or SetActivePosition would set its
    // midpoint.
    g_.activeKnot = 1;
    slider_->SetActivePosition(0.9f);
    ExpectPositions({0.0f, 0.55f, 0.6f, 0.9f, 1.0f});
    // Row 38 is the bottom row of a symbol that starts at row 26, and column 96 was the knot's
    // centre. The canvas is read without another paint call, so the move itself must have redrawn
    // it.
    EXPECT_EQ(PixelAt(Column(0.2f), 38), (std::array<int, 3>{153, 153, 153}));
}

// ---- Pressing ----

TEST_F(GradientSliderTest, PressesSelectInsertOrDoNothing) {
    const int32_t green = Column(0.5f);  // 234
    struct Case {
        int32_t x, y;
        int32_t knots, active;
        const char* what;
    };
    // A press hits when its distance is below the row's tolerance, which is 1 in row 26, 5 in row
    // 30 and 6 from row 31. In row 30, column 238 is 4 away and selects, while 239 is 5 away and
    // inserts.
    for (const Case& c :
         {Case{green + 4, 30, 3, 1, "4 pixels beside selects"},
          Case{green + 5, 30, 4, 2, "5 pixels beside inserts after it"},
          Case{green - 5, 30, 4, 1, "5 pixels before inserts before it"},
          Case{green + 5, 31, 3, 1, "tolerance 6 from row 31"}, Case{green + 1, 26, 4, 2, "tolerance 1 in row 26"},
          Case{green, 14, 3, 0, "on the ramp nothing"}, Case{green, 25, 3, 0, "on the ramp nothing"},
          Case{green, 41, 3, 0, "below the symbols nothing"}, Case{2, 26, 3, 0, "left of the ramp nothing"},
          Case{467, 26, 3, 0, "right of the ramp nothing"}}) {
        Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 0);
        dialog_->reports.clear();
        Press(c.x, c.y);
        EXPECT_EQ(g_.knotCount, c.knots) << c.what;
        EXPECT_EQ(g_.activeKnot, c.active) << c.what;
        EXPECT_EQ(g_.drawOrder[g_.knotCount - 1], c.active) << c.what << ": the selection is drawn on top";
        EXPECT_EQ(dialog_->reports, (std::vector<Report>{{kGadget, 0, 0}})) << c.what << ": every press reports";
    }
    // An inserted knot takes the gradient's colour at its place and a midpoint of one half.
    Set({{kRed, 0.0f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 0);
    // The press lands in column 119, so the place is 115 / 461 = 0.2495 and not 0.25; the expected
    // values come from the column for that reason. Between red and blue, blue equals the position
    // and red its complement.
    Press(Column(0.25f), 35);
    ASSERT_EQ(g_.knotCount, 3);
    const GradientKnot& inserted = g_.knots[1];
    EXPECT_FLOAT_EQ(inserted.position, (Column(0.25f) - 4) / 461.0f);
    EXPECT_NEAR(inserted.color.x, 1.0 - inserted.position, 1e-6);
    EXPECT_NEAR(inserted.color.z, inserted.position, 1e-6);
    EXPECT_EQ(inserted.midpoint, 0.5f);
}

TEST_F(GradientSliderTest, DraggingAKnotMovesAndResortsIt) {
    const int32_t green = Column(0.5f);
    Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 0.8f, 0.5f}}, 1);
    // The press is 2 columns right of the knot, so the mouse at 300 and 320 puts the knot in
    // columns 298 and 318. At 480 it would be in 478, past the end, and is held at 465, position
    // 1. Passing the blue knot swaps indexes 1 and 2, which turns the draw order 0, 2, 1 into 0,
    // 1, 2.
    PressOnKnot(green + 2, 32, {{300, 30, 1, 0}, {320, 30, 1, 0}, {480, 30, 1, 0}});
    ExpectPositions({0.0f, 0.8f, 1.0f}, "clamped to the end, past the blue knot");
    EXPECT_EQ(g_.activeKnot, 2) << "the green knot stays selected under its new index";
    EXPECT_EQ(g_.knots[2].color.y, 1.0f);
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{0, 1, 2}));
    // Every step reports with "medr" 1, the release with 0.
    EXPECT_EQ(dialog_->reports,
              (std::vector<Report>{{kGadget, 1, 0}, {kGadget, 1, 0}, {kGadget, 1, 0}, {kGadget, 0, 0}}));

    // The grab keeps the distance between mouse and knot; onto the neighbour's column it stays put.
    Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 0);
    // The press is 3 columns left of the knot, so the mouse at 244 means column 247, and 468 would
    // mean 471, which is held at 465. Both knots are then at 1; equal positions do not swap, so
    // green keeps index 1.
    PressOnKnot(green - 3, 35, {{green + 10, 35, 1, 0}, {465 + 3, 20, 1, 0}});
    EXPECT_EQ(g_.activeKnot, 1);
    EXPECT_FLOAT_EQ(g_.knots[1].position, (465 - 4) / 461.0f);
    EXPECT_FLOAT_EQ(g_.knots[1].color.y, 1.0f);
    EXPECT_EQ(g_.knots[2].position, 1.0f) << "the blue knot ties with it, in place";
}

TEST_F(GradientSliderTest, AKnotPulledOutOfTheStripLeavesAndComesBack) {
    const int32_t green = Column(0.5f);
    g_.knots[1].midpoint = 0.3f;
    // Out of rows 1 to 55: the knot leaves at once; back in: it returns where it left, on top.
    PressOnKnot(green, 30, {{green, 56, 1, 0}, {green + 40, 80, 1, 0}});
    EXPECT_EQ(g_.knotCount, 2);
    ExpectPositions({0.0f, 1.0f});
    EXPECT_EQ(dialog_->reports.size(), 3u) << "two steps and the release";
    // Without the green knot the draw order 0, 2, 1 becomes 0, 1, so blue is on top and takes the
    // selection.
    ExpectSymbol(Canvas(), kKnot, 13, 465, 26, {0, 255, 0, 136}, {0, 0, 255}, 5, "blue knot selected instead");

    Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.3f}, {kBlue, 1.0f, 0.5f}}, 1);
    // Row 0 is just outside the strip and row 1 just inside it, so the second state already brings
    // the knot back.
    PressOnKnot(green, 30, {{green, 0, 1, 0}, {green + 40, 1, 1, 0}, {green + 40, 30, 1, 0}});
    ASSERT_EQ(g_.knotCount, 3);
    EXPECT_FLOAT_EQ(g_.knots[1].position, (green + 40 - 4) / 461.0f) << "back, then moved under the mouse";
    EXPECT_EQ(g_.knots[1].midpoint, 0.3f) << "with the midpoint it had at the press";
    EXPECT_EQ(g_.activeKnot, 1);
    EXPECT_EQ(g_.drawOrder[2], 1);

    // With two knots nothing leaves.
    Set({{kRed, 0.0f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 0);
    // A drag keeps the last two knots however far the mouse goes; DeleteKnot has no such limit and
    // can empty the gradient.
    PressOnKnot(4, 30, {{4, 90, 1, 0}});
    EXPECT_EQ(g_.knotCount, 2);
}

TEST_F(GradientSliderTest, DraggingAMidpointHandle) {
    g_.knots[0].midpoint = 0.5f;
    const int32_t handle = static_cast<int32_t>(4 + 230.5 * 0.5);  // 119
    // The press grabs the handle 3 columns right of its centre. The mouse at 168 puts the handle
    // in column 165, so the midpoint becomes 161 / 230 = 0.7.
    Press(handle + 3, 6, {{handle + 3 + 46, 6, 1, 0}});
    EXPECT_EQ(g_.activeKnot, 50);
    EXPECT_EQ(g_.drawOrder[2], 0);
    const int32_t left = 4, right = Column(0.5f);
    EXPECT_FLOAT_EQ(g_.knots[0].midpoint, static_cast<float>(handle + 46 - left) / (right - left));

    // Out of rows -9 to 22 the value of the press comes back.
    Press(handle + 46, 2, {{0, 6, 1, 0}, {0, 23, 1, 0}});
    // Column 0 in row 6 first takes the midpoint to 0; row 23 is outside and restores 0.7.
    EXPECT_FLOAT_EQ(g_.knots[0].midpoint, static_cast<float>(handle + 46 - left) / (right - left));
    Press(handle + 46, 2, {{0, 6, 1, 0}, {0, -9, 1, 0}});
    EXPECT_EQ(g_.knots[0].midpoint, 0.0f) << "still inside at -9";

    // The tolerance shrinks away from row 6: 7 there, 1 in row 0 and 12, none in row 13.
    g_.knots[0].midpoint = 0.5f;
    g_.activeKnot = 0;
    // The distance must be below 7 minus the number of rows from row 6. In row 6, 6 columns away
    // hits and 7 does not; row 13 leaves 0, which not even the centre meets.
    for (const auto& [x, y, hit] :
         {std::tuple{handle + 6, 6, true}, std::tuple{handle + 7, 6, false}, std::tuple{handle, 0, true},
          std::tuple{handle + 1, 0, false}, std::tuple{handle, 12, true}, std::tuple{handle, 13, false}}) {
        g_.activeKnot = 0;
        Press(x, y);
        EXPECT_EQ(g_.activeKnot == 50, hit) << x << "," << y;
    }

    // Steps show no handles to press.
    g_.activeKnot = 0;
    g_.mode = vaporel::GradientStep;
    Press(handle, 6);
    EXPECT_EQ(g_.activeKnot, 0);
}

TEST_F(GradientSliderTest, TheWheelNudgesTheSelection) {
    // A wheel value of 120 is worth 0.01, so -240 then takes 0.51 to 0.49.
    Wheel(120);
    EXPECT_FLOAT_EQ(g_.knots[1].position, 0.51f);
    Wheel(-240);
    EXPECT_FLOAT_EQ(g_.knots[1].position, 0.49f);
    const float moved = g_.knots[1].position;
    // The absent "medr" sets a nudge apart from a drag, whose steps carry 1 and whose release
    // carries 0.
    EXPECT_EQ(dialog_->reports, (std::vector<Report>{{kGadget, -1, 0}, {kGadget, -1, 0}})) << "no medr";
    g_.activeKnot = 50;
    Wheel(-12000);
    EXPECT_EQ(g_.knots[0].midpoint, 0.0f) << "limited to 0";
    g_.activeKnot = 2;
    Wheel(1200);
    EXPECT_EQ(g_.knots[2].position, 1.0f) << "limited to 1";
    g_.activeKnot = vaporel::kNoActiveKnot;
    Wheel(120);
    EXPECT_EQ(g_.knots[1].position, moved) << "nothing selected: nothing moves";
    // Five turns make four reports: those that met a limit still report, the one with nothing
    // selected does not.
    EXPECT_EQ(dialog_->reports.size(), 4u);
}

TEST_F(GradientSliderTest, QualifierFourDuplicatesUnlessFifty) {
    const int32_t green = Column(0.5f);
    // The copy goes in behind the pressed knot: index 1 stays at 0.5 and index 2 moves to 250 /
    // 461 = 0.542.
    PressOnKnot(green, 35, {{green + 20, 35, 1, 4}}, 4);
    ASSERT_EQ(g_.knotCount, 4);
    EXPECT_EQ(g_.activeKnot, 2) << "the copy follows the mouse";
    EXPECT_FLOAT_EQ(g_.knots[2].position, (green + 20 - 4) / 461.0f);
    EXPECT_EQ(g_.knots[2].color.y, 1.0f);
    EXPECT_EQ(g_.knots[2].midpoint, 0.5f);
    EXPECT_EQ(g_.knots[1].position, 0.5f) << "the pressed knot stays";

    g_ = {};
    for (int32_t i = 0; i < 50; ++i) {
        g_.knots[i] = {{0.0f, 0.0f, 0.0f}, i / 49.0f, 0.5f};
        g_.drawOrder[i] = i;
    }
    g_.knotCount = 50;
    g_.activeKnot = 0;
    const int32_t column = Column(g_.knots[25].position);
    // Fifty knots over 461 columns stand about 9.4 columns apart, so a move of 3 passes no
    // neighbour and the knot keeps index 25.
    PressOnKnot(column, 35, {{column + 3, 35, 1, 4}}, 4);
    EXPECT_EQ(g_.knotCount, 50);
    EXPECT_EQ(g_.activeKnot, 25) << "the pressed knot itself is dragged";
    EXPECT_FLOAT_EQ(g_.knots[25].position, (column + 3 - 4) / 461.0f);
    // Four columns beside a knot is a miss in row 26, where the tolerance is 1, so this press
    // would insert if there were room.
    Press(Column(g_.knots[46].position) + 4, 26);
    EXPECT_EQ(g_.knotCount, 50) << "no room for a new knot";
}

TEST_F(GradientSliderTest, DoubleClickPicksTheColour) {
    const int32_t blue = Column(1.0f);
    // The queued colour is the chooser's answer; with none queued, the chooser counts as
    // cancelled.
    edition().chosenColours.push_back({0.25f, 0.5f, 0.75f});
    Press(blue, 30, {}, 1);
    EXPECT_EQ(g_.activeKnot, 2);
    EXPECT_EQ(g_.knots[2].color.x, 0.25f);
    EXPECT_EQ(g_.knots[2].color.z, 0.75f);

    slider_->SetGreyscale(1);
    edition().chosenColours.push_back({0.25f, 0.5f, 0.75f});
    Press(blue, 30, {}, 1);
    // The grey is the plain mean of the channels: (0.25 + 0.5 + 0.75) / 3 = 0.5, and further down
    // (0 + 0.3 + 0.9) / 3 = 0.4.
    EXPECT_EQ(g_.knots[2].color.x, 0.5f);
    EXPECT_EQ(g_.knots[2].color.y, 0.5f);
    EXPECT_EQ(g_.knots[2].color.z, 0.5f);
    // Cancelled, the colour is still turned grey; a double click on empty space picks for the selection.
    g_.knots[2].color = {0.0f, 0.3f, 0.9f};
    Press(300, 30, {}, 1);
    EXPECT_EQ(g_.knotCount, 3) << "no knot inserted";
    EXPECT_FLOAT_EQ(g_.knots[2].color.y, 0.4f);
    // With a midpoint or nothing selected no knot takes a colour.
    g_.activeKnot = 51;
    edition().chosenColours.push_back({1.0f, 1.0f, 1.0f});
    Press(300, 30, {}, 1);
    EXPECT_FLOAT_EQ(g_.knots[1].color.x, 0.0f);
    EXPECT_EQ(edition().chosenColours.size(), 1u) << "the chooser did not open";
}

// ---- The dialog's operations ----

TEST_F(GradientSliderTest, InsertDeleteAndSetActivePosition) {
    // Knots from index 1 on move up by one, so the draw order 0, 2, 1 becomes 0, 3, 2 and the new
    // knot goes on top. The selection keeps the number 1, which now names the new knot and no
    // longer the green one.
    EXPECT_EQ(slider_->InsertKnot(1.0f, 1.0f, 1.0f, 0.5f, 0.2f), 1) << "before the knot at the same place";
    EXPECT_EQ(g_.activeKnot, 1) << "the selection's number stays";
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{0, 3, 2, 1}));
    EXPECT_EQ(slider_->GetKnotCount(), 4);

    Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 1);
    EXPECT_EQ(slider_->DeleteKnot(1), 1);
    ExpectPositions({0.0f, 1.0f});
    EXPECT_EQ(g_.activeKnot, 1) << "the knot drawn on top before";
    slider_->DeleteKnot(0);
    slider_->DeleteKnot(0);
    EXPECT_EQ(g_.activeKnot, vaporel::kNoActiveKnot) << "no knot left";

    // The selected knot moves; past its neighbour's column it is re-sorted. A knot selected after
    // another one is bounded by its own neighbours.
    Set({{kRed, 0.0f, 0.5f}, {kGreen, 0.5f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 1);
    slider_->SetActivePosition(0.6f);
    ExpectPositions({0.0f, 0.6f, 1.0f});
    slider_->RaiseKnot(0);
    g_.activeKnot = 0;
    slider_->SetActivePosition(0.7f);
    ExpectPositions({0.6f, 0.7f, 1.0f});
    EXPECT_EQ(g_.activeKnot, 1);
    EXPECT_EQ(g_.knots[1].color.x, 1.0f);
    // A position is stored as given here, while a drag and the wheel hold it within 0 to 1. A
    // midpoint is limited here too: 1.5 becomes 1 below.
    slider_->SetActivePosition(-0.5f);
    ExpectPositions({-0.5f, 0.6f, 1.0f}, "stored unlimited");
    g_.activeKnot = 51;
    slider_->SetActivePosition(1.5f);
    EXPECT_EQ(g_.knots[1].midpoint, 1.0f);
    float value = 0.0f;
    EXPECT_EQ(slider_->GetActiveValue(51, &value), 1);
    EXPECT_EQ(value, 1.0f);
    EXPECT_EQ(slider_->GetActiveValue(52, &value), 0) << "the last knot has no midpoint handle";
    g_.activeKnot = vaporel::kNoActiveKnot;
    slider_->SetActivePosition(0.3f);
    ExpectPositions({-0.5f, 0.6f, 1.0f}, "nothing selected");

    // Fifty knots leave no room.
    for (int32_t i = 3; i < 50; ++i) ASSERT_GE(slider_->InsertKnot(0.0f, 0.0f, 0.0f, 0.5f, 0.5f), 0);
    // Three knots and 47 inserted ones make 50; a refused insert returns -1 in place of an index.
    EXPECT_EQ(slider_->InsertKnot(0.0f, 0.0f, 0.0f, 0.5f, 0.5f), -1);
}

TEST_F(GradientSliderTest, RepeatAndReverse) {
    Set({{kRed, 0.0f, 0.5f}, {kBlue, 1.0f, 0.5f}}, 0);
    // Squeezes the gradient to half its length and puts a copy behind it: p becomes p / 2 and p /
    // 2 + 0.5. Positions 0 and 1 give 0, 0.5, 0.5 and 1, where the first half's blue and the
    // copy's red share one place.
    slider_->RepeatKnots();
    ExpectPositions({0.0f, 0.5f, 0.5f, 1.0f});
    EXPECT_EQ(g_.knots[2].color.x, 1.0f);
    EXPECT_EQ(g_.knots[3].color.z, 1.0f);
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{1, 0, 2, 3}));
    EXPECT_EQ(g_.activeKnot, 0);
    // The selected knot is re-sorted, though copies are drawn above it.
    slider_->SetActivePosition(0.75f);
    ExpectPositions({0.5f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(g_.activeKnot, 2);
    EXPECT_EQ(g_.knots[2].color.x, 1.0f);
    EXPECT_EQ(g_.drawOrder[3], 2);

    // Doubling 26 knots would need 52 places, above the limit of 50; 25 fill it exactly.
    g_.knotCount = 26;
    for (int32_t i = 0; i < 26; ++i) g_.drawOrder[i] = i;
    slider_->RepeatKnots();
    EXPECT_EQ(g_.knotCount, 26) << "more than 25 knots do not repeat";
    g_.knotCount = 25;
    slider_->RepeatKnots();
    EXPECT_EQ(g_.knotCount, 50);

    Set({{kRed, 0.0f, 0.3f}, {kGreen, 0.4f, 0.6f}, {kBlue, 1.0f, 0.5f}}, 0);
    // Position p becomes 1 - p. A midpoint belongs to the knot that starts its segment, so it
    // changes owner: red to green had 0.3, and green, now the start, gets 0.7; green to blue had
    // 0.6, and blue gets 0.4. Red, now last, holds 0.7 although no segment follows it. Index k
    // becomes 2 - k, so the draw order 1, 2, 0 turns into 1, 0, 2.
    slider_->ReverseKnots();
    ExpectPositions({0.0f, 0.6f, 1.0f});
    EXPECT_EQ(g_.knots[0].color.z, 1.0f);
    EXPECT_EQ(g_.knots[2].color.x, 1.0f);
    EXPECT_FLOAT_EQ(g_.knots[0].midpoint, 0.4f);
    EXPECT_FLOAT_EQ(g_.knots[1].midpoint, 0.7f);
    EXPECT_FLOAT_EQ(g_.knots[2].midpoint, 0.7f);
    EXPECT_EQ(DrawOrder(), (std::vector<int32_t>{1, 0, 2}));
    EXPECT_EQ(g_.activeKnot, 2) << "the red knot, now last";
}

}  // namespace
