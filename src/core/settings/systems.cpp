/*
 * Turns a GameSystem value into the captions the pages show, reading them from the kSystems table
 * and falling back to "system N".
 */
#include "core/settings/systems.h"

namespace {

std::string Unknown(std::uint32_t id) {
    return "system " + std::to_string(id);
}

}  // namespace

std::string SystemName(std::uint32_t id) {
    const SystemInfo* s = FindSystemInfo(id);
    return s ? std::string(s->Name) : Unknown(id);
}

std::string CodeTypeName(std::uint32_t id) {
    const SystemInfo* s = FindSystemInfo(id);
    return s ? std::string(s->CodeType) : Unknown(id);
}
