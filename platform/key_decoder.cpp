/*
 * Turns the raw bytes a terminal sends into InputEvents that carry BIOS key codes, scan codes and
 * shift flags. Fed bytes pile up in the decoder's buffer, and next() cuts one item at a time off
 * its front through parse_one, which passes ESC on to escape and sequence, where the last byte
 * picks the function that builds the event. Parsers report how many bytes they used; a length of 0
 * leaves the buffer alone until more arrives. flush() sets final_, which makes them settle for
 * what is there. Sequences without a meaning come out as kind none and are swallowed in next().
 */
#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <vector>

#include "screen/keys.h"
#include "text/charset.h"

namespace sondrix {

namespace {

// A control sequence longer than this is garbage, not a key.
constexpr size_t longest_sequence = 64;
// Numbers are capped here while they are read, so a long run of digits cannot overflow an int: the
// largest step is 1048576 * 10 + 9.
constexpr int largest_parameter = 1 << 20;

// xterm and kitty modifier bits (the parameter minus 1).
constexpr int mod_shift = 1, mod_alt = 2, mod_ctrl = 4, mod_meta = 8;
constexpr int mod_caps_lock = 64, mod_num_lock = 128;

// The modifier bits do not tell left Shift from right, so Shift shows as the left one; Meta counts
// as Alt.
uint8_t bios_shift(int mods) {
    int flags = 0;
    if (mods & mod_shift) flags |= shift::left_shift;
    if (mods & mod_ctrl) flags |= shift::ctrl;
    if (mods & (mod_alt | mod_meta)) flags |= shift::alt;
    if (mods & mod_caps_lock) flags |= shift::caps_lock;
    if (mods & mod_num_lock) flags |= shift::num_lock;
    return static_cast<uint8_t>(flags);
}

// Keys without a character: the scan code alone and with each modifier.
struct NamedKey {
    uint8_t plain, shifted, ctrl, alt;
};

// f1 to f12 must stay in order and without gaps: the table below, named_of_tilde and the Linux
// console keys all reach them by adding to f1, f6 or f11. named_count sizes the table and stays
// last.
enum Named : int {
    f1,
    f2,
    f3,
    f4,
    f5,
    f6,
    f7,
    f8,
    f9,
    f10,
    f11,
    f12,
    home,
    up,
    page_up,
    left,
    right,
    end,
    down,
    page_down,
    insert,
    del,
    named_count
};

constexpr std::array<NamedKey, named_count> named_keys = [] {
    std::array<NamedKey, named_count> t{};
    for (int i = 0; i < 10; ++i) {
        auto n = static_cast<uint8_t>(i);
        t[i] = {static_cast<uint8_t>(scan::f1 + n), static_cast<uint8_t>(scan::shift_f1 + n),
                static_cast<uint8_t>(scan::ctrl_f1 + n), static_cast<uint8_t>(scan::alt_f1 + n)};
    }
    t[f11] = {scan::f11, 0x87, 0x89, 0x8B};
    t[f12] = {scan::f12, 0x88, 0x8A, 0x8C};
    t[home] = {scan::home, scan::home, 0x77, 0x97};
    t[up] = {scan::up, scan::up, 0x8D, 0x98};
    t[page_up] = {scan::page_up, scan::page_up, 0x84, 0x99};
    t[left] = {scan::left, scan::left, 0x73, 0x9B};
    t[right] = {scan::right, scan::right, 0x74, 0x9D};
    t[end] = {scan::end, scan::end, 0x75, 0x9F};
    t[down] = {scan::down, scan::down, 0x91, 0xA0};
    t[page_down] = {scan::page_down, scan::page_down, 0x76, 0xA1};
    t[insert] = {scan::insert, scan::insert, 0x92, 0xA2};
    t[del] = {scan::del, scan::del, 0x93, 0xA3};
    return t;
}();

InputEvent named_event(int which, int mods, KeyAction action = KeyAction::press) {
    const NamedKey& k = named_keys[which];
    uint8_t code = k.plain;
    if (mods & (mod_alt | mod_meta))
        code = k.alt;
    else if (mods & mod_ctrl)
        code = k.ctrl;
    else if (mods & mod_shift)
        code = k.shifted;
    InputEvent e;
    e.kind = InputKind::key;
    e.code = extended(code);
    e.scan = k.plain;
    e.shift = bios_shift(mods);
    e.action = action;
    return e;
}

// Scan codes of the letter keys, a to z, on the PC keyboard.
constexpr uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                     0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                     0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// ASCII letters only, which keeps the index into letter_scan within 0 to 25.
bool is_letter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
char32_t lower(char32_t c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

// Scan codes of the punctuation keys that give an Alt code of their own.
uint8_t punctuation_scan(char32_t c) {
    constexpr struct {
        char32_t c;
        uint8_t scan;
    } keys[] = {{'[', 0x1A},  {']', 0x1B}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29},
                {'\\', 0x2B}, {',', 0x33}, {'.', 0x34}, {'/', 0x35}};
    for (const auto& k : keys)
        if (k.c == c) return k.scan;
    // 0 tells char_code that there is no Alt code, and it goes on to its next rule.
    return 0;
}

// A key that may give a character, with the modifiers held.
uint16_t char_code(char32_t c, int mods) {
    // Terminals differ in whether Backspace sends 8 or 127, so both count as the same key.
    bool backspace = c == 8 || c == 127;
    // Alt is looked at before Ctrl. A character with no Alt code here, such as '!', falls through
    // to the rules below and gives its ordinary code; only the event's shift flags then show that
    // Alt was held.
    if (mods & (mod_alt | mod_meta)) {
        if (is_letter(c)) return extended(letter_scan[lower(c) - 'a']);
        if (c >= '1' && c <= '9') return extended(static_cast<uint8_t>(scan::alt_1 + (c - '1')));
        if (c == '0') return extended(scan::alt_1 + 9);
        // The codes run on along the digit row: 9 is alt_1 + 8, 0 is + 9, then '-' and '='.
        if (c == '-') return extended(scan::alt_1 + 10);
        if (c == '=') return extended(scan::alt_1 + 11);
        if (uint8_t punctuation = punctuation_scan(c)) return extended(punctuation);
        if (c == 13) return extended(scan::enter);
        if (c == 27) return extended(scan::esc);
        if (c == 9) return extended(0xA5);
        if (backspace) return extended(scan::backspace);
    }
    if (mods & mod_ctrl) {
        // Either case gives the control character: 'c' and 'C' both become 0x63 & 0x1F = 3.
        if (is_letter(c)) return static_cast<uint16_t>(lower(c) & 0x1F);
        if (c == 9) return extended(0x94);
        if (c == 13) return 10;
        if (backspace) return 127;
    }
    if (c == 9 && (mods & mod_shift)) return extended(scan::tab);
    if (backspace) return 8;
    // Enter, Esc and plain Tab leave here as themselves; cp437_of would give 0 for them.
    if (c < 0x20) return static_cast<uint16_t>(c);
    // A kitty report names the unshifted key, so Shift with 'a' has to be raised to 'A' here.
    // Letters that came in as capitals are left alone.
    if ((mods & mod_shift) && c >= 'a' && c <= 'z') c -= 32;
    return cp437_of(c);
}

uint8_t char_scan(char32_t c) {
    switch (c) {
    case 8:
    case 127:
        return scan::backspace;
    case 9:
        return scan::tab;
    case 13:
        return scan::enter;
    case 27:
        return scan::esc;
    default:
        return 0;
    }
}

InputEvent char_event(char32_t c, int mods, KeyAction action = KeyAction::press) {
    InputEvent e;
    e.kind = InputKind::key;
    e.code = char_code(c, mods);
    e.scan = char_scan(c);
    e.shift = bios_shift(mods);
    e.action = action;
    return e;
}

// Parameters of a control sequence: numbers split by ';', sub-numbers by ':'.
struct Parameters {
    // list[i][sub], with -1 for a number left out: "1:2;;5" becomes {1, 2}, {-1}, {5}. at() gives
    // its fallback for -1 just as for a position that is not there.
    std::vector<std::vector<int>> list;
    int at(size_t i, size_t sub = 0, int fallback = 0) const {
        if (i >= list.size() || sub >= list[i].size() || list[i][sub] < 0) return fallback;
        return list[i][sub];
    }
    // The modifier bits and the event type of parameter i ("mods:type").
    int mods(size_t i) const { return std::max(at(i, 0, 1), 1) - 1; }
    KeyAction action(size_t i) const {
        // "1;5:3" reads as mods 4 (Ctrl) and a release; a missing or unknown type counts as a
        // press.
        int type = at(i, 1, 1);
        return type == 2 ? KeyAction::repeat : type == 3 ? KeyAction::release : KeyAction::press;
    }
};

Parameters parse_parameters(std::string_view text) {
    Parameters p;
    // There is one parameter from the start, so even empty text gives {-1} and list.back() is
    // valid.
    p.list.emplace_back();
    int value = -1;
    for (char ch : text) {
        if (ch >= '0' && ch <= '9') {
            value = std::min((value < 0 ? 0 : value) * 10 + (ch - '0'), largest_parameter);
        } else if (ch == ':' || ch == ';') {
            p.list.back().push_back(value);
            value = -1;
            if (ch == ';') p.list.emplace_back();
        }
    }
    p.list.back().push_back(value);
    return p;
}

// The numbers skip 16 and 22, so each run has its own offset: 15 is f5, 17 is f6, 21 is f10 and 24
// is f12. -1 means no such key.
int named_of_tilde(int number) {
    switch (number) {
    case 1:
    case 7:
        return home;
    case 2:
        return insert;
    case 3:
        return del;
    case 4:
    case 8:
        return end;
    case 5:
        return page_up;
    case 6:
        return page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return f1 + number - 11;
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return f6 + number - 17;
    case 23:
    case 24:
        return f11 + number - 23;
    default:
        return -1;
    }
}

int named_of_final(char final) {
    switch (final) {
    case 'A':
        return up;
    case 'B':
        return down;
    case 'C':
        return right;
    case 'D':
        return left;
    case 'H':
        return home;
    case 'F':
        return end;
    case 'P':
        return f1;
    case 'Q':
        return f2;
    case 'R':
        return f3;
    case 'S':
        return f4;
    default:
        return -1;
    }
}

// Kitty's codes for keys that have no character of their own.
constexpr int kitty_first_modifier = 57441; // left Shift .. right Meta, then AltGr
constexpr int kitty_last_modifier = 57453;
constexpr int kitty_keypad_0 = 57399;
constexpr int kitty_keypad_enter = 57414;
constexpr int kitty_keypad_left = 57417; // left right up down pgup pgdn home end ins del
constexpr int kitty_keypad_delete = 57426;
constexpr int kitty_private_area = 57344;

// Parameter 0 is the key, with its shifted character as sub-number 1 if the terminal sends it;
// parameter 1 holds the modifiers and the event type.
InputEvent kitty_key(const Parameters& p) {
    int code = p.at(0);
    int mods = p.mods(1);
    KeyAction action = p.action(1);
    if (code >= kitty_first_modifier && code <= kitty_last_modifier) {
        InputEvent e;
        e.kind = InputKind::modifiers;
        e.shift = bios_shift(mods);
        e.action = action;
        return e;
    }
    if (code >= kitty_keypad_0 && code < kitty_keypad_0 + 10)
        return char_event(static_cast<char32_t>('0' + code - kitty_keypad_0), mods, action);
    if (code == kitty_keypad_enter) return char_event(13, mods, action);
    if (code >= kitty_keypad_left && code <= kitty_keypad_delete) {
        // Must follow the order of kitty's codes, as the code's distance from kitty_keypad_left is
        // the index: 57417 is left, 57426 is del.
        constexpr int pad[] = {left, right, up, down, page_up, page_down, home, end, insert, del};
        return named_event(pad[code - kitty_keypad_left], mods, action);
    }
    // A missing number reads as 0. Private-area codes not handled above stand for no character and
    // are dropped.
    if (code <= 0 || code >= kitty_private_area) return InputEvent{};
    auto c = static_cast<char32_t>(code);
    // The terminal knows its layout, so its shifted character is preferred: "49:33;2" is the key
    // '1' with Shift and gives '!'.
    int shifted = p.at(0, 1, -1);
    if ((mods & mod_shift) && shifted > 0) c = static_cast<char32_t>(shifted);
    return char_event(c, mods, action);
}

InputEvent mouse_report(const Parameters& p, char final) {
    // One number packs the button (low two bits), Shift 4, Alt 8, Ctrl 16, motion 32 and wheel 64.
    // For example 65 is 64 + 1: wheel set, button 1.
    int b = p.at(0);
    InputEvent e;
    e.kind = InputKind::mouse;
    e.button = b & 3;
    e.wheel = (b & 64) != 0;
    e.motion = (b & 32) != 0;
    e.released = final == 'm';
    e.column = p.at(1, 0, 1);
    e.row = p.at(2, 0, 1);
    int mods = 0;
    if (b & 4) mods |= mod_shift;
    if (b & 8) mods |= mod_alt;
    if (b & 16) mods |= mod_ctrl;
    e.shift = bios_shift(mods);
    return e;
}

// The prefix is judged before the final byte, so a private reply that ends in a letter such as 'A'
// is not taken for a key.
InputEvent control_sequence(char prefix, const Parameters& p, char final) {
    if (prefix == '<')
        return (final == 'M' || final == 'm') ? mouse_report(p, final) : InputEvent{};
    if (prefix == '?' && final == 'u') {
        InputEvent e;
        e.kind = InputKind::kitty_flags;
        e.flags = p.at(0);
        return e;
    }
    if (prefix != 0) return InputEvent{};
    if (final == '~') {
        int which = named_of_tilde(p.at(0));
        return which < 0 ? InputEvent{} : named_event(which, p.mods(1), p.action(1));
    }
    if (final == 'u') return kitty_key(p);
    if (final == 'Z') return char_event(9, mod_shift); // Shift-Tab
    // CSI row;col R is also a cursor report, which is never asked for here.
    int which = named_of_final(final);
    return which < 0 ? InputEvent{} : named_event(which, p.mods(1), p.action(1));
}

// SS3 sequences: cursor keys in application mode, F1 to F4, the keypad.
InputEvent single_shift(const Parameters& p, char final) {
    // The modifiers are the second parameter if there is one, else the first: both "1;5" and "5"
    // before P mean Ctrl-F1, and no number at all means no modifiers.
    int mods = p.list.size() > 1 ? p.mods(1) : p.mods(0);
    if (final == 'M') return char_event(13, mods);
    if (final >= 'j' && final <= 'y') {
        // The letters j to y stand for these 16 characters in order: 'p' - 'j' is 6, which is '0'.
        constexpr char keypad[] = "*+,-./0123456789";
        return char_event(static_cast<char32_t>(keypad[final - 'j']), mods);
    }
    int which = named_of_final(final);
    return which < 0 ? InputEvent{} : named_event(which, mods);
}

// Length of the UTF-8 sequence a lead byte starts; 0 for a stray byte.
size_t utf8_length(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

struct Parsed {
    size_t length = 0; // 0: more bytes are needed
    InputEvent event;
};

Parsed taken(size_t length, InputEvent event) {
    return {length, event};
}

// A control sequence whose introducer (ESC [ or ESC O) ends at start.
Parsed sequence(std::string_view s, size_t start, bool ss3, bool final) {
    size_t i = start;
    char prefix = 0;
    if (!ss3 && i < s.size() && (s[i] == '<' || s[i] == '=' || s[i] == '>' || s[i] == '?'))
        prefix = s[i++];
    size_t params = i;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == ';' || s[i] == ':')) ++i;
    // Intermediate bytes are stepped over to reach the final byte. They stay in the text given to
    // parse_parameters, which ignores them.
    if (!ss3) {
        while (i < s.size() && s[i] >= 0x20 && s[i] <= 0x2F) ++i;
    }
    // Out of bytes before a final byte: wait for more, unless flushed or already too long, in
    // which case the whole buffer is dropped.
    if (i >= s.size()) {
        if (!final && s.size() < longest_sequence) return {};
        return taken(s.size(), InputEvent{});
    }
    char last = s[i];
    // The byte that broke the sequence is not consumed, so an ESC in the middle starts a sequence
    // of its own on the next call.
    if (last < 0x40 || last > 0x7E) return taken(i, InputEvent{}); // broken off: drop it
    Parameters p = parse_parameters(s.substr(params, i - params));
    return taken(i + 1, ss3 ? single_shift(p, last) : control_sequence(prefix, p, last));
}

Parsed escape(std::string_view s, bool final) {
    // A lone ESC may be the Esc key or the start of a sequence; only a flush decides for the key.
    if (s.size() == 1) return final ? taken(1, char_event(27, 0)) : Parsed{};
    char second = s[1];
    if (second == '[' || second == 'O') {
        // Alone, ESC [ and ESC O are Alt-[ and Alt-O typed.
        if (s.size() == 2) return final ? taken(2, char_event(second, mod_alt)) : Parsed{};
        if (second == '[' && s[2] == '[') { // Linux console F1 to F5
            if (s.size() == 3) return final ? taken(3, InputEvent{}) : Parsed{};
            char k = s[3];
            return taken(4, k >= 'A' && k <= 'E' ? named_event(f1 + (k - 'A'), 0) : InputEvent{});
        }
        return sequence(s, 2, second == 'O', final);
    }
    auto c = static_cast<unsigned char>(second);
    // Only the first ESC is taken, as the Esc key; the byte after it may begin a sequence or a
    // UTF-8 character and is parsed afresh.
    if (c == 0x1B || c >= 0x80) return taken(1, char_event(27, 0));
    return taken(2, char_event(c == 0x7F ? 127 : c, mod_alt));
}

// s must not be empty, which the loop in next() sees to.
Parsed parse_one(std::string_view s, bool final) {
    auto c = static_cast<unsigned char>(s[0]);
    if (c == 0x1B) return escape(s, final);
    if (c == 0) return taken(1, InputEvent{});
    if (c < 0x80) return taken(1, char_event(c, 0));
    size_t n = utf8_length(c);
    if (n == 0) return taken(1, InputEvent{});
    if (s.size() < n) return final ? taken(1, InputEvent{}) : Parsed{};
    // Keeps the payload bits of the lead byte: for n = 2 the mask is 0x1F, so C3 A9 gives 3, then
    // 3 << 6 | 0x29 = 0xE9.
    char32_t cp = c & (0xFF >> (n + 1));
    for (size_t i = 1; i < n; ++i) {
        auto b = static_cast<unsigned char>(s[i]);
        // Drops the bytes before the one that does not fit, which is then read as a new start.
        if ((b & 0xC0) != 0x80) return taken(i, InputEvent{});
        cp = (cp << 6) | (b & 0x3F);
    }
    InputEvent e = char_event(cp, 0);
    // A typed character outside the code page is dropped here, whereas kitty_key still passes such
    // a key on with code 0.
    if (e.code == 0) e.kind = InputKind::none;
    return taken(n, e);
}

} // namespace

uint8_t cp437_of(char32_t c) {
    if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
    // Only the upper half is searched, so the glyphs of bytes below 0x20 are not found and give 0
    // too.
    for (int i = 0x80; i < 0x100; ++i) {
        if (cp437_to_unicode[i] == c) return static_cast<uint8_t>(i);
    }
    return 0;
}

bool InputDecoder::next(InputEvent& event) {
    while (!buffer_.empty()) {
        Parsed p = parse_one(buffer_, final_);
        // Happens only while final_ is unset; once it is set, every parser takes at least one byte
        // and the buffer drains.
        if (p.length == 0) return false;
        buffer_.erase(0, p.length);
        // final_ holds until the buffer is empty, so call next() until it returns false before
        // feeding again; bytes added earlier would not be waited for either.
        if (buffer_.empty()) final_ = false;
        if (p.event.kind != InputKind::none) {
            event = p.event;
            return true;
        }
    }
    final_ = false;
    return false;
}

void InputDecoder::flush() {
    // With nothing waiting this stays false, so an idle timeout does not cut short the next
    // sequence.
    final_ = !buffer_.empty();
}

} // namespace sondrix
