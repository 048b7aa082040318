// Never built into a program: tools/check-vocabulary compiles it twice. As it stands it uses the
// vocabularies as meant and must compile. With MISUSE defined, each line marked "refused" passes
// text, a misspelt name, a bare number or one vocabulary's value for another's where a vocabulary
// is asked for, and each must be a compile error of its own.

#include "Pierwick/core/ModifierKeys.h"
#include "Platform/Accessibility.h"
#include "Platform/Events.h"
#include "Platform/HotKeys.h"
#include "Platform/X11/X11AtomTable.h"

#include <string>
#include <string_view>

using namespace pierwick;
using platform::AXAttribute;

using platform::InputEvent;

// Everything arrives by reference, so no platform object has to be made: compiling the body is the
// whole test, and the values matter only for their types.
void use(platform::Accessibility& ax, platform::HotKeys& keys, const x11::X11AtomTable& atoms,
         const platform::Element& e, platform::Events& events) {
    platform::HotKeys::HotKeyRef ref = 0;
    ax.copyAttributeValue(e, AXAttribute::position);
    ax.setAttributeValue(e, AXAttribute::minimized, platform::Value(true));
    ax.performAction(e, platform::AXAction::raise);
    ax.addNotification(1, e, platform::AXNotification::moved);
    // The handler takes an AXNotification, the same type addNotification is given; its refused
    // twin below takes a string there.
    ax.createObserver(1, [](const platform::Element&, platform::AXNotification) {});
    bool standard = *ax.copyAttributeValue(e, AXAttribute::subrole).value->asSubrole() ==
                    platform::AXSubrole::standardWindow;
    (void)atoms[x11::Atom::NetWmState];
    // The lambda's return type is deduced from noErr, so it is HotKeyStatus without being spelled
    // out. Returning 0 instead would make it int, which is the refused case.
    keys.installHandler([](const platform::HotKeyEvent&) { return platform::HotKeyStatus::noErr; }, ref);
    bool taken = keys.registerHotKey(platform::KeyCode::leftArrow, platform::HotKeyModifiers::control, {},
                                     ref) == platform::HotKeyStatus::eventHotKeyExistsErr;
    (void)standard, (void)taken;
    // Joining two values with | gives ModifierKeys again, and insert and contains take that same
    // type, so no step passes through a number.
    ModifierKeys held = ModifierKeys::control | ModifierKeys::option;
    held.insert(ModifierKeys::shift);
    bool holdsControl = held.contains(ModifierKeys::control);
    (void)holdsControl;
    // An event type is not a mask. maskBit turns one into the other, and | of two masks is still
    // an EventMask.
    const platform::EventMask clicks =
        InputEvent::maskBit(InputEvent::leftMouseDown) | InputEvent::maskBit(InputEvent::leftMouseUp);
    // The tap's handler receives the type as an argument of its own beside the event, so both
    // parameters must fit.
    events.createSessionTap(
        clicks, [](InputEvent::Type type, const InputEvent&) { return type == InputEvent::leftMouseDown; });
    // A single maskBit result is already a whole mask and needs no joining.
    events.addGlobalMonitor(InputEvent::maskBit(InputEvent::scrollWheel),
                            [](const InputEvent& event) { (void)(event.type == InputEvent::scrollWheel); });
#ifdef MISUSE
    // clang-format off
    ax.copyAttributeValue(e, "AXPosition");                                               // refused
    // This one fails on name lookup, whatever conversions exist: a misspelt constant is an unknown
    // member, where misspelt text would have compiled.
    ax.copyAttributeValue(e, AXAttribute::postion);                                       // refused
    // The text is a std::string here and a literal above, so neither form may convert to an
    // attribute.
    ax.setAttributeValue(e, std::string("AXMinimized"), platform::Value(true));           // refused
    ax.performAction(e, "AXRaise");                                                       // refused
    ax.addNotification(1, e, "AXMoved");                                                  // refused
    ax.createObserver(1, [](const platform::Element&, const std::string&) {});            // refused
    // The left side is the accepted expression from above, so only the comparison with text can be
    // the error.
    standard = *ax.copyAttributeValue(e, AXAttribute::subrole).value->asSubrole() == "AXStandardWindow"; // refused
    (void)AXAttribute(std::string_view("AXTitle"));                                       // refused
    (void)atoms["_NET_WM_STATE"];                                                         // refused
    (void)atoms[x11::Atom::NetWmStat];                                                    // refused
    // The call itself is correct; what must fail is comparing its status with a bare number.
    taken = keys.registerHotKey(platform::KeyCode::leftArrow, platform::HotKeyModifiers::control, {}, ref) == -9878; // refused
    // Both arguments are proper values but swapped. With plain integers this would compile and
    // register the wrong key.
    keys.registerHotKey(platform::HotKeyModifiers::control, platform::KeyCode::leftArrow, {}, ref); // refused
    keys.registerHotKey(123, 0x1000, {}, ref);                                            // refused
    // The name `control` exists in both vocabularies; the type is what keeps an event flag from
    // passing as a hot key modifier.
    keys.registerHotKey(platform::KeyCode::leftArrow, platform::EventFlags::control, {}, ref); // refused
    // A status must not turn into an int on its way out either, or the number could then be
    // compared with anything.
    int status = keys.unregisterHotKey(ref);                                              // refused
    keys.installHandler([](const platform::HotKeyEvent&) { return 0; }, ref);             // refused
    held.insert(8);                                                                       // refused
    holdsControl = held.contains(4);                                                      // refused
    // One typed operand is not enough: | must not accept a number on its other side.
    held = ModifierKeys::control | 2;                                                     // refused
    // A bare event type where a mask belongs, the slip of leaving out maskBit. As an integer it
    // would compile and select other events.
    events.createSessionTap(InputEvent::leftMouseDown, [](InputEvent::Type, const InputEvent&) { return false; }); // refused
    events.addGlobalMonitor(0x46, [](const InputEvent&) {});                              // refused
    // Here the left half is a proper mask, so the refusal has to come from | itself and not from
    // the parameter.
    events.addGlobalMonitor(InputEvent::maskBit(InputEvent::leftMouseUp) | InputEvent::leftMouseDown, [](const InputEvent&) {}); // refused
    // The mask is right and the handler is wrong: an event type must not convert to the integer
    // parameter, so the lambda cannot serve as the callback.
    events.createSessionTap(clicks, [](std::uint32_t type, const InputEvent&) { return type == 1; }); // refused
    (void)InputEvent::maskBit(1);                                                         // refused
    (void)(InputEvent{}.type == 5);                                                       // refused
    // clang-format on
#endif
}
