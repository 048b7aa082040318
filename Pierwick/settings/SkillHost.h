#pragma once
// The AI tools whose skills folder can hold a link to the app's skill.

#include "Pierwick/core/TextEnum.h"

#include <array>

namespace pierwick {

enum class SkillHost { claudeCode, codex };

template <> struct EnumNames<SkillHost> {
    static constexpr std::array<std::string_view, 2> names = {"claudeCode", "codex"};
};

namespace SkillHosts {
inline constexpr std::array<SkillHost, 2> kAll = {SkillHost::claudeCode, SkillHost::codex};
// "Claude Code", "Codex".
const char* displayName(SkillHost host);
// The environment variable that places the tool's folder, and the folder in the home otherwise.
const char* environmentVariable(SkillHost host);
const char* defaultFolder(SkillHost host);
} // namespace SkillHosts

} // namespace pierwick
