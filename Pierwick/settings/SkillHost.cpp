/*
 * Maps each host to its fixed strings; every function tests for claudeCode alone, so a third host
 * would silently get the codex values.
 */
#include "Pierwick/settings/SkillHost.h"

namespace pierwick::SkillHosts {

const char* displayName(SkillHost host) {
    return host == SkillHost::claudeCode ? "Claude Code" : "Codex";
}

const char* environmentVariable(SkillHost host) {
    return host == SkillHost::claudeCode ? "CLAUDE_CONFIG_DIR" : "CODEX_HOME";
}

const char* defaultFolder(SkillHost host) {
    return host == SkillHost::claudeCode ? ".claude" : ".codex";
}

} // namespace pierwick::SkillHosts
