#pragma once
// The AI page: what the app offers AI tools, a link button per tool for the skill, the skill folder
// for other tools, the shell command's switch, and what a tool can do with it.

#include "Pierwick/settings/AgentConnections.h"

#include "Pierwick/ui/SettingsForm.h"
#include "Platform/Ports.h"

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;

namespace pierwick {

class Services;

class AISettingsView : public SettingsPage {
    Q_OBJECT

  public:
    AISettingsView(Services& services, AgentConnections::Context connections, QWidget* parent = nullptr);
    ~AISettingsView() override;
    AgentConnections& connections() { return *connections_; }

  private:
    void addIntro();
    void addSkill(platform::Ports<platform::MainLoop, platform::Workspace> platform);
    // The command's switch, shown as what is on disk.
    QCheckBox* addCommandLine();
    void addAbilities();

    std::unique_ptr<AgentConnections> connections_;
    // Each tool's row, drawn from the links and the tool's folder.
    std::vector<std::function<void()>> drawRows_;
    std::vector<std::unique_ptr<LiveUpdate>> live_;
};

} // namespace pierwick
