/*
 * Loads the server's keymap through xkbcommon and answers lookups between the app's key codes,
 * keysyms, X key codes, text and modifier masks. The constructor sets up XKB, loads the keymap,
 * finds Num Lock's modifier and then subscribes to events; a new keyboard or map event repeats the
 * loading, so lookups follow the server. readNumLock() searches the loaded keymap and therefore
 * comes after load(). Without XKB there is no keymap: key code searches come back empty and text
 * is absent, while the static conversions still work.
 */
#include "X11Keymap.h"

#include "Platform/Events.h"

// xcb's XKB header names a member `explicit`, a keyword of C++.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>

#include <algorithm>
#include <map>

namespace pierwick::x11 {

namespace {
// The app's virtual key codes (the positions of a US keyboard) of the keys that type characters:
// index = key code.
constexpr char kTyping[] = "asdfhgzxcv\0bqweryt123465=97-80]ou[ip\0lj'k;\\,/nm.\0\0`";

// The keys that type no character, by name.
const std::map<platform::KeyCode, xkb_keysym_t>& namedKeys() {
    using platform::KeyCode;
    // Built on the first call and shared, so keysym() and virtualKeyCode() read the same pairs in
    // opposite directions.
    static const std::map<KeyCode, xkb_keysym_t> keys{
        {KeyCode::returnKey, XKB_KEY_Return},
        {KeyCode::tab, XKB_KEY_Tab},
        {KeyCode::space, XKB_KEY_space},
        {KeyCode::deleteKey, XKB_KEY_BackSpace},
        {KeyCode::escape, XKB_KEY_Escape},
        {KeyCode::forwardDelete, XKB_KEY_Delete},
        {KeyCode::help, XKB_KEY_Help},
        {KeyCode::home, XKB_KEY_Home},
        {KeyCode::end, XKB_KEY_End},
        {KeyCode::pageUp, XKB_KEY_Prior},
        {KeyCode::pageDown, XKB_KEY_Next},
        {KeyCode::leftArrow, XKB_KEY_Left},
        {KeyCode::rightArrow, XKB_KEY_Right},
        {KeyCode::downArrow, XKB_KEY_Down},
        {KeyCode::upArrow, XKB_KEY_Up},
        {KeyCode::f1, XKB_KEY_F1},
        {KeyCode::f2, XKB_KEY_F2},
        {KeyCode::f3, XKB_KEY_F3},
        {KeyCode::f4, XKB_KEY_F4},
        {KeyCode::f5, XKB_KEY_F5},
        {KeyCode::f6, XKB_KEY_F6},
        {KeyCode::f7, XKB_KEY_F7},
        {KeyCode::f8, XKB_KEY_F8},
        {KeyCode::f9, XKB_KEY_F9},
        {KeyCode::f10, XKB_KEY_F10},
        {KeyCode::f11, XKB_KEY_F11},
        {KeyCode::f12, XKB_KEY_F12},
        {KeyCode::f13, XKB_KEY_F13},
        {KeyCode::f14, XKB_KEY_F14},
        {KeyCode::f15, XKB_KEY_F15},
        {KeyCode::f16, XKB_KEY_F16},
        {KeyCode::f17, XKB_KEY_F17},
        {KeyCode::f18, XKB_KEY_F18},
        {KeyCode::f19, XKB_KEY_F19},
        {KeyCode::f20, XKB_KEY_F20},
        {KeyCode::keypadEnter, XKB_KEY_KP_Enter},
    };
    return keys;
}
} // namespace

// device_ stays -1 unless the XKB setup succeeds, and load() and the event selection both test it.
X11Keymap::X11Keymap(X11Connection& x) : x_(x) {
    context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    std::uint8_t firstEvent = 0;
    if (context_ && xkb_x11_setup_xkb_extension(
                        x_.c(), XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                        XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &firstEvent, nullptr)) {
        // XKB sends all its events under this one response type; handle() tells them apart by
        // their second byte.
        xkbEvent_ = firstEvent;
        device_ = xkb_x11_get_core_keyboard_device_id(x_.c());
    }
    load();
    readNumLock();
    if (device_ >= 0) {
        const std::uint16_t parts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                    XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                    XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
        xcb_xkb_select_events_details_t details{};
        details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
        details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
        // Map events are chosen by the two `parts` masks (which bits to change, and their new
        // values), new-keyboard events by the matching pair in `details`. The zeros before them
        // clear nothing and select no event type wholesale, which would bypass those details.
        xcb_xkb_select_events_aux(x_.c(), static_cast<xcb_xkb_device_spec_t>(device_),
                                  XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY, 0,
                                  0, parts, parts, &details);
    }
    // Subscribed last, so that handle() finds the device, the keymap and the event base already
    // set.
    handler_ = x_.subscribe([this](const xcb_generic_event_t& e) { handle(e); });
}

// The subscription ends first, so no event can reach handle() once the keymap is released.
X11Keymap::~X11Keymap() {
    x_.unsubscribe(handler_);
    if (keymap_) xkb_keymap_unref(keymap_);
    if (context_) xkb_context_unref(context_);
}

// The old keymap is released only once a new one has been built, so a failed reload leaves the
// lookups working with the previous one.
void X11Keymap::load() {
    if (device_ < 0) return;
    xkb_keymap* fresh =
        xkb_x11_keymap_new_from_device(context_, x_.c(), device_, XKB_KEYMAP_COMPILE_NO_FLAGS);
    x_.replied();
    if (!fresh) return;
    if (keymap_) xkb_keymap_unref(keymap_);
    keymap_ = fresh;
}

// The reply is a flat table with keycodes_per_modifier entries for each of the eight modifiers, in
// the order of their mask bits. With 4 entries each, a Num Lock key code at index 16 belongs to
// modifier 4 and gives 1 << 4 = 0x10 (Mod2). Without a match or a reply numLock_ stays 0, which
// lockVariants() takes as no Num Lock; with several matches the last modifier counts.
void X11Keymap::readNumLock() {
    numLock_ = 0;
    const auto numLockKeys = keycodes(XKB_KEY_Num_Lock);
    auto r = x_.reply(xcb_get_modifier_mapping_reply(x_.c(), xcb_get_modifier_mapping(x_.c()), nullptr));
    if (!r) return;
    const xcb_keycode_t* map = xcb_get_modifier_mapping_keycodes(r.get());
    const int perModifier = r->keycodes_per_modifier;
    for (int mod = 0; mod < 8; ++mod)
        for (int i = 0; i < perModifier; ++i)
            if (std::count(numLockKeys.begin(), numLockKeys.end(), map[mod * perModifier + i]))
                numLock_ = static_cast<std::uint16_t>(1u << mod);
}

void X11Keymap::handle(const xcb_generic_event_t& e) {
    // The top bit marks events another client sent with SendEvent and is not part of the type.
    const std::uint8_t type = e.response_type & 0x7f;
    if (type == XCB_MAPPING_NOTIFY) {
        // A core mapping event rereads only the modifier table; the keymap itself is replaced on
        // XKB events.
        readNumLock();
    } else if (xkbEvent_ && type == xkbEvent_) {
        const std::uint8_t xkbType = reinterpret_cast<const std::uint8_t*>(&e)[1];
        if (xkbType == XCB_XKB_NEW_KEYBOARD_NOTIFY || xkbType == XCB_XKB_MAP_NOTIFY) {
            load();
            readNumLock();
        }
    }
}

xkb_keysym_t X11Keymap::keysym(platform::KeyCode key) {
    // Tested before the cast, which would turn 0x10000 into 0, the code of 'a'.
    if (rawValue(key) > 0xFFFF) return 0;
    const auto keyCode = static_cast<std::uint16_t>(rawValue(key));
    // Latin-1 keysyms equal their character codes, so the character is the answer: code 0 gives
    // 'a', keysym 0x61. A zero in the table is a gap, and such codes go on to the named keys, as
    // do codes past its end.
    if (keyCode < sizeof kTyping - 1 && kTyping[keyCode]) return static_cast<unsigned char>(kTyping[keyCode]);
    auto it = namedKeys().find(key);
    return it == namedKeys().end() ? 0 : it->second;
}

// Matches by what the key types on the first level of the first layout, even while another layout
// is active. With a French first layout the key in the US Q position types 'a' and so gives code
// 0. Keys with no keysym there, or with several, have no code.
std::optional<platform::KeyCode> X11Keymap::virtualKeyCode(xcb_keycode_t keycode) const {
    if (!keymap_) return std::nullopt;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap_, keycode, 0, 0, &syms) != 1) return std::nullopt;
    for (auto& [code, sym] : namedKeys())
        if (sym == syms[0]) return code;
    for (std::uint16_t code = 0; code < sizeof kTyping - 1; ++code)
        if (kTyping[code] && static_cast<unsigned char>(kTyping[code]) == syms[0])
            return platform::KeyCode{code};
    return std::nullopt;
}

// Key codes come out in ascending order, so callers that take front() get the lowest one. The
// bound of 256 keeps the cast to the eight-bit X key code from wrapping.
std::vector<xcb_keycode_t> X11Keymap::keycodes(xkb_keysym_t sym) const {
    std::vector<xcb_keycode_t> out;
    if (!keymap_ || sym == 0) return out;
    for (xkb_keycode_t k = xkb_keymap_min_keycode(keymap_); k <= xkb_keymap_max_keycode(keymap_) && k < 256;
         ++k) {
        const xkb_keysym_t* syms = nullptr;
        const int n = xkb_keymap_key_get_syms_by_level(keymap_, k, 0, 0, &syms);
        if (n == 1 && syms[0] == sym) out.push_back(static_cast<xcb_keycode_t>(k));
    }
    return out;
}

std::optional<std::string> X11Keymap::text(xcb_keycode_t keycode, std::uint16_t modifiers) {
    if (!keymap_) return std::nullopt;
    // The current layout is the server's keyboard state now.
    xkb_state* state = xkb_x11_state_new_from_device(keymap_, x_.c(), device_);
    x_.replied();
    if (!state) return std::nullopt;
    // Only the layout counts of that state: the modifiers are the ones asked for, not those held.
    const xkb_layout_index_t layout = xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE);
    // The modifiers asked for go in as held down, with latched and locked ones at 0, so an active
    // Caps Lock does not change the text. The effective layout goes in as the locked one alone:
    // xkbcommon adds the held, latched and locked layouts, and zeros for the other two keep the
    // sum right.
    xkb_state_update_mask(state, keymapMask(modifiers), 0, 0, 0, 0, layout);
    char buffer[64] = {};
    xkb_state_key_get_utf8(state, keycode, buffer, sizeof buffer);
    xkb_state_unref(state);
    return std::string(buffer);
}

// A keymap may number its modifiers differently from X, so each bit is translated by name: 0x41
// has bits 0 and 6 and looks up Shift and Mod4. A name the keymap lacks adds nothing to the mask.
xkb_mod_mask_t X11Keymap::keymapMask(std::uint16_t modifiers) const {
    // The eight real modifiers in the order of their X mask bits.
    static constexpr const char* kReal[] = {
        XKB_MOD_NAME_SHIFT, XKB_MOD_NAME_CAPS, XKB_MOD_NAME_CTRL, "Mod1", "Mod2", "Mod3", "Mod4", "Mod5"};
    xkb_mod_mask_t mask = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
        if (!(modifiers & (1u << bit))) continue;
        const xkb_mod_index_t index = xkb_keymap_mod_get_index(keymap_, kReal[bit]);
        if (index != XKB_MOD_INVALID) mask |= xkb_mod_mask_t{1} << index;
    }
    return mask;
}

// Control with shift gives 0x04 | 0x01 = 0x05. Lock keys are never in the result; lockVariants()
// adds them for grabs.
std::uint16_t X11Keymap::mask(platform::HotKeyModifiers keys) {
    using platform::HotKeyModifiers;
    std::uint16_t m = 0;
    if (contains(keys, HotKeyModifiers::control)) m |= XCB_MOD_MASK_CONTROL;
    if (contains(keys, HotKeyModifiers::option)) m |= XCB_MOD_MASK_1;
    if (contains(keys, HotKeyModifiers::shift)) m |= XCB_MOD_MASK_SHIFT;
    if (contains(keys, HotKeyModifiers::command)) m |= XCB_MOD_MASK_4;
    return m;
}

// Uses the same X modifiers as mask(), so the two results can be compared. Caps Lock is dropped,
// so a state passed through flags() and back loses it.
std::uint16_t X11Keymap::fromFlags(platform::EventFlags flags) {
    using platform::EventFlags;
    std::uint16_t m = 0;
    if (contains(flags, EventFlags::control)) m |= XCB_MOD_MASK_CONTROL;
    if (contains(flags, EventFlags::option)) m |= XCB_MOD_MASK_1;
    if (contains(flags, EventFlags::shift)) m |= XCB_MOD_MASK_SHIFT;
    if (contains(flags, EventFlags::command)) m |= XCB_MOD_MASK_4;
    return m;
}

// Num Lock's modifier and the other X modifiers without a test here leave no trace in the flags.
platform::EventFlags X11Keymap::flags(std::uint16_t state) {
    using platform::EventFlags;
    EventFlags f = EventFlags::none;
    if (state & XCB_MOD_MASK_LOCK) f = f | EventFlags::capsLock;
    if (state & XCB_MOD_MASK_SHIFT) f = f | EventFlags::shift;
    if (state & XCB_MOD_MASK_CONTROL) f = f | EventFlags::control;
    if (state & XCB_MOD_MASK_1) f = f | EventFlags::option;
    if (state & XCB_MOD_MASK_4) f = f | EventFlags::command;
    return f;
}

// For control (0x04) with Num Lock on 0x10 the variants are 0x04, 0x06, 0x14 and 0x16; without a
// Num Lock modifier only the first two.
std::vector<std::uint16_t> X11Keymap::lockVariants(std::uint16_t modifiers) const {
    std::vector<std::uint16_t> out{modifiers, static_cast<std::uint16_t>(modifiers | XCB_MOD_MASK_LOCK)};
    if (numLock_) {
        out.push_back(modifiers | numLock_);
        out.push_back(modifiers | numLock_ | XCB_MOD_MASK_LOCK);
    }
    return out;
}

// The order is control, option, shift, command. A modifier whose left-hand key is not in the
// keymap is skipped, so the list can be shorter than the number of bits in the mask.
std::vector<xcb_keycode_t> X11Keymap::modifierKeys(std::uint16_t modifiers) const {
    std::vector<xcb_keycode_t> out;
    auto add = [&](std::uint16_t mask, xkb_keysym_t sym) {
        if (!(modifiers & mask)) return;
        auto codes = keycodes(sym);
        if (!codes.empty()) out.push_back(codes.front());
    };
    add(XCB_MOD_MASK_CONTROL, XKB_KEY_Control_L);
    add(XCB_MOD_MASK_1, XKB_KEY_Alt_L);
    add(XCB_MOD_MASK_SHIFT, XKB_KEY_Shift_L);
    add(XCB_MOD_MASK_4, XKB_KEY_Super_L);
    return out;
}

} // namespace pierwick::x11
