#include "recorder_config/cfg_items.h"

#include <array>

#include "recorder_config/cfg_file.h"

namespace zopt {
namespace {

// The item arithmetic is 32-bit and wraps around, as the recorder's words do; it is done on
// unsigned values so that no overflow is undefined.
std::int32_t AddWrap(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
std::int32_t SubWrap(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
std::int32_t MulWrap(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// Signed division truncating toward zero; the one quotient that does not fit (the lowest value
// divided by -1) wraps. Callers keep b away from 0.
std::int32_t DivWrap(std::int32_t a, std::int32_t b) {
    const std::int64_t q = static_cast<std::int64_t>(a) / b;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(q)));
}

// item = off + mul * v / div; a table row with a zero divisor gives just the offset.
std::int32_t Scale(const CfgItem& row, std::int32_t v) {
    if (row.div == 0) return row.off;
    return AddWrap(row.off, DivWrap(MulWrap(row.mul, v), row.div));
}

constexpr CfgItem Whole(int param) {
    return CfgItem{
        static_cast<std::int16_t>(param), CfgItemSpec(0, 32, false), 0, 0, 1, 1, 0, nullptr, 0};
}

constexpr CfgItem Field(int param, unsigned shift, unsigned width, bool bcd, std::int32_t uiMin,
                        std::int32_t uiMax) {
    return CfgItem{static_cast<std::int16_t>(param),
                   CfgItemSpec(shift, width, bcd),
                   uiMin,
                   uiMax,
                   1,
                   1,
                   0,
                   nullptr,
                   0};
}

// A field shown the other way round: item = off - field.
constexpr CfgItem Inverted(CfgItem item, std::int32_t off) {
    item.mul = -1;
    item.off = off;
    return item;
}

constexpr std::array<CfgItem, kCfgItemCount> BuildItemTable() {
    std::array<CfgItem, kCfgItemCount> t{};

    // 0..131: one item per parameter.
    for (int i = 0; i <= 131; ++i) t[i] = Whole(i);
    // 0 built-in camera, 1 video input 50 Hz, 2 video input 60 Hz (stored as 1).
    t[0].uiMin = 0;
    t[0].uiMax = 2;
    for (int i = 4; i <= 99; ++i) {
        t[i].rule = CfgCropRules;
        t[i].ruleArg = (i - 4) % 12;
    }
    // Text rows shown in pixels.
    for (int i = 76; i <= 99; ++i) t[i].mul = 16;
    // Brightness, contrast, hue and saturation grow the other way in the parameters.
    constexpr int kInverted[][2] = {{114, 255}, {115, 255}, {116, 64}, {117, 255},
                                    {119, 255}, {120, 255}, {121, 64}, {122, 64}};
    for (const auto& [item, max] : kInverted) {
        t[item].mul = -1;
        t[item].off = max;
        t[item].uiMin = 0;
        t[item].uiMax = max;
    }

    // 132..261: ten timers of 13 items on their ON, OFF, DATE and MODE words.
    for (int n = 0; n < 10; ++n) {
        const int b = 132 + 13 * n;
        const int on = 132 + 4 * n;
        const int off = on + 1;
        const int date = on + 2;
        const int mode = on + 3;
        t[b + 0] = Field(on, 24, 8, false, 0, 0);  // bit 7 on, bits 0..6 Monday..Sunday
        t[b + 1] = Field(on, 16, 8, true, 0, 23);  // start hour
        t[b + 2] = Field(on, 8, 8, true, 0, 59);   // start minute
        t[b + 3] = Field(on, 0, 8, true, 0, 59);   // start second
        t[b + 4] = Field(off, 24, 8, false, 0, 255);
        t[b + 5] = Field(off, 16, 8, true, 0, 23);  // length hours
        t[b + 6] = Field(off, 8, 8, true, 0, 59);   // length minutes
        t[b + 7] = Field(off, 0, 8, true, 0, 59);   // length seconds
        t[b + 8] = Field(date, 24, 8, false, 0, 255);
        t[b + 9] = Field(date, 16, 8, true, 1, 31);  // day
        t[b + 10] = Field(date, 8, 8, true, 1, 12);  // month
        t[b + 11] = Field(date, 0, 8, true, 0, 99);  // year of the century
        t[b + 12] = Whole(mode);
    }

    // 262..269: power source mode .. autostart mode.
    for (int j = 0; j < 8; ++j) t[262 + j] = Whole(172 + j);

    // 270..345: four motion areas of 19 items on the configuration word and four rectangles.
    for (int a = 0; a < 4; ++a) {
        const int r0 = 270 + 19 * a;
        const int cfg = 180 + 5 * a;
        t[r0 + 0] = Field(cfg, 24, 8, false, 0, 0);  // bit 7 area on, bit r rectangle r on
        t[r0 + 1] = Inverted(Field(cfg, 16, 8, false, 0, 64), 64);      // brightness change
        t[r0 + 2] = Inverted(Field(cfg, 0, 16, false, 0, 2490), 2500);  // object size
        for (int r = 0; r < 4; ++r) {
            const int word = 181 + 5 * a + r;
            const int first = r0 + 3 + 4 * r;
            t[first + 0] = Field(word, 24, 8, false, 0, 100);  // x, percent of the width
            t[first + 1] = Field(word, 16, 8, false, 0, 100);  // y
            t[first + 2] = Field(word, 8, 8, false, 0, 100);   // width
            t[first + 3] = Field(word, 0, 8, false, 0, 100);   // height
            for (int f = 0; f < 4; ++f) {
                t[first + f].rule = CfgRectRules;
                t[first + f].ruleArg = 4 * a + r;
            }
        }
    }

    // 346..359: motion hold time .. camera de-noise.
    for (int j = 0; j < 14; ++j) t[346 + j] = Whole(200 + j);
    return t;
}

constexpr std::array<CfgItem, kCfgItemCount> kItems = BuildItemTable();

// Items of crop group k = source * 4 + size: offset X, offset Y, width, height, horizontal and
// vertical output size, text rows 0 and 1.
struct CropGroup {
    int offsetX, offsetY, width, height, decimationH, decimationV, row0, row1;
};
constexpr std::array<CropGroup, 12> BuildCropGroups() {
    std::array<CropGroup, 12> groups{};
    for (int k = 0; k < 12; ++k) {
        groups[k] = CropGroup{28 + k, 40 + k, 4 + k, 16 + k, 52 + k, 64 + k, 76 + k, 88 + k};
    }
    return groups;
}
constexpr std::array<CropGroup, 12> CfgCropGroups = BuildCropGroups();

// Items x, y, width, height of rectangle n = 4 * area + rectangle.
struct RectItems {
    int x, y, width, height;
};
constexpr std::array<RectItems, 16> BuildRectItems() {
    std::array<RectItems, 16> rects{};
    for (int n = 0; n < 16; ++n) {
        const int first = 273 + 19 * (n / 4) + 4 * (n % 4);
        rects[n] = RectItems{first, first + 1, first + 2, first + 3};
    }
    return rects;
}
constexpr std::array<RectItems, 16> CfgRectItems = BuildRectItems();

std::int32_t* Items() {
    return CfgCurrentStore().itemValue;
}

bool Store(int i, std::int32_t v) {
    if (Items()[i] == v) return false;
    Items()[i] = v;
    return true;
}

// Keeps offset + size within the size item's largest value.
bool CfgKeepInside(int offset, int size) {
    const std::int32_t* it = Items();
    const std::int32_t max = CfgItemMax(size);
    if (static_cast<std::int64_t>(it[offset]) + it[size] > max) {
        return Store(size, SubWrap(max, it[offset]));
    }
    return false;
}

// The L, M and H sizes hold a division factor (1..4) in the parameters and the output size in
// pixels in the items; the custom size holds pixels in both.
bool CfgFrameSize(int decimation, int size) {
    const std::int32_t* it = Items();
    std::int32_t d = it[decimation];
    // A factor below 1 divides nothing; the size then goes to the smallest frame.
    if (d > 0 && d <= 4) d = it[size] / d;
    if (d < 96) d = 96;
    if (d > it[size]) d = it[size];
    if (d % 16 != 0) d &= ~15;
    return Store(decimation, d);
}

bool CfgTextRow(int row, int height) {
    const std::int32_t* it = Items();
    std::int32_t r = it[row];
    if (r >= it[height]) r = SubWrap(it[height], 1);
    if (r % 16 != 0) r &= ~15;
    return Store(row, r);
}

void ParamToItem(int i) {
    const CfgItem& row = kItems[static_cast<std::size_t>(i)];
    std::uint32_t v = static_cast<std::uint32_t>(CfgGetParam(row.param));
    const unsigned width = CfgItemWidth(row.spec);
    if (width < 32) v = (v >> CfgItemShift(row.spec)) & ((1u << width) - 1u);
    if (CfgItemBcd(row.spec)) v = BcdToBin(v);
    Items()[i] = Scale(row, static_cast<std::int32_t>(v));
}

void ItemToParam(int i) {
    const CfgItem& row = kItems[static_cast<std::size_t>(i)];
    // A zero factor maps every field to the same item: the item says nothing about the field.
    if (row.mul == 0) return;
    std::int32_t g = DivWrap(MulWrap(SubWrap(Items()[i], row.off), row.div), row.mul);
    if (CfgItemBcd(row.spec))
        g = static_cast<std::int32_t>(BinToBcd(static_cast<std::uint32_t>(g)));
    const unsigned width = CfgItemWidth(row.spec);
    std::int32_t value = g;
    if (width < 32) {
        const unsigned shift = CfgItemShift(row.spec);
        const std::uint32_t mask = ((1u << width) - 1u) << shift;
        const auto current = static_cast<std::uint32_t>(CfgGetParam(row.param));
        value = static_cast<std::int32_t>((current & ~mask) |
                                          ((static_cast<std::uint32_t>(g) << shift) & mask));
    }
    CfgSetParam(row.param, value);
}

bool InTable(int i) {
    return i >= 0 && i < kCfgItemCount;
}

std::int32_t Clamp(std::int32_t v, std::int32_t lo, std::int32_t hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
    return v;
}

}  // namespace

std::uint32_t BcdToBin(std::uint32_t bcd) {
    return (bcd & 0x0Fu) + 10u * ((bcd >> 4) & 0x0Fu);
}

std::uint32_t BinToBcd(std::uint32_t bin) {
    return (bin / 10u) * 16u + bin % 10u;
}

const CfgItem* CfgItemRow(int i) {
    return InTable(i) ? &kItems[static_cast<std::size_t>(i)] : nullptr;
}

std::int32_t CfgItemMin(int i) {
    if (!InTable(i)) return 0;
    const CfgItem& row = kItems[static_cast<std::size_t>(i)];
    if (row.uiMin != 0 || row.uiMax != 0) return row.uiMin;
    return Scale(row, CfgParamMin(row.param));
}

std::int32_t CfgItemMax(int i) {
    if (!InTable(i)) return 0;
    const CfgItem& row = kItems[static_cast<std::size_t>(i)];
    if (row.uiMin != 0 || row.uiMax != 0) return row.uiMax;
    return Scale(row, CfgParamMax(row.param));
}

std::int32_t CfgGetItem(int i) {
    return InTable(i) ? Items()[i] : 0;
}

bool CfgSetItem(int i, std::int32_t& v) {
    if (!InTable(i)) return false;
    const CfgItem& row = kItems[static_cast<std::size_t>(i)];
    bool changed = Store(i, Clamp(v, CfgItemMin(i), CfgItemMax(i)));
    if (row.rule != nullptr && row.rule(row.ruleArg)) changed = true;
    v = Items()[i];
    return changed;
}

bool CfgItemActive(int i, bool enable) {
    if (!InTable(i)) return false;
    return CfgParamActive(kItems[static_cast<std::size_t>(i)].param, enable);
}

const char* CfgGetOsdText(int k) {
    return CfgGetText(k);
}

const char* CfgSetOsdText(int k, std::string_view text) {
    return CfgSetText(k, text);
}

void CfgParamsToItems() {
    for (int i = 0; i < kCfgItemCount; ++i) ParamToItem(i);
    // The rules assume their items lie within range; a file can put any byte into a motion
    // rectangle, which the rules would otherwise turn into a negative width that the next save
    // would write back as a corrupt word.
    for (int i = 0; i < kCfgItemCount; ++i) {
        if (kItems[static_cast<std::size_t>(i)].rule != nullptr) {
            Items()[i] = Clamp(Items()[i], CfgItemMin(i), CfgItemMax(i));
        }
    }
    for (const CfgItem& row : kItems) {
        if (row.rule != nullptr) row.rule(row.ruleArg);
    }
}

void CfgItemsToParams() {
    for (int i = 0; i < kCfgItemCount; ++i) ItemToParam(i);
}

bool CfgCropRules(std::int32_t k) {
    if (k < 0 || k > 11) return false;
    const CropGroup& g = CfgCropGroups[static_cast<std::size_t>(k)];
    bool changed = false;
    if ((Items()[g.offsetX] & 1) != 0) changed |= Store(g.offsetX, Items()[g.offsetX] & ~1);
    changed |= CfgKeepInside(g.offsetX, g.width);
    changed |= CfgKeepInside(g.offsetY, g.height);
    changed |= CfgFrameSize(g.decimationH, g.width);
    changed |= CfgFrameSize(g.decimationV, g.height);
    changed |= CfgTextRow(g.row0, g.decimationV);
    changed |= CfgTextRow(g.row1, g.decimationV);
    return changed;
}

bool CfgRectRules(std::int32_t n) {
    if (n < 0 || n > 15) return false;
    const RectItems& r = CfgRectItems[static_cast<std::size_t>(n)];
    bool changed = CfgKeepInside(r.x, r.width);
    changed |= CfgKeepInside(r.y, r.height);
    return changed;
}

void CfgResetDefaults() {
    CfgResetValues();
    CfgParamsToItems();
}

bool CfgLoadFromCard(const std::string& folder, platform::IoError* error, CfgLineFaults* faults) {
    const bool ok = CfgReadFolder(folder, error, faults);
    CfgParamsToItems();
    return ok;
}

bool CfgLoadFromFile(const std::string& path) {
    const bool ok = CfgReadPath(path);
    CfgParamsToItems();
    return ok;
}

bool CfgSaveToCard(const std::string& folder, platform::IoError* error) {
    CfgItemsToParams();
    return CfgWriteFolder(folder, error);
}

bool CfgSaveToFile(const std::string& path) {
    CfgItemsToParams();
    return CfgWritePath(path);
}

}  // namespace zopt
