#pragma once

#include <memory>

#include "frame_fixture.h"
#include "mainwnd/companion_channels.h"
#include "mainwnd/companion_entry.h"

// The main window with the companion steps, heartbeats every 200 ms; the
// notice program found in the program directory is the test's to put there.
class CompanionFrame : public FrameFixture {
protected:
    void OpenWithCompanions() {
        ctx.m_strRole = "店长";
        ctx.GetConfigValue();  // USERID for the copy-data
        CompanionChannels::Options o;
        o.urlPort = 0;
        o.heartbeatMs = 200;
        o.restartPauseMs = 100;
        channels = std::make_shared<CompanionChannels>(o);
        FrameSteps steps = DefaultFrameSteps();
        AddCompanionSteps(steps, channels);
        Open(std::move(steps));
        frame->steps().postNotifier = [c = channels](std::uint32_t w, std::int64_t l) { c->PostNotifier(w, l); };
    }
    void TearDown() override {
        if (channels) {
            channels->PostNotifier(0, 0);
            channels->StopAll();
        }
        FrameFixture::TearDown();
    }
    std::shared_ptr<CompanionChannels> channels;
};
