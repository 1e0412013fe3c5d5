// A frame loop's surroundings for part-loop tests: the headless console with
// its 512 x 384 surface and a part state with black 512 x 288 screen and work
// images. Derive a fixture from it; SetUp and TearDown open and free them and
// leave the virtual clock off at the end.
#pragma once
#include "frame/part.h"
#include "image/gtex.h"
#include "platform/ptc.h"
#include "platform/system.h"

#include <gtest/gtest.h>

struct headless_loop : ::testing::Test {
    static constexpr ptc::format FORMAT{32, 0xFF0000, 0xFF00, 0xFF, 0};
    ptc::console console;
    ptc::surface surface{512, 384, FORMAT};
    part_state state{};
    gtex screen_block{}; // screen's own pixels; the loop points screen at the surface

    void SetUp() override
    {
        ptc::console_options o;
        o.headless = true;
        ptc::set_console_options(o);
        console.open(".", 512, 384, FORMAT, 0);
        gtex_init_tables();
        screen_block = gtex_create(512, 288, 0);
        state.screen = screen_block;
        state.work = gtex_create(512, 288, 0);
    }
    void TearDown() override
    {
        gtex_release(screen_block);
        gtex_release(state.work);
        system_set_virtual_fps(0);
    }
};
