/*
 * Tests the preview that fits a recorder frame into a fixed picture, outlines the map's rectangles
 * there and turns picture positions back into percent. A fake canvas writes the drawing calls down
 * as text, and many tests compare the whole list, so order and repetition count as much as
 * coordinates. The view under test keeps its canvas, pictures and last fit between calls, and
 * positions read as 0 percent until a map with a usable frame has been shown. The fixture
 * therefore resets it around each test.
 */
#include "recorder_config/region_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorder_config/preview_pictures.h"

namespace zopt {
namespace {

// Records every drawing call as one line of text.
class RecordingCanvas : public PreviewCanvas {
  public:
    std::int32_t Width() const override { return kRoiPictureWidth; }
    std::int32_t Height() const override { return kRoiPictureHeight; }
    void SetPicture(const PreviewPicture* picture) override {
        // The test pictures are told apart by their widths.
        ops.push_back(picture ? "picture " + std::to_string(picture->width) : "picture none");
    }
    void SetPen(PreviewColor color, std::int32_t width) override {
        char text[40];
        std::snprintf(text, sizeof text, "pen %06X %d", static_cast<unsigned>(color), width);
        ops.emplace_back(text);
    }
    void MoveTo(std::int32_t x, std::int32_t y) override {
        ops.push_back("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void LineTo(std::int32_t x, std::int32_t y) override {
        ops.push_back("line " + std::to_string(x) + " " + std::to_string(y));
    }
    std::vector<std::string> ops;
};

constexpr std::int32_t kRecorderWidth = 10;  // width of the stand-in picture 0
constexpr std::int32_t kBackdropWidth = 11;  // and of picture 1

// The pixel data stays empty, since the fake canvas reads nothing but the width.
std::vector<PreviewPicture> TestPictures() {
    std::vector<PreviewPicture> list(2);
    list[0].width = kRecorderWidth;
    list[1].width = kBackdropWidth;
    return list;
}

// The rectangle's outline as the canvas sees it: pen, then a closed path of four lines.
std::vector<std::string> Outline(const char* pen, int left, int top, int right, int bottom) {
    auto at = [](const char* op, int x, int y) {
        return std::string(op) + " " + std::to_string(x) + " " + std::to_string(y);
    };
    return {pen,
            at("move", left, top),
            at("line", right, top),
            at("line", right, bottom),
            at("line", left, bottom),
            at("line", left, top)};
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// 544 x 336 in the 429 x 277 picture: scale 0.78125, drawn 425 x 262 at offsets 2 and 7.
const std::vector<std::string> kFrame544x336 = Outline("pen C0C0C0 1", 2, 7, 427, 269);

// curArea and curRect keep their defaults, which select rectangle 0 of area 0, and the areas start
// switched off.
RoiMap Map544x336() {
    RoiMap map;
    map.frameWidth = 544;
    map.frameHeight = 336;
    return map;
}

// Position and size are percent of the frame. The area is switched on too, because a rectangle
// shows only when both it and its area are on.
void SetRect(RoiMap& map, int a, int r, int x, int y, int w, int h) {
    map.area[a].on = true;
    map.area[a].rect[r] = RoiRect{x, y, w, h, true};
}

class RegionPreviewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RoiViewReset();
        RoiViewInit(&canvas_, TestPictures());
        // RoiViewInit has already set the recorder picture; without this the expected lists would
        // have to start with "picture 10".
        canvas_.ops.clear();
    }
    // The view holds the address of canvas_, which dies with the fixture.
    void TearDown() override { RoiViewReset(); }
    RecordingCanvas canvas_;
};

TEST_F(RegionPreviewTest, InitShowsTheRecorderPicture) {
    RecordingCanvas fresh;
    RoiViewInit(&fresh, TestPictures());
    EXPECT_EQ(fresh.ops, std::vector<std::string>{"picture 10"});
}

TEST_F(RegionPreviewTest, FitLimitedByWidth) {
    // The picture leaves 425 x 273 for the frame. 425 / 544 = 0.78125 is smaller than 273 / 336 =
    // 0.8125 and wins. The height becomes trunc(262.5) = 262, and the offsets halve what is left:
    // (429 - 425) / 2 = 2 and (277 - 262) / 2 = 7.
    RoiFit(544, 336);
    const RoiView& view = RoiCurrentView();
    EXPECT_DOUBLE_EQ(view.scale, 0.78125);
    EXPECT_EQ(view.offsetX, 2);
    EXPECT_EQ(view.offsetY, 7);
    EXPECT_EQ(RoiToPixelX(544) - RoiToPixelX(0), 425);
    EXPECT_EQ(RoiToPixelY(336) - RoiToPixelY(0), 262);
}

TEST_F(RegionPreviewTest, FitLimitedByHeight) {
    RoiFit(96, 480);  // 273 / 480 < 425 / 96
    const RoiView& view = RoiCurrentView();
    EXPECT_DOUBLE_EQ(view.scale, 273.0 / 480.0);
    EXPECT_EQ(view.offsetX, (429 - 54) / 2);  // trunc(96 * 0.56875) = 54
    EXPECT_EQ(view.offsetY, 2);
}

TEST_F(RegionPreviewTest, CurrentRectangleIsDrawnTwiceAtWidthFive) {
    RoiMap map = Map544x336();
    SetRect(map, 0, 0, 40, 40, 20, 20);  // frame pixels 217..325 x 134..201
    RoiShow(1, &map);
    std::vector<std::string> want = {"picture 11"};
    Append(want, kFrame544x336);
    // The left edge is 217 * 0.78125, cut to 169, plus 2. The size is cut apart from the position:
    // 40 percent is 217 and 20 percent is 108, so the right edge is 325 and lands on 253 + 2 =
    // 255. Taking 60 percent at once would give 326 and then 256.
    Append(want, Outline("pen 00FFFF 5", 171, 111, 255, 164));
    Append(want, Outline("pen 00FFFF 5", 171, 111, 255, 164));
    EXPECT_EQ(canvas_.ops, want);
}

TEST_F(RegionPreviewTest, PenWidthsAndOrder) {
    RoiMap map = Map544x336();
    map.curArea = 1;
    map.curRect = 2;
    SetRect(map, 0, 3, 0, 0, 100, 100);  // another area: width 2
    SetRect(map, 1, 0, 0, 0, 50, 50);    // current area, other rectangle: width 3
    SetRect(map, 1, 2, 0, 0, 50, 50);    // the current rectangle: width 5, and again last
    SetRect(map, 2, 1, 50, 50, 50, 50);  // later area covering it
    // Written directly instead of through SetRect, which would switch the area on.
    map.area[3].rect[0] = RoiRect{0, 0, 10, 10, true};  // area 3 off: nothing
    RoiShow(1, &map);

    std::vector<std::string> want = {"picture 11"};
    Append(want, kFrame544x336);
    Append(want, Outline("pen 00FFFF 2", 2, 7, 427, 269));
    // Half of 544 x 336 is 272 x 168, which lands on 212 + 2 = 214 and 131 + 7 = 138.
    Append(want, Outline("pen F0CAA6 3", 2, 7, 214, 138));
    Append(want, Outline("pen F0CAA6 5", 2, 7, 214, 138));
    Append(want, Outline("pen 00FF00 2", 214, 138, 427, 269));
    Append(want, Outline("pen F0CAA6 5", 2, 7, 214, 138));
    EXPECT_EQ(canvas_.ops, want);
}

TEST_F(RegionPreviewTest, CurrentRectangleSwitchedOffIsNotRedrawn) {
    RoiMap map = Map544x336();
    SetRect(map, 0, 0, 40, 40, 20, 20);
    map.curRect = 1;  // rectangle 1 of area 0 is off
    RoiShow(1, &map);
    std::vector<std::string> want = {"picture 11"};
    Append(want, kFrame544x336);
    // Rectangle 0 still belongs to the current area, hence width 3 and not 2.
    Append(want, Outline("pen 00FFFF 3", 171, 111, 255, 164));
    EXPECT_EQ(canvas_.ops, want);
}

TEST_F(RegionPreviewTest, AllAreasOffShowOnlyTheFrame) {
    RoiMap map = Map544x336();
    for (auto& area : map.area) area.rect[0] = RoiRect{10, 10, 10, 10, true};
    RoiShow(1, &map);
    std::vector<std::string> want = {"picture 11"};
    Append(want, kFrame544x336);
    EXPECT_EQ(canvas_.ops, want);
}

TEST_F(RegionPreviewTest, ShowModesAndPictureChoice) {
    RoiMap map = Map544x336();
    SetRect(map, 0, 0, 40, 40, 20, 20);
    RoiShow(2, &map);
    RoiShow(127, &map);
    // Modes 2 and 127 leave even the picture alone, while 0 and -5 below select picture 0.
    EXPECT_TRUE(canvas_.ops.empty());
    RoiShow(0, &map);
    RoiShow(-5, nullptr);
    // Index 2 is just past the list of two pictures; it and -1 clear the picture instead of
    // failing.
    RoiSetPicture(2);
    RoiSetPicture(-1);
    RoiShow(1, nullptr);  // the backdrop, no map
    EXPECT_EQ(canvas_.ops, (std::vector<std::string>{"picture 10", "picture 10", "picture none",
                                                     "picture none", "picture 11"}));
}

TEST_F(RegionPreviewTest, PercentFromPicturePosition) {
    EXPECT_EQ(RoiPercentX(214), 0) << "nothing drawn yet";
    EXPECT_EQ(RoiPercentY(138), 0) << "nothing drawn yet";

    RoiMap map = Map544x336();
    RoiShow(1, &map);
    RoiShow(0, nullptr);  // the recorder picture keeps the last map's geometry
    struct Case {
        std::int32_t px;
        std::int32_t want;
    };
    // Without the offset and the scale, 425 becomes 423 / 0.78125 = 541.4 of 544 pixels, or 99.5
    // percent, and rounds to 100, while 423 comes to 99.06 and stays at 99. Positions outside the
    // frame are limited to 0 and 100. Taking the offset 2 from the lowest 32-bit value no longer
    // fits 32 bits, which is what that row probes.
    const Case xs[] = {{-1, 0},
                       {1, 0},
                       {214, 50},
                       {423, 99},
                       {425, 100},
                       {500, 100},
                       {-2147483647 - 1, 0},
                       {2147483647, 100}};
    for (const auto& c : xs) EXPECT_EQ(RoiPercentX(c.px), c.want) << "x " << c.px;
    const Case ys[] = {{5, 0}, {138, 50}, {4, 0}, {400, 100}};
    for (const auto& c : ys) EXPECT_EQ(RoiPercentY(c.px), c.want) << "y " << c.px;
}

TEST_F(RegionPreviewTest, EmptyFrameDrawsNothingAndAnswersZero) {
    // A good map goes first, so that geometry left over from it would show up as 50 instead of the
    // expected 0.
    RoiMap good = Map544x336();
    RoiShow(1, &good);
    canvas_.ops.clear();
    const std::pair<int, int> sizes[] = {{0, 336}, {544, 0}, {-544, 336}};
    for (auto [w, h] : sizes) {
        RoiMap map;
        map.frameWidth = w;
        map.frameHeight = h;
        SetRect(map, 0, 0, 40, 40, 20, 20);
        RoiShow(1, &map);
        EXPECT_EQ(canvas_.ops, std::vector<std::string>{"picture 11"}) << w << "x" << h;
        EXPECT_EQ(RoiPercentX(214), 0) << w << "x" << h;
        EXPECT_EQ(RoiPercentY(138), 0) << w << "x" << h;
        canvas_.ops.clear();
    }
}

TEST_F(RegionPreviewTest, OutOfRangeMapValuesAreLimited) {
    RoiMap map = Map544x336();
    SetRect(map, 0, 0, -50, 40, 300, 20);  // typed into the editor, never stored like this
    map.curArea = 7;                       // names no area: no width 5, no second drawing
    map.curRect = -1;
    RoiShow(1, &map);
    std::vector<std::string> want = {"picture 11"};
    Append(want, kFrame544x336);
    // The left edge is limited to 0 and the right edge to 100 percent, which gives the frame's own
    // 2 and 427; y and height were in range.
    Append(want, Outline("pen 00FFFF 2", 2, 111, 427, 164));
    EXPECT_EQ(canvas_.ops, want);
}

TEST_F(RegionPreviewTest, OutlineFarOutsideTheFrameStaysDefined) {
    RoiFit(544, 336);
    const std::int32_t big = 2147483647;
    RoiOutline(big, big, big, big, 1, kRoiFrameColor);
    RoiOutline(-big - 1, 0, -big - 1, 0, 1, kRoiFrameColor);
    ASSERT_EQ(canvas_.ops.size(), 12u);
    EXPECT_EQ(canvas_.ops[1], "move 1677721601 1677721606");  // trunc(big * 0.78125) + offsets
    // The third argument is a width. Left plus width is about 4.29e9, still about 3.36e9 after
    // scaling, so the edge is limited to the largest 32-bit value.
    EXPECT_EQ(canvas_.ops[2], "line 2147483647 1677721606");
}

TEST_F(RegionPreviewTest, WithoutCanvasNothingHappens) {
    RoiViewReset();
    RoiMap map = Map544x336();
    SetRect(map, 0, 0, 40, 40, 20, 20);
    RoiShow(1, &map);
    RoiOutline(0, 0, 10, 10, 1, kRoiFrameColor);
    // With a canvas this map would make 214 read as 50 percent; without one RoiShow leaves no
    // geometry behind.
    EXPECT_EQ(RoiPercentX(214), 0);
    EXPECT_TRUE(canvas_.ops.empty());
}

TEST(PreviewPictures, SizeAndDeterminism) {
    const auto list = MakePreviewImageList();
    ASSERT_EQ(list.size(), 2u);
    for (const auto& picture : list) {
        EXPECT_EQ(picture.width, kRoiPictureWidth);
        EXPECT_EQ(picture.height, kRoiPictureHeight);
        EXPECT_EQ(picture.rgb.size(), std::size_t{429} * 277 * 3);
    }
    EXPECT_NE(list[0].rgb, list[1].rgb);
    // A picture built on its own must match the list's copy byte for byte, so nothing that varies
    // between calls may go into it.
    EXPECT_EQ(MakeRecorderPicture().rgb, list[0].rgb);
    EXPECT_EQ(MakeRegionBackdrop().rgb, list[1].rgb);
}

}  // namespace
}  // namespace zopt
