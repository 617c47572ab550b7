#include "X11/X11Keys.h"

#include "HotKeys/HotKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace ferrow::platform::x11::keys {

namespace et = eventtap;
namespace hk = hotkeys;

namespace {

struct KeyRow {
    std::uint16_t keyCode;
    std::uint32_t keysym;
};

// By position on the keyboard: the ANSI layout's codes and a US PC keyboard's symbols.
constexpr std::array keyTable{
    KeyRow{0, XKB_KEY_a},
    KeyRow{1, XKB_KEY_s},
    KeyRow{2, XKB_KEY_d},
    KeyRow{3, XKB_KEY_f},
    KeyRow{4, XKB_KEY_h},
    KeyRow{5, XKB_KEY_g},
    KeyRow{6, XKB_KEY_z},
    KeyRow{7, XKB_KEY_x},
    KeyRow{8, XKB_KEY_c},
    KeyRow{9, XKB_KEY_v},
    KeyRow{11, XKB_KEY_b},
    KeyRow{12, XKB_KEY_q},
    KeyRow{13, XKB_KEY_w},
    KeyRow{14, XKB_KEY_e},
    KeyRow{15, XKB_KEY_r},
    KeyRow{16, XKB_KEY_y},
    KeyRow{17, XKB_KEY_t},
    KeyRow{18, XKB_KEY_1},
    KeyRow{19, XKB_KEY_2},
    KeyRow{20, XKB_KEY_3},
    KeyRow{21, XKB_KEY_4},
    KeyRow{22, XKB_KEY_6},
    KeyRow{23, XKB_KEY_5},
    KeyRow{24, XKB_KEY_equal},
    KeyRow{25, XKB_KEY_9},
    KeyRow{26, XKB_KEY_7},
    KeyRow{27, XKB_KEY_minus},
    KeyRow{28, XKB_KEY_8},
    KeyRow{29, XKB_KEY_0},
    KeyRow{30, XKB_KEY_bracketright},
    KeyRow{31, XKB_KEY_o},
    KeyRow{32, XKB_KEY_u},
    KeyRow{33, XKB_KEY_bracketleft},
    KeyRow{34, XKB_KEY_i},
    KeyRow{35, XKB_KEY_p},
    KeyRow{36, XKB_KEY_Return},
    KeyRow{37, XKB_KEY_l},
    KeyRow{38, XKB_KEY_j},
    KeyRow{39, XKB_KEY_apostrophe},
    KeyRow{40, XKB_KEY_k},
    KeyRow{41, XKB_KEY_semicolon},
    KeyRow{42, XKB_KEY_backslash},
    KeyRow{43, XKB_KEY_comma},
    KeyRow{44, XKB_KEY_slash},
    KeyRow{45, XKB_KEY_n},
    KeyRow{46, XKB_KEY_m},
    KeyRow{47, XKB_KEY_period},
    KeyRow{48, XKB_KEY_Tab},
    KeyRow{49, XKB_KEY_space},
    KeyRow{50, XKB_KEY_grave},
    KeyRow{51, XKB_KEY_BackSpace},
    KeyRow{53, XKB_KEY_Escape},
    KeyRow{54, XKB_KEY_Alt_R},
    KeyRow{55, XKB_KEY_Alt_L},
    KeyRow{56, XKB_KEY_Shift_L},
    KeyRow{57, XKB_KEY_Caps_Lock},
    KeyRow{58, XKB_KEY_Super_L},
    KeyRow{59, XKB_KEY_Control_L},
    KeyRow{60, XKB_KEY_Shift_R},
    KeyRow{61, XKB_KEY_Super_R},
    KeyRow{62, XKB_KEY_Control_R},
    KeyRow{65, XKB_KEY_KP_Decimal},
    KeyRow{67, XKB_KEY_KP_Multiply},
    KeyRow{69, XKB_KEY_KP_Add},
    KeyRow{71, XKB_KEY_Num_Lock},
    KeyRow{75, XKB_KEY_KP_Divide},
    KeyRow{76, XKB_KEY_KP_Enter},
    KeyRow{78, XKB_KEY_KP_Subtract},
    KeyRow{81, XKB_KEY_KP_Equal},
    KeyRow{82, XKB_KEY_KP_0},
    KeyRow{83, XKB_KEY_KP_1},
    KeyRow{84, XKB_KEY_KP_2},
    KeyRow{85, XKB_KEY_KP_3},
    KeyRow{86, XKB_KEY_KP_4},
    KeyRow{87, XKB_KEY_KP_5},
    KeyRow{88, XKB_KEY_KP_6},
    KeyRow{89, XKB_KEY_KP_7},
    KeyRow{91, XKB_KEY_KP_8},
    KeyRow{92, XKB_KEY_KP_9},
    KeyRow{96, XKB_KEY_F5},
    KeyRow{97, XKB_KEY_F6},
    KeyRow{98, XKB_KEY_F7},
    KeyRow{99, XKB_KEY_F3},
    KeyRow{100, XKB_KEY_F8},
    KeyRow{101, XKB_KEY_F9},
    KeyRow{103, XKB_KEY_F11},
    KeyRow{109, XKB_KEY_F10},
    KeyRow{111, XKB_KEY_F12},
    KeyRow{114, XKB_KEY_Insert},
    KeyRow{115, XKB_KEY_Home},
    KeyRow{116, XKB_KEY_Prior},
    KeyRow{117, XKB_KEY_Delete},
    KeyRow{118, XKB_KEY_F4},
    KeyRow{119, XKB_KEY_End},
    KeyRow{120, XKB_KEY_F2},
    KeyRow{121, XKB_KEY_Next},
    KeyRow{122, XKB_KEY_F1},
    KeyRow{123, XKB_KEY_Left},
    KeyRow{124, XKB_KEY_Right},
    KeyRow{125, XKB_KEY_Down},
    KeyRow{126, XKB_KEY_Up},
};

struct ModifierRow {
    std::uint32_t carbon;
    std::uint16_t x;
    et::CGEventFlags flag;
    std::array<std::uint32_t, 2> keysyms;
};

constexpr std::array modifierTable{
    ModifierRow{hk::cmdKey, altMask, et::kCGEventFlagMaskCommand, {XKB_KEY_Alt_L, XKB_KEY_Alt_R}},
    ModifierRow{hk::optionKey,
                superMask,
                et::kCGEventFlagMaskAlternate,
                {XKB_KEY_Super_L, XKB_KEY_Super_R}},
    ModifierRow{hk::controlKey,
                controlMask,
                et::kCGEventFlagMaskControl,
                {XKB_KEY_Control_L, XKB_KEY_Control_R}},
    ModifierRow{
        hk::shiftKey, shiftMask, et::kCGEventFlagMaskShift, {XKB_KEY_Shift_L, XKB_KEY_Shift_R}},
    ModifierRow{hk::alphaLock,
                lockMask,
                et::kCGEventFlagMaskAlphaShift,
                {XKB_KEY_Caps_Lock, XKB_KEY_Caps_Lock}},
};

} // namespace

std::optional<std::uint32_t> keysym(std::uint16_t keyCode) {
    auto row = std::ranges::find(keyTable, keyCode, &KeyRow::keyCode);
    return row == keyTable.end() ? std::nullopt : std::optional(row->keysym);
}

std::optional<std::uint16_t> keyCode(std::uint32_t keysym) {
    // Letters are found whatever their case, as Shift reports them upper-case.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        keysym += XKB_KEY_a - XKB_KEY_A;
    auto row = std::ranges::find(keyTable, keysym, &KeyRow::keysym);
    return row == keyTable.end() ? std::nullopt : std::optional(row->keyCode);
}

std::uint16_t xModifiers(std::uint32_t carbonModifiers) {
    std::uint16_t mask = 0;
    for (const auto& row : modifierTable)
        if (row.carbon != hk::alphaLock && (carbonModifiers & row.carbon))
            mask |= row.x;
    return mask;
}

et::CGEventFlags eventFlags(std::uint16_t state) {
    et::CGEventFlags flags = 0;
    for (const auto& row : modifierTable)
        if (state & row.x)
            flags |= row.flag;
    return flags;
}

std::optional<et::CGEventFlags> modifierFlag(std::uint32_t keysym) {
    for (const auto& row : modifierTable)
        if (std::ranges::find(row.keysyms, keysym) != row.keysyms.end())
            return row.flag;
    return std::nullopt;
}

} // namespace ferrow::platform::x11::keys
