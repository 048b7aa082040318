#pragma once
// The simulated desktop's Accessibility interface: each running application's tree of elements,
// its windows backed by the window server's windows (position, size, title, minimised state read and
// written live), extra elements a test adds, per-attribute read failures and write refusals, actions,
// a response delay per application against each element's messaging time-out, hit testing,
// notifications, and a journal of every write and action in order.

#include "Platform/Accessibility.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pierwick::sim {

class SimDesktop;
struct SimWindow;

class SimAccessibility final : public platform::Accessibility {
  public:
    explicit SimAccessibility(SimDesktop& desktop);

    platform::Element createSystemWide() override;
    platform::Element createApplication(int pid) override;
    Copied copyAttributeValue(const platform::Element& element, platform::AXAttribute attribute) override;
    platform::AXError setAttributeValue(const platform::Element& element, platform::AXAttribute attribute,
                                        const platform::AttributeValue& value) override;
    platform::AXError setFrame(const platform::Element& window, const platform::TopLeftRect& frame) override;
    platform::AXError isAttributeSettable(const platform::Element& element, platform::AXAttribute attribute,
                                          bool& settable) override;
    platform::AXError performAction(const platform::Element& element, platform::AXAction action) override;
    platform::AXError setMessagingTimeout(const platform::Element& element, float seconds) override;
    platform::AXError copyElementAtPosition(const platform::Element& element, float x, float y,
                                            platform::Element& found) override;
    platform::AXError pid(const platform::Element& element, int& pid) override;
    platform::AXError windowNumber(const platform::Element& element, std::uint32_t& number) override;
    ObserverId createObserver(int pid, NotificationHandler handler) override;
    platform::AXError addNotification(ObserverId observer, const platform::Element& element,
                                      platform::AXNotification notification) override;
    platform::AXError removeNotification(ObserverId observer, const platform::Element& element,
                                         platform::AXNotification notification) override;
    void destroyObserver(ObserverId observer) override;

    // Test-facing scene building.
    // The element of a window of the window server (absent for a window kept out of the tree).
    platform::Element windowElement(std::uint32_t number);
    // Adds an element under `parent` with fixed attribute values; its parent and children are kept.
    platform::Element addElement(const platform::Element& parent,
                                 std::map<platform::AXAttribute, platform::AttributeValue> attributes = {});
    // Adds a menu-bar extra (status item) of the application at `frame`, under the application's
    // extras menu bar, which is made with the first one. Returns the item.
    platform::Element addMenuBarExtra(int pid, const platform::TopLeftRect& frame);
    // Sets a fixed value that takes precedence over what the world would report.
    void setAttribute(const platform::Element& element, platform::AXAttribute attribute,
                      platform::AttributeValue value);
    // The attribute reads fail with `error` (noValue: read succeeds with no value).
    void failRead(const platform::Element& element, platform::AXAttribute attribute, platform::AXError error);
    // Writes of the attribute fail with `error`.
    void refuseWrite(const platform::Element& element, platform::AXAttribute attribute,
                     platform::AXError error = platform::AXError::cannotComplete);
    // The window number the private call reports for the element (any element, 0 included).
    void setWindowNumber(const platform::Element& element, std::uint32_t number);
    // Makes an attribute settable (values are then kept as written).
    void makeSettable(const platform::Element& element, platform::AXAttribute attribute);
    // The application answers after `seconds`; calls whose time-out is shorter fail.
    void setResponseDelay(int pid, double seconds) { responseDelay_[pid] = seconds; }
    // The element under a point that hits no window (the desktop, which is in no window).
    platform::Element desktopElement() { return handle(desktopId_); }
    // Sends a notification to the observers registered for the element (or its application).
    void post(const platform::Element& element, platform::AXNotification notification);

    // Every write and action, in order: "<who> <attribute>=<value>" or "<who> <action>" (the
    // names as `axName` gives them), with " refused" appended when it failed. <who> is "app <pid>",
    // "window <number>" or "element <id>".
    std::vector<std::string> journal;
    static std::string written(const std::string& who, platform::AXAttribute attribute,
                               const std::string& value);
    static std::string performed(const std::string& who, platform::AXAction action);
    // How long callers were blocked by applications that did not answer in time.
    double blockedSeconds = 0;

    // Called by the window server.
    void windowAdded(const SimWindow& window);
    void windowRemoved(const SimWindow& window);

  private:
    struct Node {
        enum class Kind { systemWide, desktop, application, window, other } kind = Kind::other;
        int pid = 0;
        std::uint32_t window = 0;
        std::uint64_t parent = 0;
        std::vector<std::uint64_t> children;
        std::map<platform::AXAttribute, platform::AttributeValue> fixed;
        std::map<platform::AXAttribute, platform::AXError> readFailures;
        std::map<platform::AXAttribute, platform::AXError> writeRefusals;
        std::set<platform::AXAttribute> settable;
        std::optional<std::uint32_t> windowNumberOverride;
        bool gone = false;
    };
    struct Registration {
        std::uint64_t node;
        platform::AXNotification notification;
    };
    struct Observer {
        int pid;
        std::shared_ptr<NotificationHandler> handler;
        std::vector<Registration> registrations;
    };

    std::uint64_t newNode(Node::Kind kind, int pid = 0, std::uint32_t window = 0, std::uint64_t parent = 0);
    platform::Element handle(std::uint64_t id);
    Node* node(const platform::Element& element, std::uint64_t* id = nullptr);
    std::uint64_t applicationNode(int pid);
    // Success when the element's application is there and answers within the element's time-out.
    platform::AXError reach(const platform::Element& element, Node& node);
    std::optional<platform::AttributeValue> live(std::uint64_t id, Node& node,
                                                 platform::AXAttribute attribute, platform::AXError& error);
    platform::AXError writeLive(std::uint64_t id, Node& node, platform::AXAttribute attribute,
                                const platform::AttributeValue& value);
    std::string who(std::uint64_t id, const Node& node) const;
    void emit(std::uint64_t id, platform::AXNotification notification);
    std::uint64_t hit(std::uint64_t id, double x, double y);

    SimDesktop& desktop_;
    std::map<std::uint64_t, Node> nodes_;
    std::map<int, std::uint64_t> applications_;
    std::map<std::uint32_t, std::uint64_t> windows_;
    std::map<int, std::uint32_t> focusedWindow_;
    std::map<int, double> responseDelay_;
    std::map<ObserverId, Observer> observers_;
    std::uint64_t nextId_ = 1;
    std::uint64_t systemWideId_ = 0;
    std::uint64_t desktopId_ = 0;
    ObserverId nextObserver_ = 1;
    float defaultTimeout_ = 6.0f;
};

} // namespace pierwick::sim
