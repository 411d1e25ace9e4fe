/*
 * Checks that KeysymForVirtualKey turns each listed virtual-key code into the X11 keysym of the
 * same key, and that codes outside its table give 0.
 */
#include "core/platform/virtual_keys.h"

#include <gtest/gtest.h>

#if __has_include(<X11/keysym.h>)
#include <X11/keysym.h>
// Defined only when the X11 keysym header exists, because the expected values come from it;
// without the header the mapping test is skipped instead of failing.
#define TRAWLER_HAVE_KEYSYMS 1
#endif

namespace {

TEST(VirtualKeys, MapToTheKeysymsOfTheSameKeys) {
#ifdef TRAWLER_HAVE_KEYSYMS
    struct Row {
        std::uint32_t vk, keysym;
    };
    const Row rows[] = {
        {0xBB, XK_equal},     {0x41, XK_a},       {0x5A, XK_z},      {0x30, XK_0},
        {0x39, XK_9},         {0x60, XK_KP_0},    {0x69, XK_KP_9},   {0x70, XK_F1},
        {0x87, XK_F24},       {0x20, XK_space},   {0x0D, XK_Return}, {0x10, XK_Shift_L},
        {0x11, XK_Control_L}, {0x12, XK_Alt_L},   {0x25, XK_Left},   {0x28, XK_Down},
        {0x2E, XK_Delete},    {0xBD, XK_minus},   {0xC0, XK_grave},  {0xDE, XK_apostrophe},
        {0x6B, XK_KP_Add},    {0xA1, XK_Shift_R}, {0x1B, XK_Escape}, {0x2D, XK_Insert},
    };
    for (const Row& r : rows) {
        // The code is streamed in hex so a failure names the row that differs.
        EXPECT_EQ(KeysymForVirtualKey(r.vk), r.keysym) << std::hex << r.vk;
    }
#else
    GTEST_SKIP() << "no X11 keysym header to compare with";
#endif
}

TEST(VirtualKeys, UnknownCodesHaveNoKeysym) {
    // Each is just outside a mapped run (0x3A after 0x39, 0x88 after 0x87) or above a byte
    // (0x100); all must give 0.
    for (std::uint32_t vk : {0x00u, 0x01u, 0x0Au, 0x3Au, 0x88u, 0xFFu, 0x100u}) {
        EXPECT_EQ(KeysymForVirtualKey(vk), 0u) << std::hex << vk;
    }
}

}  // namespace
