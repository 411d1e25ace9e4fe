/*
 * Sends a locator to its emulator's search; RamLocator::None yields an empty outcome, with no
 * pointer and no problem text.
 */
#include "core/hook/ram_locate.h"

#include "core/hook/locate_mgba.h"

LocateOutcome LocateRam(ProcessMemory& memory, int pid, RamLocator locator,
                        std::uint32_t gameSystem) {
    switch (locator) {
        case RamLocator::MgbaGba:
            return LocateMgbaRam(memory, pid, gameSystem);
        case RamLocator::None:
            break;
    }
    return {};
}
