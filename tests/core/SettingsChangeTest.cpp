#include "Pierwick/core/SettingsChange.h"
#include "Platform/Sim/MemoryDefaults.h"
#include "Platform/Sim/SimNotifications.h"
#include "Platform/Sim/VirtualMainLoop.h"

#include <gtest/gtest.h>

using namespace pierwick;
using platform::Value;

namespace {

// Defaults whose writes of one key fail, as a full disk would.
class FailingDefaults final : public platform::Defaults {
public:
    std::string failingKey;
    sim::MemoryDefaults inner;
    std::optional<Value> value(const std::string& d, const std::string& k) override { return inner.value(d, k); }
    bool setValue(const std::string& d, const std::string& k, const std::optional<Value>& v) override {
        return k != failingKey && inner.setValue(d, k, v);
    }
    bool synchronize(const std::string& d) override { return inner.synchronize(d); }
    std::vector<std::string> keys(const std::string& d) override { return inner.keys(d); }
};

} // namespace

TEST(SettingsChange, AFailedWriteRestoresEveryTouchedKeyIncludingTheCoupledIcon) {
    FailingDefaults store;
    UserDefaults defaults(store);
    sim::VirtualMainLoop loop;
    sim::SimNotifications notifications(loop);
    defaults.set("showsMenuBarIcon", Value(false));
    defaults.set("showsDockIcon", Value(true));
    store.failingKey = "thumbnailWidth";

    // showsDockIcon is written first and brings the menu-bar icon back; then thumbnailWidth fails.
    auto error = SettingsChange::apply({{"showsDockIcon", Value(false)}, {"thumbnailWidth", Value(200.0)}}, defaults,
                                       notifications);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description(), "thumbnailWidth: couldn't be saved");
    EXPECT_EQ(defaults.storedObject("showsDockIcon"), Value(true));
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(false));
    EXPECT_FALSE(defaults.storedObject("thumbnailWidth"));
    EXPECT_TRUE(notifications.posted().empty());

    store.failingKey.clear();
    EXPECT_FALSE(SettingsChange::apply({{"showsDockIcon", Value(false)}}, defaults, notifications));
    EXPECT_EQ(defaults.storedObject("showsMenuBarIcon"), Value(true));
    EXPECT_EQ(notifications.posted().size(), 1u);
}
