/*
 * Translates keys and modifiers between virtual key codes, Carbon masks and event flags on one
 * side and X key symbols, key names and modifier masks on the other. Two constant tables hold the
 * whole mapping, one for keys and one for modifiers, and each function is a linear search or a
 * scan over one of them. Nothing here talks to the server or keeps state, so the functions can be
 * called in any order and from any thread.
 */
#include "X11/X11Keys.h"

#include "HotKeys/HotKeys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include <algorithm>
#include <array>

namespace ferrow::platform::x11::keys {

namespace et = eventtap;
namespace hk = hotkeys;

namespace {

// One key seen three ways. The lookups search by keyCode or by keysym and take the first match, so
// both must stay unique in the table; a second row with the same value would never be found.
struct KeyRow {
    std::uint16_t keyCode;
    std::uint32_t keysym;
    const char* name;
};

// By position on the keyboard: the ANSI layout's codes, a US PC keyboard's symbols and the XKB
// names of the keys, which stay with the key whatever the layout types on it.
constexpr std::array keyTable{
    KeyRow{0, XKB_KEY_a, "AC01"},
    KeyRow{1, XKB_KEY_s, "AC02"},
    KeyRow{2, XKB_KEY_d, "AC03"},
    KeyRow{3, XKB_KEY_f, "AC04"},
    KeyRow{4, XKB_KEY_h, "AC06"},
    KeyRow{5, XKB_KEY_g, "AC05"},
    KeyRow{6, XKB_KEY_z, "AB01"},
    KeyRow{7, XKB_KEY_x, "AB02"},
    KeyRow{8, XKB_KEY_c, "AB03"},
    KeyRow{9, XKB_KEY_v, "AB04"},
    KeyRow{11, XKB_KEY_b, "AB05"},
    KeyRow{12, XKB_KEY_q, "AD01"},
    KeyRow{13, XKB_KEY_w, "AD02"},
    KeyRow{14, XKB_KEY_e, "AD03"},
    KeyRow{15, XKB_KEY_r, "AD04"},
    KeyRow{16, XKB_KEY_y, "AD06"},
    KeyRow{17, XKB_KEY_t, "AD05"},
    KeyRow{18, XKB_KEY_1, "AE01"},
    KeyRow{19, XKB_KEY_2, "AE02"},
    KeyRow{20, XKB_KEY_3, "AE03"},
    KeyRow{21, XKB_KEY_4, "AE04"},
    KeyRow{22, XKB_KEY_6, "AE06"},
    KeyRow{23, XKB_KEY_5, "AE05"},
    KeyRow{24, XKB_KEY_equal, "AE12"},
    KeyRow{25, XKB_KEY_9, "AE09"},
    KeyRow{26, XKB_KEY_7, "AE07"},
    KeyRow{27, XKB_KEY_minus, "AE11"},
    KeyRow{28, XKB_KEY_8, "AE08"},
    KeyRow{29, XKB_KEY_0, "AE10"},
    KeyRow{30, XKB_KEY_bracketright, "AD12"},
    KeyRow{31, XKB_KEY_o, "AD09"},
    KeyRow{32, XKB_KEY_u, "AD07"},
    KeyRow{33, XKB_KEY_bracketleft, "AD11"},
    KeyRow{34, XKB_KEY_i, "AD08"},
    KeyRow{35, XKB_KEY_p, "AD10"},
    KeyRow{36, XKB_KEY_Return, "RTRN"},
    KeyRow{37, XKB_KEY_l, "AC09"},
    KeyRow{38, XKB_KEY_j, "AC07"},
    KeyRow{39, XKB_KEY_apostrophe, "AC11"},
    KeyRow{40, XKB_KEY_k, "AC08"},
    KeyRow{41, XKB_KEY_semicolon, "AC10"},
    KeyRow{42, XKB_KEY_backslash, "BKSL"},
    KeyRow{43, XKB_KEY_comma, "AB08"},
    KeyRow{44, XKB_KEY_slash, "AB10"},
    KeyRow{45, XKB_KEY_n, "AB06"},
    KeyRow{46, XKB_KEY_m, "AB07"},
    KeyRow{47, XKB_KEY_period, "AB09"},
    KeyRow{48, XKB_KEY_Tab, "TAB"},
    KeyRow{49, XKB_KEY_space, "SPCE"},
    KeyRow{50, XKB_KEY_grave, "TLDE"},
    KeyRow{51, XKB_KEY_BackSpace, "BKSP"},
    KeyRow{53, XKB_KEY_Escape, "ESC"},
    KeyRow{54, XKB_KEY_Alt_R, "RALT"},
    KeyRow{55, XKB_KEY_Alt_L, "LALT"},
    KeyRow{56, XKB_KEY_Shift_L, "LFSH"},
    KeyRow{57, XKB_KEY_Caps_Lock, "CAPS"},
    KeyRow{58, XKB_KEY_Super_L, "LWIN"},
    KeyRow{59, XKB_KEY_Control_L, "LCTL"},
    KeyRow{60, XKB_KEY_Shift_R, "RTSH"},
    KeyRow{61, XKB_KEY_Super_R, "RWIN"},
    KeyRow{62, XKB_KEY_Control_R, "RCTL"},
    KeyRow{65, XKB_KEY_KP_Decimal, "KPDL"},
    KeyRow{67, XKB_KEY_KP_Multiply, "KPMU"},
    KeyRow{69, XKB_KEY_KP_Add, "KPAD"},
    KeyRow{71, XKB_KEY_Num_Lock, "NMLK"},
    KeyRow{75, XKB_KEY_KP_Divide, "KPDV"},
    KeyRow{76, XKB_KEY_KP_Enter, "KPEN"},
    KeyRow{78, XKB_KEY_KP_Subtract, "KPSU"},
    KeyRow{81, XKB_KEY_KP_Equal, "KPEQ"},
    KeyRow{82, XKB_KEY_KP_0, "KP0"},
    KeyRow{83, XKB_KEY_KP_1, "KP1"},
    KeyRow{84, XKB_KEY_KP_2, "KP2"},
    KeyRow{85, XKB_KEY_KP_3, "KP3"},
    KeyRow{86, XKB_KEY_KP_4, "KP4"},
    KeyRow{87, XKB_KEY_KP_5, "KP5"},
    KeyRow{88, XKB_KEY_KP_6, "KP6"},
    KeyRow{89, XKB_KEY_KP_7, "KP7"},
    KeyRow{91, XKB_KEY_KP_8, "KP8"},
    KeyRow{92, XKB_KEY_KP_9, "KP9"},
    KeyRow{96, XKB_KEY_F5, "FK05"},
    KeyRow{97, XKB_KEY_F6, "FK06"},
    KeyRow{98, XKB_KEY_F7, "FK07"},
    KeyRow{99, XKB_KEY_F3, "FK03"},
    KeyRow{100, XKB_KEY_F8, "FK08"},
    KeyRow{101, XKB_KEY_F9, "FK09"},
    KeyRow{103, XKB_KEY_F11, "FK11"},
    KeyRow{109, XKB_KEY_F10, "FK10"},
    KeyRow{111, XKB_KEY_F12, "FK12"},
    KeyRow{114, XKB_KEY_Insert, "INS"},
    KeyRow{115, XKB_KEY_Home, "HOME"},
    KeyRow{116, XKB_KEY_Prior, "PGUP"},
    KeyRow{117, XKB_KEY_Delete, "DELE"},
    KeyRow{118, XKB_KEY_F4, "FK04"},
    KeyRow{119, XKB_KEY_End, "END"},
    KeyRow{120, XKB_KEY_F2, "FK02"},
    KeyRow{121, XKB_KEY_Next, "PGDN"},
    KeyRow{122, XKB_KEY_F1, "FK01"},
    KeyRow{123, XKB_KEY_Left, "LEFT"},
    KeyRow{124, XKB_KEY_Right, "RGHT"},
    KeyRow{125, XKB_KEY_Down, "DOWN"},
    KeyRow{126, XKB_KEY_Up, "UP"},
};

// One modifier in the terms of both sides. A modifier has a left and a right key, and either
// symbol leads to the same flag.
struct ModifierRow {
    std::uint32_t carbon;
    std::uint16_t x;
    et::CGEventFlags flag;
    std::array<std::uint32_t, 2> keysyms;
};

// Adding a row here changes xModifiers, eventFlags and modifierFlag together. Caps Lock is a
// single key, so its symbol stands twice to fill the pair. Num Lock has no row, which is why its
// state bit and its key symbol give no flag.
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

// An empty result is the sign of an unknown code, since zero is a real one: code 0 gives
// XKB_KEY_a, while code 10 has no row and gives nothing.
std::optional<std::uint32_t> keysym(std::uint16_t keyCode) {
    auto row = std::ranges::find(keyTable, keyCode, &KeyRow::keyCode);
    return row == keyTable.end() ? std::nullopt : std::optional(row->keysym);
}

// The view points at a string literal of the table, so it stays valid for the life of the program
// and needs no copy. Code 50 gives "TLDE" under every layout.
std::optional<std::string_view> keyName(std::uint16_t keyCode) {
    auto row = std::ranges::find(keyTable, keyCode, &KeyRow::keyCode);
    return row == keyTable.end() ? std::nullopt : std::optional<std::string_view>(row->name);
}

// Goes from the symbol back to the code on the US table. XKB_KEY_A is first turned into XKB_KEY_a
// and gives code 0.
std::optional<std::uint16_t> keyCode(std::uint32_t keysym) {
    // Letters are found whatever their case, as Shift reports them upper-case.
    if (keysym >= XKB_KEY_A && keysym <= XKB_KEY_Z)
        keysym += XKB_KEY_a - XKB_KEY_A;
    // Letters are the one case folded above; another shifted symbol, such as the exclamation mark,
    // has no row and gives nothing. Keypad digits have symbols of their own, so KP_1 gives 83 and
    // the 1 of the main row gives 18.
    auto row = std::ranges::find(keyTable, keysym, &KeyRow::keysym);
    return row == keyTable.end() ? std::nullopt : std::optional(row->keyCode);
}

// Builds the mask bit by bit from the rows that match: cmdKey with shiftKey gives altMask |
// shiftMask, which is 8 | 1 = 9. Bits without a row are ignored, and no match leaves 0.
std::uint16_t xModifiers(std::uint32_t carbonModifiers) {
    std::uint16_t mask = 0;
    // Caps Lock is passed over although it has a row, because its state must not become part of
    // what a hot key asks for.
    for (const auto& row : modifierTable)
        if (row.carbon != hk::alphaLock && (carbonModifiers & row.carbon))
            mask |= row.x;
    return mask;
}

// The reverse direction, this time with Caps Lock. A state of 18 (lockMask 2 and numLockMask 16)
// gives just the Caps Lock flag, and button or group bits in the state match no row.
et::CGEventFlags eventFlags(std::uint16_t state) {
    et::CGEventFlags flags = 0;
    for (const auto& row : modifierTable)
        if (state & row.x)
            flags |= row.flag;
    return flags;
}

// Lets a caller tell a modifier key from an ordinary one: XKB_KEY_Super_R gives the option flag,
// XKB_KEY_a gives nothing.
std::optional<et::CGEventFlags> modifierFlag(std::uint32_t keysym) {
    for (const auto& row : modifierTable)
        if (std::ranges::find(row.keysyms, keysym) != row.keysyms.end())
            return row.flag;
    return std::nullopt;
}

} // namespace ferrow::platform::x11::keys
